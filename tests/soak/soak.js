'use strict';

// Long runs on both roads, side by side: rounds of log-on, talk and log-off, and one long call. Sound must flow both
// ways throughout, and threads, descriptors and resident memory must stay flat.
//
// usage: npm run soak -- [--rounds 200] [--minutes 20]

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');
const { setTimeout: sleep } = require('node:timers/promises');
const { parseArgs } = require('node:util');
const { RATE, ROADS, STEADY_NODE, hearTone, logOn, startSound, tone, usageOf } = require('../e2e/support');

const { values: options } = parseArgs({
  options: { rounds: { type: 'string', default: '200' }, minutes: { type: 'string', default: '20' } },
});
const [rounds, minutes] = [options.rounds, options.minutes].map(Number);
assert.ok(rounds >= 1 && minutes > 0, 'usage: soak.js [--rounds N] [--minutes N]');

const CHECK_EVERY_MS = 5000;
const ALLOWED_GROWTH = { threads: 0, descriptors: 0, residentKiB: 4096 };

/** Mostly pause: within about a minute the silence detector takes for noise what is equally loud most of the time. */
const shortBeep = (hertz) => Buffer.concat([tone(hertz, RATE, { seconds: 0.15 }), tone(0, RATE, { seconds: 0.3 })]);

/**
 * Returns a function that speaks a tone, waits for it to come back through the server, and goes on speaking. The pitch
 * changes with each call, so that nothing left in a buffer can pass.
 */
function voiceCheck(sound) {
  let turn = 0;
  let fallSilent;
  return () => {
    const hertz = 500 + 100 * (turn++ % 5);
    fallSilent?.();
    fallSilent = sound.speak(shortBeep(hertz));
    return hearTone(sound, hertz);
  };
}

/** Compares the second tenth of the samples, when all has warmed up, with the last. */
function assertFlat(t, samples) {
  const tenth = (index) => {
    const first = Math.floor((index * samples.length) / 10);
    return samples.slice(first, first + Math.ceil(samples.length / 10));
  };
  const grown = Object.entries(ALLOWED_GROWTH).filter(([name, allowed]) => {
    const medians = Array.from({ length: 10 }, (_, index) => {
      const values = tenth(index).map((sample) => sample[name]);
      return values.sort((a, b) => a - b)[values.length >> 1];
    });
    t.diagnostic(`${name}, by tenths of the run: ${medians.join(' ')}`);
    return medians[9] - medians[1] > allowed;
  });
  assert.deepEqual(grown, []);
}

describe('soak', { concurrency: true }, () => {
  for (const road of ROADS) {
    test(`${rounds} rounds of log-on, talk and log-off: ${road.name}`, async (t) => {
      const sound = await startSound(t);
      const hearOwnVoice = voiceCheck(sound);
      const { engine, server } = await road.start(t, { sound, env: STEADY_NODE });
      const samples = [];
      for (let round = 0; round < rounds; round++) {
        const { call } = await logOn(engine, server);
        await road.talk(engine, 1);
        await hearOwnVoice();
        samples.push(usageOf(engine));
        await road.talk(engine, 0);
        await engine.api.logoff();
        await engine.until(`the hang-up of round ${round}`, () => call.ended);
        engine.skipEvents();
      }
      assertFlat(t, samples);
    });

    test(`a call of ${minutes} minutes: ${road.name}`, async (t) => {
      const sound = await startSound(t);
      const hearOwnVoice = voiceCheck(sound);
      const { engine, server } = await road.start(t, { sound, env: STEADY_NODE });
      const { call } = await logOn(engine, server);
      await road.talk(engine, 1);
      let packets = 0;
      call.on('media', () => packets++);

      const samples = [];
      let slowestMs = 0;
      for (const end = performance.now() + minutes * 60_000; performance.now() < end; await sleep(CHECK_EVERY_MS)) {
        assert.ok(!call.ended, 'the call ended');
        const began = performance.now();
        await hearOwnVoice();
        slowestMs = Math.max(slowestMs, Math.round(performance.now() - began));
        samples.push(usageOf(engine));
      }
      t.diagnostic(`${packets} packets of ${call.offer.packetMs} ms reached the server`);
      t.diagnostic(`${samples.length} tones came back; the slowest was recognised after ${slowestMs} ms`);
      assertFlat(t, samples);
    });
  }
});
