'use strict';

// Prints each figure beside its floor, measured in the same run. scripts/bench.sh builds what it needs.

const os = require('node:os');
const { format } = require('./runner/rows');

const GROUPS = {
  native: require('./runner/native'),
  cost: require('./runner/cost'),
  latency: require('./runner/latency'),
};

async function main(names) {
  const rows = [];
  for (const name of names) {
    if (!Object.hasOwn(GROUPS, name)) throw new Error(`No group "${name}"; there are ${Object.keys(GROUPS)}`);
    console.error(`Measuring ${name} (load ${os.loadavg()[0].toFixed(1)} on ${os.availableParallelism()} cores)`);
    rows.push(...(await GROUPS[name].measure()));
  }
  console.log(`\n${format(rows)}`);
}

main(process.argv.length > 2 ? process.argv.slice(2) : Object.keys(GROUPS));
