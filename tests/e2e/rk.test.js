'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { RkInterface } = require('../../standin');
const { CONFERENCES, LAN, LogonType, PASSWORD, RATE, ROLE, USER } = require('./support');
const { keyset, logOn, startRk, startRkPanel, tempFolder } = require('./support');
const { beep, encodeG722, hearTone, leaksTone, receiveTone, startSound } = require('./support');

const { Status } = RkInterface;
const [STAGE, LOOPBACK, TRUCKS] = CONFERENCES.map((conference, index) => ({ ...conference, key: keyset(index) }));
const REPLY_KEY = 0x1001000c;
const Action = { TALK: 1, LISTEN: 2, CALL: 4, NEXT_CALLER: 8, DROP_CALLER: 10 };

const joined = (engine, { id }, status) => engine.event('ConfStatusUpdate', { cid: id, perm: status });

test('an RK panel authenticates through its host, takes its role and logs off', async (t) => {
  const rk = await startRk(t);
  const engine = await startRkPanel(t, rk);
  const requests = [];
  await engine.onRkRequest((request) => {
    requests.push(request);
    return rk.authenticate(request);
  });
  const session = await logOn(engine, rk);

  const encSupport = { types: [0, 1] };
  assert.deepEqual(requests, [{ host: rk.address, port: rk.port, username: USER, password: PASSWORD, encSupport }]);
  assert.equal(session.call.offer.username, `client_ivr.tvn.${USER}`);
  assert.equal(session.call.offer.userId, rk.authenticate(requests[0]).id);

  await engine.event('OnLine', { server: 1 });
  await engine.event('DataReady', { isReady: true });
  await engine.event('ZTIDUsernameRequest', { username: USER });
  for (const { id, name, key } of [STAGE, LOOPBACK, TRUCKS]) {
    await engine.event('Conference', { cid: id, name });
    await engine.event('KSUpdate', { gKey: key, text: name, keyType0: 1, keyType1: 2, keyType2: 4, keyType3: 0 });
  }
  await joined(engine, STAGE, Status.LISTEN);
  await joined(engine, LOOPBACK, Status.LISTEN);
  await engine.until('the role at the server', () => session.roleId === ROLE);
  assert.equal(await engine.api.isKeyOnline(STAGE.key), true);
  assert.equal(await engine.api.isKeyOnline(TRUCKS.key), false);

  await engine.api.logoff();
  await engine.until('the hang-up', () => session.call.hungUp);
  await engine.stop();
  assert.deepEqual(engine.completions, [[null, 'Completed']]);
});

test('an answer that names nobody hands the host no user name, and the log-on keeps its own', async (t) => {
  const rk = await startRk(t);
  const engine = await startRkPanel(t, rk);
  await engine.onRkRequest((request) => {
    const answer = rk.authenticate(request);
    delete answer.username;
    return answer;
  });
  const session = await logOn(engine, rk);
  assert.equal(session.call.offer.username, `client_ivr.tvn.${USER}`);

  await engine.event('DataReady', { isReady: true });
  // Raised once the host has seen DataReady, which a name would have followed at once.
  await engine.api.updateKey(TRUCKS.key, Action.TALK, 1);
  await joined(engine, TRUCKS, Status.TALK);
  assert.deepEqual(
    engine.events.filter(({ event }) => event === 'ZTIDUsernameRequest'),
    [],
  );
});

test('a refused password is final, and the next log-on works', async (t) => {
  const rk = await startRk(t);
  const engine = await startRkPanel(t, rk);
  await engine.api.logon(rk.address, USER, 'wrong', rk.port, LAN, LogonType.RK);
  await engine.event('MdxAuthenticationFailed', { error: 2, retry: 0 });
  await logOn(engine, rk);
});

test('a talk key joins its conference, and opens the microphone while it is held', async (t) => {
  const [sound, rk] = await Promise.all([startSound(t), startRk(t)]);
  const engine = await startRkPanel(t, rk, { sound });
  sound.speak(beep(600, RATE));
  const session = await logOn(engine, rk);
  session.play(STAGE.id, encodeG722(beep(1000, 16000)));
  await hearTone(sound, 1000);
  assert.ok(!(await leaksTone(sound, session.call, 600)), 'the microphone was open before the press');

  await engine.api.updateKey(TRUCKS.key, Action.TALK, 1);
  await joined(engine, TRUCKS, Status.TALK);
  assert.equal(await engine.api.getIntercomState(TRUCKS.key, Action.TALK), 1);
  await receiveTone(session.call, 600);

  engine.skipEvents();
  await engine.api.updateKey(TRUCKS.key, Action.TALK, 0);
  await joined(engine, TRUCKS, Status.LEFT);
  assert.ok(!(await leaksTone(sound, session.call, 600)), 'the microphone stayed open after the release');
});

