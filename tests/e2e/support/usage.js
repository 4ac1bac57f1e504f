'use strict';

const fs = require('node:fs');

/** Give it to a process that is to be measured: left alone, Node's heap grows by more than a leak would. */
const SMALL_HEAP = { NODE_OPTIONS: '--max-semi-space-size=1' };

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

module.exports = { SMALL_HEAP, usageOf };
