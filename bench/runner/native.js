'use strict';

// The rows that bench/native measures inside one process.

const { execFileSync } = require('node:child_process');
const path = require('node:path');
const { ROOT } = require('../../tests/e2e/support');
const { allowedCores, coresOf } = require('./processes');
const { median, ratioRow, zeroRow } = require('./rows');

/**
 * Something else on the machine can slow every figure by half for a second, and two figures measured seconds apart
 * compare the machine as much as the work. So each benchmark runs for a short window once in each round, a figure and
 * its floor one after the other on one held core, and each row's ratio is the median of its rounds' ratios, which
 * leaves out the rounds that something else hits.
 */
const ROUNDS = 15;
const OPTIONS = ['min_time=0.03', 'format=json'];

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

/** The runs, in the order made, of the benchmarks whose names match `filter`, a regular expression. */
function runBenchmarks(filter = '.', rounds = ROUNDS) {
  const program = path.join(ROOT, 'build/release/bench/native/native_bench');
  const options = [...OPTIONS, `filter=${filter}`].map((option) => `--benchmark_${option}`);
  const core = coresOf(allowedCores()).at(-1);
  const report = execFileSync('taskset', ['--cpu-list', `${core}`, program, `--rounds=${rounds}`, ...options], {
    encoding: 'utf8',
    stdio: 'pipe',
  });
  const { benchmarks } = JSON.parse(report);
  const failed = benchmarks.find((run) => run.error_occurred);
  if (failed) throw new Error(`${failed.name}: ${failed.error_message}`);
  return benchmarks;
}

function measure() {
  const runs = runBenchmarks(`^(${PAIRS.flatMap(([, engine, floor]) => [engine, floor]).join('|')})(/|$)`);
  const runsOf = (name) => runs.filter((run) => `${run.name}/`.startsWith(`${name}/`));
  const nanoseconds = (run) => (run.name.endsWith('/manual_time') ? run.real_time : run.cpu_time);
  const timesOf = (name) => runsOf(name).map(nanoseconds);
  const allocations = runsOf('Engine').reduce((sum, run) => sum + run.allocations, 0);
  return [
    ...PAIRS.map(([work, engine, floor, goal]) => {
      const [figures, floors] = [timesOf(engine), timesOf(floor)];
      const ratios = figures.map((figure, round) => figure / floors[round]);
      const measurement = { figure: median(figures) / 1000, floor: median(floors) / 1000, unit: 'us', ratios };
      return ratioRow(work, measurement, goal);
    }),
    zeroRow('allocations while receiving, sending and mixing', allocations),
  ];
}

module.exports = { measure, runBenchmarks };
