'use strict';

// The processes that are measured. The stand-in matrix runs in this one, which is not.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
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

/** The cores that this process may run on, such as "0-3,8". */
const allowedCores = () => fs.readFileSync('/proc/self/status', 'utf8').match(/^Cpus_allowed_list:\s*(\S+)/m)[1];

/** Each core in a list such as "0-3,8". */
function coresOf(list) {
  return list.split(',').flatMap((range) => {
    const [first, last = first] = range.split('-').map(Number);
    return Array.from({ length: last - first + 1 }, (_, index) => first + index);
  });
}

module.exports = { withScope, startBare, startCall, allowedCores, coresOf };
