'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { Matrix } = require('../../standin');
const { AppMode, CONFERENCES, RATE, USER, keyset } = require('./support');
const { beginLogOn, logOn, startMatrix, startRk, startRkPanel } = require('./support');
const { beep, encodeG722, hearTone, receiveTone, startSound } = require('./support');

test('one panel talks and listens on an RK interface and on a matrix, and logs off from both', async (t) => {
  const [sound, rk, matrix] = await Promise.all([startSound(t), startRk(t), startMatrix(t)]);
  const engine = await startRkPanel(t, rk, { mode: AppMode.BOTH, sound });
  const matrixKey = Matrix.globalKey(0);
  await engine.api.createKey(0, matrixKey);
  const session = await logOn(engine, rk);
  await beginLogOn(engine, matrix);
  await engine.event('MdxText', { gKey: matrixKey });
  const panel = matrix.clients.get(USER);
  assert.equal(panel.call.offer.packetMs, 40);

  session.play(CONFERENCES[0].id, encodeG722(beep(1000, 16000)));
  await hearTone(sound, 1000, { least: 2000 });
  panel.play(encodeG722(beep(1500, 16000)));
  await hearTone(sound, 1500, { least: 2000 });

  sound.speak(beep(600, RATE));
  await engine.api.updateKey(keyset(0), 1, 1);
  await receiveTone(session.call, 600);
  await engine.api.updateKey(keyset(0), 1, 0);
  await engine.api.updateKey(matrixKey, 0, 1);
  await receiveTone(panel.call, 600);

  const isDown = ({ event, isReady }) => event === 'DataReady' && !isReady;
  assert.deepEqual(engine.events.filter(isDown), []);
  await engine.api.logoff();
  await engine.until('both hang-ups', () => session.call.hungUp && panel.call.hungUp);
});
