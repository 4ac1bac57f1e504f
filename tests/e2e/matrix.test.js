'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { Matrix } = require('../../standin');
const { MATRIX_KEYS, PASSWORD, RATE, USER, collect, logOn, startMatrix, startMatrixPanel } = require('./support');
const { beep, encodeG722, hearTone, leaksTone, receiveTone, startSound, waitUntil } = require('./support');

const [DIRECTOR, LOOPBACK] = [0, 1].map(Matrix.globalKey);

test('a matrix panel logs on, shows its keys, presses one and logs off', async (t) => {
  const matrix = await startMatrix(t);
  const engine = await startMatrixPanel(t, { sound: await startSound(t) });
  await engine.api.setPanelInfo('4.5.6', '1.2.3', 'Desk');
  const panel = await logOn(engine, matrix);

  const names = engine.events.map(({ event }) => event);
  assert.deepEqual([...new Set(names)], ['DataReady', 'MdxText', 'MdxIndicator', 'KSPanelReady']);
  await engine.event('DataReady', { isReady: true });
  await engine.event('MdxText', { gKey: DIRECTOR, text: MATRIX_KEYS[0].label });
  await engine.event('MdxText', { gKey: LOOPBACK, text: MATRIX_KEYS[1].label });
  const information = await engine.until('the panel information', () => panel.information);
  assert.deepEqual(information, { panelType: 0x8300, osVersion: '1.2.3', appVersion: '4.5.6', appInfo: 'Desk' });

  panel.indicate(1, 1, 1, 4);
  await engine.event('MdxIndicator', { gKey: LOOPBACK, ind: 1, value: 1, rate: 4 });
  assert.equal(await engine.api.getIntercomFlashRate(LOOPBACK, 1), 4);
  assert.equal(await engine.api.getIntercomType(LOOPBACK), 3);

  const presses = collect(panel, 'key');
  await engine.api.updateKey(LOOPBACK, 1, 2);
  await engine.until('the press and the release', () => presses.length >= 2);
  assert.deepEqual(presses, [
    { region: 1, key: 5, pressed: true },
    { region: 1, key: 5, pressed: false },
  ]);

  // The hang-up goes out although `stop` follows at once.
  await engine.api.logoff();
  await engine.stop();
  await waitUntil('the hang-up', () => panel.call.hungUp);
  assert.deepEqual(engine.completions, [[null, 'Completed']]);
});

for (const [network, packetMs, redundancy] of [
  [0, 16, 0],
  [1, 24, 0],
  [2, 48, 1],
]) {
  test(`on network type ${network} the matrix is heard, and hears only while a key is held`, async (t) => {
    const [sound, matrix] = await Promise.all([startSound(t), startMatrix(t)]);
    const engine = await startMatrixPanel(t, { sound });
    sound.speak(beep(600, RATE));
    const panel = await logOn(engine, matrix, { network });
    const media = collect(panel.call, 'media');
    assert.equal(panel.call.offer.packetMs, packetMs);

    panel.play(encodeG722(beep(1000, 16000)));
    await hearTone(sound, 1000, { least: 7000, most: 9000 });
    assert.ok(!(await leaksTone(sound, panel.call, 600)), 'the microphone was open before the press');

    await engine.api.updateKey(DIRECTOR, 0, 1);
    await engine.event('MdxIndicator', { gKey: DIRECTOR, ind: 0, value: 1 });
    await receiveTone(panel.call, 600);
    assert.equal(media.at(-1).redundancy, redundancy);

    engine.skipEvents();
    await engine.api.updateKey(DIRECTOR, 0, 0);
    await engine.event('MdxIndicator', { gKey: DIRECTOR, ind: 0, value: 0 });
    assert.ok(!(await leaksTone(sound, panel.call, 600)), 'the microphone stayed open after the release');
  });
}

test('a panel whose call is ended logs on again by itself, with its sound', async (t) => {
  const [sound, matrix] = await Promise.all([startSound(t), startMatrix(t)]);
  const engine = await startMatrixPanel(t, { sound });
  (await logOn(engine, matrix)).call.hangUp('Maintenance');
  await engine.event('DataReady', { isReady: false, disconnectReason: 3 });
  await engine.event('KSPanelReady');

  sound.speak(beep(600, RATE));
  await engine.api.updateKey(LOOPBACK, 0, 1);
  await hearTone(sound, 600);
});

test('a log-on that fails says why', async (t) => {
  const matrix = await startMatrix(t);
  const engine = await startMatrixPanel(t);
  await engine.api.logon(matrix.address, 'stranger', PASSWORD, matrix.port);
  await engine.event('MdxAuthenticationFailed', { error: 1, retry: 1 });
  await engine.api.logoff();

  await engine.api.logon(matrix.address, USER, PASSWORD, 1);
  await engine.event('MdxAuthenticationFailed', { error: 4, retry: 1 });
  await engine.api.logoff();

  await logOn(engine, matrix);
});
