'use strict';

// What a host's whole process costs, in CPU and memory. Each runs at the same time as its floor. Linux only.

const fs = require('node:fs');
const { setTimeout: sleep } = require('node:timers/promises');
const { encodeG722, speech } = require('../../standin/signals');
const { NodeProcess, RATE, collect, startSound, usageOf } = require('../../tests/e2e/support');
const { startBare, startCall, withScope } = require('./processes');
const { excessRow, ratioRow } = require('./rows');

/** Node collects the garbage of its start some eight seconds later. */
const SETTLE_MS = 10_000;
const WINDOW_MS = 10_000;
const BOTH_DIRECTIONS = 2;

/** The CPU time of a process's living threads, in ms. */
function cpuTime({ child: { pid } }) {
  const nanoseconds = (thread) => parseInt(fs.readFileSync(`/proc/${pid}/task/${thread}/schedstat`, 'utf8'));
  return fs.readdirSync(`/proc/${pid}/task`).reduce((sum, thread) => sum + nanoseconds(thread), 0) / 1e6;
}

async function compareCpu(engine, bare) {
  const before = [engine, bare].map(cpuTime);
  const began = performance.now();
  await sleep(WINDOW_MS);
  const percent = (measured, index) => (100 * (cpuTime(measured) - before[index])) / (performance.now() - began);
  const [figure, floor] = [engine, bare].map(percent);
  return { figure, floor, unit: '%' };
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
  if (packets.length * panel.call.offer.packetMs < 0.9 * WINDOW_MS) throw new Error('The host was not sending');
  await engine.until('the programme', () => engine.api.getAudioPlaybackEnergy());
  return [
    ratioRow('CPU in a matrix call, echo cancelling on', cpu, 1.3),
    excessRow('resident memory in that call, against bare Node', { figure, floor, unit: 'MiB' }, 30),
  ];
}

async function atRest(scope) {
  const sound = await startSound(scope);
  const { engine } = await startCall(scope, { sound, echoCancel: true });
  const bare = startBare(scope, 'tick');
  await sleep(SETTLE_MS);
  await engine.api.stopAudioStreaming(BOTH_DIRECTIONS);
  const cpu = await compareCpu(engine, bare);
  if (await sound.control('list', 'short', 'sink-inputs')) throw new Error('The host was still streaming');
  return [ratioRow('CPU logged on, streaming stopped', cpu, 1.5)];
}

const measure = async () => [...(await withScope(inCall)), ...(await withScope(atRest))];

module.exports = { measure };
