'use strict';

// The rows that bench/native measures inside one process.

const { execFileSync } = require('node:child_process');
const path = require('node:path');
const { ROOT } = require('../../tests/e2e/support');
const { median, ratioRow, zeroRow } = require('./rows');

/** Short repetitions in random order, so that whatever else the machine does falls on figure and floor alike. */
const OPTIONS = ['repetitions=7', 'min_time=0.1', 'enable_random_interleaving=true', 'format=json'];

/** The work, its benchmark, that of its floor, and the goal. */
const PAIRS = [
  ['20 ms of one talker sent and six mixed, G.722', 'Engine/G722', 'Bare/G722', 1.25],
  ['20 ms of one talker sent and six mixed, Opus', 'Engine/Opus', 'Bare/Opus', 1.25],
  ['20 ms of one talker sent and six mixed, Speex', 'Engine/Speex', 'Bare/Speex', 1.25],
  ['G.722 encoding of a sentence, against spandsp', 'OurEncoder', 'SpandspEncoder', 1],
  ['G.722 decoding of a sentence, against spandsp', 'OurDecoder', 'SpandspDecoder', 1],
  ['20 ms mixed from 80 tracks, against 6', 'Mix/80', 'Mix/6', 1.5],
  ['a message, loading 5,000 participants against 100', 'Roster/5000', 'Roster/100', 2],
];

/** The iterations of the benchmarks whose names match `filter`, a regular expression. */
function runBenchmarks(filter = '.') {
  const program = path.join(ROOT, 'build/release/bench/native/native_bench');
  const options = [...OPTIONS, `filter=${filter}`].map((option) => `--benchmark_${option}`);
  const report = execFileSync(program, options, { encoding: 'utf8', stdio: 'pipe' });
  // The spread of a counter that is always 0 comes as NaN, which JSON does not have.
  const { benchmarks } = JSON.parse(report.replace(/: -?NaN/g, ': null'));
  const failed = benchmarks.find((run) => run.error_occurred);
  if (failed) throw new Error(`${failed.name}: ${failed.error_message}`);
  return benchmarks.filter((run) => run.run_type === 'iteration');
}

function measure() {
  const runs = runBenchmarks();
  const runsOf = (name) => runs.filter((run) => `${run.name}/`.startsWith(`${name}/`));
  const nanoseconds = (run) => (run.name.endsWith('/manual_time') ? run.real_time : run.cpu_time);
  const microseconds = (name) => median(runsOf(name).map(nanoseconds)) / 1000;
  const allocations = runsOf('Engine').reduce((sum, run) => sum + run.allocations, 0);
  return [
    ...PAIRS.map(([work, engine, floor, goal]) =>
      ratioRow(work, { figure: microseconds(engine), floor: microseconds(floor), unit: 'us' }, goal),
    ),
    zeroRow('allocations while receiving, sending and mixing', allocations),
  ];
}

module.exports = { measure, runBenchmarks };
