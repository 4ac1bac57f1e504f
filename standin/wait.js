'use strict';

const { setTimeout: sleep } = require('node:timers/promises');

const POLL_MS = 20;
/** Long enough for a sanitizer build on a busy machine; only a failure ever takes it. */
const PATIENCE_MS = 90_000;

/**
 * Resolves with the first truthy result of `probe`, which may be async. `what` names the condition in the error; as a
 * function it is asked only then.
 */
async function waitUntil(what, probe, patienceMs = PATIENCE_MS) {
  const deadline = performance.now() + patienceMs;
  for (;;) {
    const result = await probe();
    if (result) return result;
    if (performance.now() > deadline)
      throw new Error(`Gave up waiting for ${typeof what === 'function' ? what() : what}`);
    await sleep(POLL_MS);
  }
}

module.exports = { waitUntil };
