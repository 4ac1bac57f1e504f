'use strict';

// How long a beep takes from the microphone to the wire and, sent straight back by the matrix, on to the loudspeaker.
// The devices' own delay can be measured only for both ways together, so it is the sum that meets the floor.

const fs = require('node:fs');
const path = require('node:path');
const { setTimeout: sleep } = require('node:timers/promises');
const { decodeG722, tone } = require('../../standin/signals');
const { RATE, startSound } = require('../../tests/e2e/support');
const { startBare, startCall, withScope } = require('./processes');
const { runBenchmarks } = require('./native');
const { detailRow, excessRow, median } = require('./rows');

/**
 * Each start of a stream keeps a backlog of up to 20 ms from the microphone, by chance, with or without the engine.
 * Within a start, a beep's delay depends on where it falls in the frames and packets that carry it, by as much as 9 ms;
 * with echo cancelling, 10 ms frames and 16 ms packets line up again only every 80 ms. Every 511 ms a beep falls 31 ms
 * further on in that cycle and 1 ms further on in a frame, so that a round's beeps are spread over both, and a round's
 * delay is their mean.
 */
const ROUNDS = 7;
const SETTLE_MS = 1500;
const LISTEN_MS = 6000;
const PERIOD_MS = 511;
const BEEP = Buffer.concat([tone(1000, RATE, { seconds: 0.03 }), tone(0, RATE, { seconds: PERIOD_MS / 1000 - 0.03 })]);
const LOUD = 2000;
const LOOPBACK_KEY = 1;

/** What the log-on chose. The target cannot fall below it, and what it grows by counts against the engine. */
function jitterTarget({ folder }) {
  return Number(fs.readFileSync(path.join(folder, 'iclient.ini'), 'utf8').match(/^jbMinimumJitter=(\d+)/m)[1]);
}

/** The numbers of the samples at which beeps begin. */
function onsets(pcm, rate) {
  const found = [];
  for (let n = 0, lastLoud = 0; n < pcm.length >> 1; n++) {
    if (Math.abs(pcm.readInt16LE(2 * n)) < LOUD) continue;
    if (n - lastLoud > rate / 10) found.push(n);
    lastLoud = n;
  }
  return found;
}

/**
 * Records a device; the function returned ends that, and gives the times of the beeps. A block leaves a microphone
 * after its last sample, and reaches a loudspeaker before its first. The promptest block sets the clock.
 */
function record(sound, device) {
  const blocks = [];
  const milliseconds = (bytes) => (1000 * bytes) / 2 / RATE;
  let length = 0;
  let began = Infinity;
  const stop = sound.listen((block) => {
    began = Math.min(began, performance.now() - milliseconds(device === 'mic' ? length + block.length : length));
    length += block.length;
    blocks.push(block);
  }, device);
  return () => {
    stop();
    return onsets(Buffer.concat(blocks), RATE).map((sample) => began + milliseconds(2 * sample));
  };
}

/** Like `record`, for what a call receives: a beep is as far behind its packet's arrival as it is into the packet. */
function recordWire(call) {
  const packets = [];
  const keep = ({ payload }) => packets.push({ payload, arrival: performance.now() });
  call.on('media', keep);
  return () => {
    call.off('media', keep);
    const { rate, packetMs } = call.offer;
    return onsets(decodeG722(Buffer.concat(packets.map(({ payload }) => payload))), rate)
      .map((sample) => (1000 * sample) / rate)
      .map((time) => packets[Math.floor(time / packetMs)].arrival + (time % packetMs));
  };
}

function delay(spoken, heard) {
  const delays = heard.map((time) => time - spoken.findLast((start) => start < time)).filter((ms) => ms < PERIOD_MS);
  if (delays.length === 0) throw new Error('No beep came through');
  return delays.reduce((sum, ms) => sum + ms) / delays.length;
}

/** Resolves with the delays from the microphone to the loudspeaker and, with a `call`, to the wire. */
async function timeBeeps(sound, call) {
  sound.speak(BEEP);
  await sleep(SETTLE_MS);
  const recordings = [record(sound, 'mic'), record(sound, 'speaker.monitor'), ...(call ? [recordWire(call)] : [])];
  await sleep(LISTEN_MS);
  const [spoken, ...heard] = recordings.map((finish) => finish());
  const [total, toWire] = heard.map((times) => delay(spoken, times));
  return { total, toWire };
}

async function throughDevices(scope) {
  const sound = await startSound(scope);
  startBare(scope, 'loop', sound);
  return timeBeeps(sound);
}

async function throughEngine(scope, echoCancel) {
  const sound = await startSound(scope);
  const { engine, panel } = await startCall(scope, { sound, echoCancel, talkKey: LOOPBACK_KEY });
  return {
    ...(await timeBeeps(sound, panel.call)),
    packetMs: panel.call.offer.packetMs,
    jitterMs: jitterTarget(engine),
  };
}

const ms = (value) => `${value.toFixed(1)} ms`;

/**
 * `goals` are the most over the floor, in ms, for the best round and, if given, for the median one, printed with
 * `digits` decimals. `ofWhich` are detail rows for the part from the microphone to the wire.
 */
function rowsFor(work, rounds, deviceRounds, goals, ofWhich = []) {
  const [totals, deviceTotals] = [rounds, deviceRounds].map((list) => list.map(({ total }) => total));
  const { total, toWire, packetMs, jitterMs } = rounds[totals.indexOf(Math.min(...totals))];
  const deviceMs = Math.min(...deviceTotals);
  const best = { figure: total, floor: packetMs + jitterMs + deviceMs, unit: 'ms' };
  const medianRound = { figure: median(totals), floor: packetMs + jitterMs + median(deviceTotals), unit: 'ms' };
  const medianWork = 'the whole way in the median round';
  return [
    excessRow(`${work}, best of ${ROUNDS}`, best, goals.best, goals.digits),
    detailRow('microphone to wire; packet time', ms(toWire), ms(packetMs)),
    ...ofWhich,
    detailRow('wire to loudspeaker; jitter target', ms(total - toWire), ms(jitterMs)),
    detailRow("the devices' own delay, both ways", '', ms(deviceMs)),
    goals.median === undefined
      ? detailRow(medianWork, ms(medianRound.figure), ms(medianRound.floor))
      : excessRow(`  ${medianWork}`, medianRound, goals.median, goals.digits),
  ];
}

/** How much later the canceller's output is than its input: its own, however it is fed. */
function cancellerDelay() {
  return median(runBenchmarks('^Canceller$', 1).map(({ delay_ms: delay }) => delay));
}

async function measure() {
  const [devices, plain, cancelled] = [[], [], []];
  for (let round = 0; round < ROUNDS; round++) {
    devices.push(await withScope(throughDevices));
    plain.push(await withScope((scope) => throughEngine(scope, false)));
    cancelled.push(await withScope((scope) => throughEngine(scope, true)));
  }
  // The canceller's own delay is not the engine's to remove, so the goals with echo cancelling allow the engine's own
  // share over it, as on the plain path.
  const canceller = cancellerDelay();
  return [
    ...rowsFor('microphone to wire to loudspeaker', plain, devices, { best: 10 }),
    ...rowsFor(
      'the same, echo cancelling on',
      cancelled,
      devices,
      { best: canceller + 10, median: canceller + 15, digits: 1 },
      [detailRow("  of which the echo canceller's own", ms(canceller))],
    ),
  ];
}

module.exports = { measure };