// The network type is 0 where none is given, which asks for shorter packets than one frame of Speex.
const CODECS = [
  { name: 'Speex', index: 0, family: 0x200, rate: 16000 },
  { name: 'Speex', index: 1, family: 0x200, rate: 16000, network: 3 },
  { name: 'G.722', index: 2, family: 0x20, rate: 16000, network: 1, encrypted: false },
  { name: 'PCM', index: 3, family: 0x40, rate: 16000, decode: (pcm) => pcm },
  { name: 'WavPack', index: 4, family: 0x100, rate: 24000 },
  { name: 'Opus', index: 5, family: 0x800, rate: 48000 },
];

for (const { name, index, family, rate, network, encrypted, decode } of CODECS) {
  test(`sound goes out and comes back with codec ${index}, ${name}`, async (t) => {
    const [sound, rk] = await Promise.all([startSound(t), startRk(t, { codec: index, encrypted })]);
    const engine = await startRkPanel(t, rk, { sound });
    const { call } = await logOn(engine, rk, { network });
    assert.deepEqual([call.offer.codec, call.offer.rate], [family, rate]);

    sound.speak(beep(600, RATE));
    await engine.api.updateKey(LOOPBACK.key, Action.TALK, 1);
    await hearTone(sound, 600, { least: 5000, most: 10000 });
    if (decode) await receiveTone(call, 600, decode);
  });
}

test('a volume acts, is reported and survives a restart', async (t) => {
  const [sound, rk] = await Promise.all([startSound(t), startRk(t)]);
  const folder = tempFolder(t);
  const hearAt = (level) => hearTone(sound, 1000, { least: 0.9 * level, most: 1.1 * level });
  async function listenToStage() {
    const engine = await startRkPanel(t, rk, { sound, folder });
    const session = await logOn(engine, rk);
    await joined(engine, STAGE, Status.LISTEN);
    session.play(STAGE.id, encodeG722(beep(1000, 16000, { amplitude: 8000 })));
    return { engine, session };
  }

  const before = await listenToStage();
  await hearAt(8000);
  await before.engine.until('the level meter', () => before.engine.api.getKeyAudioLevel(STAGE.key));
  await before.engine.api.setKeyVolume(STAGE.key, 2500);
  await hearAt(2000);
  await before.engine.until('the volume at the server', () => before.session.volumes.get(STAGE.id) === 2500);
  await before.engine.stop();

  const { engine } = await listenToStage();
  assert.equal(await engine.api.getKeyVolume(STAGE.key), 2500);
  await hearAt(2000);
});

test('callers queue on the reply key, which talks to the one on top', async (t) => {
  const rk = await startRk(t);
  const engine = await startRkPanel(t, rk);
  const session = await logOn(engine, rk);
  await joined(engine, STAGE, Status.LISTEN);
  await joined(engine, LOOPBACK, Status.LISTEN);
  const [WAITING, ANSWERED] = [2, 4];

  session.signalCall(LOOPBACK.id, true);
  await engine.event('KSIndicator', { gKey: LOOPBACK.key, ind: Action.CALL });
  await engine.event('KSReply', { gTopKey: LOOPBACK.key, topState: WAITING, leftState: 0, rightState: 0 });
  session.signalCall(STAGE.id, true);
  await engine.event('KSReply', { gTopKey: LOOPBACK.key, topState: WAITING, leftState: 1, rightState: 0 });
  assert.equal(await engine.api.getIntercomFlashRate(REPLY_KEY, 0), 3);

  await engine.api.updateKey(REPLY_KEY, Action.NEXT_CALLER, 2);
  await engine.event('KSReply', { gTopKey: STAGE.key, leftState: 0, rightState: 1 });
  await engine.api.updateKey(REPLY_KEY, Action.TALK, 1);
  await joined(engine, STAGE, Status.TALK_AND_LISTEN);
  await engine.api.updateKey(REPLY_KEY, Action.TALK, 0);
  await engine.event('KSReply', { gTopKey: STAGE.key, topState: ANSWERED });
  await joined(engine, STAGE, Status.LISTEN);

  engine.skipEvents();
  await engine.api.updateKey(REPLY_KEY, Action.DROP_CALLER, 2);
  await engine.event('KSReply', { gTopKey: LOOPBACK.key, leftState: 0, rightState: 0 });
});
