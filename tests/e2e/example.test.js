'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { test } = require('node:test');
const { NodeProcess, PASSWORD, ROOT, USER, collect, startMatrix, tempFolder } = require('./support');

async function runExample(t, args = []) {
  const env = { NICLIENT_PASSWORD: PASSWORD, TMPDIR: tempFolder(t) };
  const example = new NodeProcess(t, [path.join(ROOT, 'examples/panel.js'), ...args], { env });
  return { code: await example.exited(), output: example.stdout + example.complaints };
}

test('the example talks to its own matrix', async (t) => {
  const { code, output } = await runExample(t);
  assert.equal(code, 0, output);
  assert.match(output, /Director.*Talking on "Loopback".*loudspeaker.*Logged off/s);
});

test('the example logs on to the matrix that it is given, or says what failed', async (t) => {
  const matrix = await startMatrix(t);
  const panels = collect(matrix, 'client');
  const [known, stranger] = await Promise.all(
    [USER, 'stranger'].map((user) => runExample(t, [matrix.address, `${matrix.port}`, user])),
  );
  assert.equal(known.code, 0, known.output);
  assert.match(known.output, /Régie "2" 舞台/);
  assert.equal(panels.length, 1);
  assert.equal(stranger.code, 1);
  assert.match(stranger.output, /Failed: the log-on failed/);
});
