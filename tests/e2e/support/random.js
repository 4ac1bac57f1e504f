'use strict';

const { randomInt } = require('node:crypto');

/** Chance that can be had again: test `t` reports its seed, and NICLIENT_SEED sets it. */
function seededRandom(t) {
  let state = Number(process.env.NICLIENT_SEED) || randomInt(1, 2 ** 31);
  t.diagnostic(`NICLIENT_SEED=${state}`);
  const below = (limit) => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return Math.floor(((state >>> 0) / 2 ** 32) * limit);
  };
  return {
    below,
    percent: (chance) => below(100) < chance,
    pick: (choices) => choices[below(choices.length)],
    bytes: (length) => Buffer.alloc(length).map(() => below(256)),
  };
}

module.exports = { seededRandom };
