'use strict';

// What a host's whole process costs, in CPU and memory. Each runs at the same time as its floor. Linux only.

const { execFile: execFileCallback } = require('node:child_process');
const fs = require('node:fs');
const { setTimeout: sleep } = require('node:timers/promises');
const { promisify } = require('node:util');
const { encodeG722, speech } = require('../../standin/signals');
const { NodeProcess, RATE, collect, startSound, usageOf } = require('../../tests/e2e/support');
const { allowedCores, coresOf, startBare, startCall, withScope } = require('./processes');
const { excessRow, ratioRow } = require('./rows');

const execFile = promisify(execFileCallback);

/** Node collects the garbage of its start some eight seconds later. */
const SETTLE_MS = 10_000;
/**
 * Engine and floor run side by side, each held to a core of its own, and are read together at the end of each short
 * window. A core's speed changes from one second to the next, so in the next window they swap cores, and what sets the
 * cores apart cancels out of the two windows' ratios taken together. The pairs move over the cores, and their median
 * leaves out the few that something else on the machine hits.
 */
const WINDOW_MS = 250;
const PAIRS = 61;
const BOTH_DIRECTIONS = 2;

/** The CPU time of a process's living threads, in ms. A thread may end between the listing and the reading. */
function cpuTime({ child: { pid } }) {
  const nanoseconds = (thread) => {
    try {
      return parseInt(fs.readFileSync(`/proc/${pid}/task/${thread}/schedstat`, 'utf8'));
    } catch {
      return 0;
    }
  };
  return fs.readdirSync(`/proc/${pid}/task`).reduce((sum, thread) => sum + nanoseconds(thread), 0) / 1e6;
}

/** Holds every thread of `processes[i]` to the cores `lists[i]`. */
const pin = (processes, lists) =>
  Promise.all(
    processes.map(({ child: { pid } }, index) =>
      execFile('taskset', ['--all-tasks', '--cpu-list', '--pid', `${lists[index]}`, `${pid}`]),
    ),
  );

/** The CPU of each, in per cent of a core over all the windows, and the ratio of engine to floor in each pair of them. */
async function compareCpu(engine, bare, pairs = PAIRS) {
  const measured = [engine, bare];
  const allowed = allowedCores();
  const cores = coresOf(allowed);
  const ratios = [];
  const spent = [0, 0];
  let elapsed = 0;
  for (let pair = 0; pair < pairs; ++pair) {
    const both = [cores[(2 * pair) % cores.length], cores[(2 * pair + 1) % cores.length]];
    let product = 1;
    for (const order of [both, both.toReversed()]) {
      await pin(measured, order);
      const before = measured.map(cpuTime);
      const began = performance.now();
      await sleep(WINDOW_MS);
      const used = measured.map((one, index) => cpuTime(one) - before[index]);
      elapsed += performance.now() - began;
      used.forEach((time, index) => (spent[index] += time));
      product *= used[0] / used[1];
    }
    ratios.push(Math.sqrt(product));
  }
  await pin(measured, [allowed, allowed]);
  const [figure, floor] = spent.map((time) => (100 * time) / elapsed);
  return { figure, floor, unit: '%', ratios, elapsed };
}

async function inCall(scope) {
  const microphone = speech('Camera two, stand by for the wide shot, and take it on my word.', RATE);
  const programme = encodeG722(speech('Sound is ready, and the band comes on in thirty seconds.', 16000));
  const sound = await startSound(scope);
  sound.speak(microphone);
  const { engine, panel } = await startCall(scope, { sound, echoCancel: true, talkKey: 0 });
  panel.play(programme);
  const bare = startBare(scope, 'call', sound);
  const node = new NodeProcess(scope, ['-e', 'setInterval(() => {}, 1e6)']);
  await sleep(SETTLE_MS);

  const packets = collect(panel.call, 'media');
  const cpu = await compareCpu(engine, bare);
  const [figure, floor] = [engine, node].map((measured) => usageOf(measured).residentKiB / 1024);

  // A figure counts only if the work was done.
  if (packets.length * panel.call.offer.packetMs < 0.9 * cpu.elapsed) throw new Error('The host was not sending');
  await engine.until('the programme', () => engine.api.getAudioPlaybackEnergy());
  return [
    ratioRow('CPU in a matrix call, echo cancelling on', cpu, 1.3),
    excessRow('resident memory in that call, against bare Node', { figure, floor, unit: 'MiB' }, 30),
  ];
}

/**
 * Now and then a process's cost of waking up drifts by a third for half a minute, wherever it runs, and swapping cores
 * cannot cancel that. At rest the wake-ups are all there is, so the windows are shared out over fresh processes.
 */
const REST_ROUNDS = 3;

async function atRest(scope) {
  const sound = await startSound(scope);
  const { engine } = await startCall(scope, { sound, echoCancel: true });
  const bare = startBare(scope, 'tick');
  await sleep(SETTLE_MS);
  await engine.api.stopAudioStreaming(BOTH_DIRECTIONS);
  const cpu = await compareCpu(engine, bare, Math.ceil(PAIRS / REST_ROUNDS));
  if (await sound.control('list', 'short', 'sink-inputs')) throw new Error('The host was still streaming');
  return cpu;
}

async function restRows() {
  const rounds = [];
  for (let round = 0; round < REST_ROUNDS; ++round) rounds.push(await withScope(atRest));
  const elapsed = rounds.reduce((sum, round) => sum + round.elapsed, 0);
  const mean = (part) => rounds.reduce((sum, round) => sum + round[part] * round.elapsed, 0) / elapsed;
  const cpu = {
    figure: mean('figure'),
    floor: mean('floor'),
    unit: '%',
    ratios: rounds.flatMap((round) => round.ratios),
  };
  return [ratioRow('CPU logged on, streaming stopped', cpu, 1.5)];
}

const measure = async () => [...(await withScope(inCall)), ...(await restRows())];

module.exports = { measure };
