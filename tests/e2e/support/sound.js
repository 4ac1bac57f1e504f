'use strict';

const { toneLevels } = require('../../../standin/signals');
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

module.exports = { startSound, hasTone, listenUntil, hearTone };
