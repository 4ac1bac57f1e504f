'use strict';

const { setImmediate: nextTurn } = require('node:timers/promises');
const { beep, decodeG722, toneLevels } = require('../../../standin/signals');
const { SoundServer } = require('../../../standin/sound_server');
const { waitUntil } = require('../../../standin/wait');
const { atEnd } = require('./cleanup');

/** A SoundServer that lasts as long as test `t`. */
function startSound(t) {
  const sound = new SoundServer();
  atEnd(t, () => sound.close());
  return sound.start();
}

/** Whether `pcm` holds a tenth of a second of `hertz`, in one piece or not, at an amplitude from `least` to `most`. */
function hasTone(pcm, hertz, rate, { least = 1000, most = Infinity } = {}) {
  return toneLevels(pcm, hertz, rate).filter((level) => level >= least && level <= most).length >= 5;
}

/** Listens to the loudspeaker from now on, until `judge` accepts its last two seconds; resolves with its verdict. */
async function listenUntil(sound, what, judge) {
  const kept = 2 * 2 * SoundServer.RATE;
  let pcm = Buffer.alloc(0);
  const stop = sound.listen((bytes) => {
    pcm = Buffer.concat([pcm, bytes]);
    pcm = pcm.subarray(Math.max(0, pcm.length - kept) & ~1);
  });
  return waitUntil(`${what} on the loudspeaker`, () => judge(pcm)).finally(stop);
}

/** Waits until the loudspeaker plays `hertz`; `range` is as for `hasTone`. */
function hearTone(sound, hertz, range) {
  return listenUntil(sound, `${hertz} Hz`, (pcm) => hasTone(pcm, hertz, SoundServer.RATE, range));
}

/** Presses the talk key of one of the ROADS, and waits until the panel hears `hertz` from its own microphone. */
async function talkAndHear(road, engine, sound, hertz) {
  await road.talk(engine, 1);
  const fallSilent = sound.speak(beep(hertz, SoundServer.RATE));
  await hearTone(sound, hertz).finally(fallSilent);
}

/** The sound that a stand-in's call receives while `during` runs; `during` is given the payloads so far. */
async function receiveDuring(call, during) {
  const payloads = [];
  const keep = ({ payload }) => payloads.push(payload);
  call.on('media', keep);
  await during(payloads).finally(() => call.off('media', keep));
  return Buffer.concat(payloads);
}

/** Waits until a stand-in's call receives `hertz`. `decode` makes PCM of the call's payloads. */
function receiveTone(call, hertz, decode = decodeG722) {
  const { packetMs, rate } = call.offer;
  return receiveDuring(call, (payloads) =>
    waitUntil(
      `${hertz} Hz at the server`,
      () => payloads.length * packetMs >= 500 && hasTone(decode(Buffer.concat(payloads.splice(0))), hertz, rate),
    ),
  );
}

/** Waits until a stand-in has read the sound that is in its socket already; on a busy machine that can be seconds. */
async function catchUp(call) {
  const pollOnce = () => nextTurn().then(nextTurn);
  for (let more = true; more;) more = (await receiveDuring(call, pollOnce)).length > 0;
}

/** Whether a stand-in's G.722 call is sent `hertz` while the sound server plays for the next second and a half. */
async function leaksTone(sound, call, hertz) {
  await catchUp(call);
  const g722 = await receiveDuring(call, () => listenUntil(sound, 'sound', (pcm) => pcm.length > 3 * SoundServer.RATE));
  return g722.length > 0 && hasTone(decodeG722(g722), hertz, call.offer.rate, { least: 100 });
}

module.exports = {
  RATE: SoundServer.RATE,
  startSound,
  hasTone,
  listenUntil,
  hearTone,
  talkAndHear,
  receiveTone,
  leaksTone,
};
