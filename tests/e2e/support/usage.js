'use strict';

const fs = require('node:fs');

/** Give it to a process that is to be measured: Node's own heap and compiler grow by more than a leak would. */
const STEADY_NODE = { NODE_OPTIONS: '--max-semi-space-size=1 --jitless' };

/** What a running NodeProcess holds now. Linux only. */
function usageOf({ child: { pid } }) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const field = (name) => Number(status.match(new RegExp(`^${name}:\\s*(\\d+)`, 'm'))[1]);
  return {
    threads: field('Threads'),
    descriptors: fs.readdirSync(`/proc/${pid}/fd`).length,
    residentKiB: field('VmRSS'),
  };
}

module.exports = { STEADY_NODE, usageOf };
