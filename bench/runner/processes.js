'use strict';

// The processes that are measured. The stand-in matrix runs in this one, which is not.

const { spawn } = require('node:child_process');
const path = require('node:path');
const { Matrix } = require('../../standin');
const { ROOT, atEnd, logOn, startMatrix, startMatrixPanel, tempFolder } = require('../../tests/e2e/support');

/** Runs `body` with what the end-to-end helpers need of a test, and then ends all that they started. */
async function withScope(body) {
  const endings = [];
  try {
    return await body({ after: (ending) => endings.push(ending), diagnostic: console.error });
  } finally {
    for (const ending of endings) await ending();
  }
}

/** Runs bench/bare in `mode`, and returns `{ child }`. */
function startBare(scope, mode, sound) {
  const home = tempFolder(scope);
  const child = spawn(path.join(ROOT, 'build/release/bench/bare/bare_client'), [mode], {
    env: { HOME: home, XDG_RUNTIME_DIR: home, ...sound?.env },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  atEnd(scope, () => child.kill());
  return { child };
}

/** A host in a G.722 call with a matrix of its own. It holds the key at index `talkKey`, if given, and never pauses. */
async function startCall(scope, { echoCancel, talkKey, ...options }) {
  const matrix = await startMatrix(scope);
  const engine = await startMatrixPanel(scope, options);
  await engine.api.setAudioEchoCancel(Number(echoCancel));
  await engine.api.setAudioSilenceSuppression(0);
  const panel = await logOn(engine, matrix);
  if (talkKey !== undefined) await engine.api.updateKey(Matrix.globalKey(talkKey), 0, 1);
  return { engine, panel };
}

module.exports = { withScope, startBare, startCall };
