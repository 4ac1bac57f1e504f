'use strict';

// The module's surface and life cycle: all that needs no server.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');
const { Engine, NodeProcess, ROOT, runScript } = require('./support');

const CHANNEL_KEY = 0x10000000;
const REPLY_KEY = 0x1001000c;
const EVERY_LEVEL = { Settings: { traceLevel: '0-1-2-3-4-5' } };
const NOT_STARTED = 'The engine is not started: call start first';

const TOO_FEW = 'Wrong number of arguments';
const WRONG = 'Wrong arguments';
const NO_NUMBER = 'A number was expected';
const ONLY_DEFAULT = { capture: [{ id: -1, name: 'Default' }], playback: [{ id: -2, name: 'Default' }] };
const whenIdle = true;

/**
 * For each function: good arguments, the result on an engine without keys or devices, and the messages for one
 * argument too few and for a wrong type at each position. Those marked `whenIdle` also work before `start`.
 */
const CALLS = {
  version: { result: [1, 0, 0], whenIdle },
  logon: { args: ['', 'anna', 'secret', 1], optional: [0, 3], result: 1 },
  logoff: { result: 0 },
  setAppMode: { args: [0], result: 0 },
  resetAllKeysets: { result: 0, whenIdle },
  createKey: { args: [0, 8], result: 1 },
  updateKey: { args: [REPLY_KEY, 1, 2], result: 0 },
  setAudioEchoCancel: { args: [1], result: 0, wrong: [NO_NUMBER] },
  setAudioCaptureDeviceByName: { args: ['Default'], result: 0 },
  setAudioCaptureDeviceByIndex: { args: [99], result: -1, wrong: [NO_NUMBER] },
  setAudioPlaybackDeviceByName: { args: ['No such device'], result: -1 },
  setAudioPlaybackDeviceByIndex: { args: [99], result: -1 },
  setAudioCaptureMuteState: { args: [0], result: 0, wrong: [NO_NUMBER] },
  setAudioPlaybackMuteState: { args: [0], result: 0, wrong: [NO_NUMBER] },
  getAudioCaptureMuteState: { result: 0, whenIdle },
  getAudioPlaybackMuteState: { result: 0, whenIdle },
  getAudioCaptureDevice: { result: -1, whenIdle },
  getAudioPlaybackDevice: { result: -2, whenIdle },
  getAudioCaptureEnergy: { result: 0, whenIdle },
  getAudioPlaybackEnergy: { result: 0, whenIdle },
  getKeyVolume: { args: [0], result: 0 },
  setKeyVolume: { args: [0, 5], result: 0 },
  getKeyPriority: { args: [0, true], result: 0 },
  setKeyPriority: { args: [0, 1], result: 0 },
  getIntercomType: { args: [0], result: 0 },
  getIntercomState: { args: [REPLY_KEY, 0], result: 0, wrong: [NO_NUMBER, NO_NUMBER] },
  getIntercomFlashRate: { args: [REPLY_KEY, 0], result: 0 },
  getIntercomFlashing: { args: [REPLY_KEY], result: 0 },
  isKeyOnline: { args: [0], result: false },
  getKeyAudioLevel: { args: [0], result: 0 },
  getAudioDevices: { result: JSON.stringify(ONLY_DEFAULT) },
  getAudioPlaybackList: { result: JSON.stringify({ playback: ONLY_DEFAULT.playback }) },
  getAudioCaptureList: { result: JSON.stringify({ capture: ONLY_DEFAULT.capture }) },
  setAudioSilenceSuppression: { args: [1], result: 0, wrong: [NO_NUMBER] },
  setConfigPath: { args: ['other.ini'], result: null, tooFew: 'setConfigPath needs 1 argument' },
  setConfigValue: {
    args: ['Test', 'name', 'value'],
    result: null,
    tooFew: 'setConfigValue needs 3 arguments',
    wrong: ['section', 'name', 'value'].map((name) => `Argument '${name}' must be a string`),
  },
  setRole: {
    args: [1, '{}'],
    optional: [true],
    result: 0,
    wrong: ['roleId must be a number', 'roleJsonData must be a string', 'fromServer must be a boolean'].map(
      (text) => `setRole Wrong arguments - ${text}`,
    ),
  },
  requestConferences: { result: null },
  updateConference: {
    args: [1, 2],
    result: null,
    tooFew: 'updateConference needs 2 argument (conf ID + permission)',
    wrong: ['confID', 'permission'].map((name) => `updateConference Wrong arguments - ${name} must be a number`),
  },
  setVolumeOnConference: {
    args: [1, 2],
    result: null,
    tooFew: 'setVolumeOnConference needs 2 argument (conf ID, volume)',
    wrong: ['confID', 'volume'].map((name) => `setVolumeOnConference Wrong arguments - ${name} must be a number`),
  },
  testRkAuthenticate: { result: undefined, whenIdle },
  setRKAuthenticationRequestResult: { args: ['{}'], result: 0, wrong: ['A string was expected'], whenIdle },
  startAudioStreaming: { args: [2], result: null },
  stopAudioStreaming: { args: [7], result: null },
  setPanelInfo: {
    args: ['1.2.3', '4.5.6', 'Desk'],
    result: null,
    tooFew: 'SetPanelInfo Wrong number of arguments',
    wrong: ['software version', 'os version', 'plateform type'].map(
      (name) => `SetPanelInfo Wrong arguments - ${name} must be a string`,
    ),
  },
};

const read = (node, file) => fs.readFileSync(path.join(node.folder, file), 'utf8');

describe('the exported functions', { concurrency: 2 }, () => {
  test('are the 48 that index.d.ts declares and docs/api.md describes', async (t) => {
    const { stdout } = await runScript(t, (niclient) => console.log(Object.keys(niclient).join()));
    const exported = stdout.trim().split(',');
    const types = fs.readFileSync(path.join(ROOT, 'index.d.ts'), 'utf8');
    const guide = fs.readFileSync(path.join(ROOT, 'docs/api.md'), 'utf8');

    assert.equal(exported.length, 48);
    assert.deepEqual(new Set(types.match(/(?<=^export function )\w+/gm)), new Set(exported));
    assert.deepEqual(
      exported.filter((name) => !new RegExp(`\`${name}\\b`).test(guide)),
      [],
    );
  });

  test('refuse bad arguments', async (t) => {
    const { api } = await new Engine(t).start();
    const cases = [
      ['resetAllKeysets', [true, 'a', 'b'], 'resetAllKeysets accepts at most two arguments'],
      ['resetAllKeysets', [1], 'resetAllKeysets first argument must be boolean or string'],
      ['resetAllKeysets', [true, undefined], 'resetAllKeysets second argument must be string'],
      ['setAudioEchoCancel', [true], NO_NUMBER],
    ];
    for (const [name, { args = [], optional = [], tooFew = TOO_FEW, wrong = [] }] of Object.entries(CALLS)) {
      if (args.length > 0) cases.push([name, args.slice(1), tooFew]);
      const all = [...args, ...optional];
      all.forEach((_, i) => cases.push([name, all.with(i, undefined), wrong[i] ?? WRONG]));
    }
    for (const [name, args, message] of cases) {
      await assert.rejects(api[name](...args), { name: 'TypeError', message }, `${name}(${args})`);
    }
    await assert.rejects(api.start('no function'), { message: 'Invalid argument' });
    await assert.rejects(api.rkAuthenticateRequestRegisterCb({}), { message: 'Invalid argument' });
  });

  test('throw before start, answer after it, and do nothing after stop', async (t) => {
    const engine = new Engine(t, { settings: EVERY_LEVEL });
    await engine.api.stop();
    for (const [name, { args = [], result, whenIdle }] of Object.entries(CALLS)) {
      if (whenIdle) assert.deepEqual(await engine.api[name](...args), result, name);
      else await assert.rejects(engine.api[name](...args), { message: NOT_STARTED }, name);
    }

    await engine.start();
    for (const [name, { args = [], result }] of Object.entries(CALLS)) {
      assert.deepEqual(await engine.api[name](...args), result, name);
    }

    await engine.api.stop();
    const settings = read(engine, 'other.ini');
    await engine.api.setConfigValue('Test', 'name', 'too late');
    assert.equal(await engine.api.createKey(0, 16), 0);
    for (const [name, { args = [] }] of Object.entries(CALLS)) await engine.api[name](...args);
    await engine.stop();
    assert.equal(read(engine, 'other.ini'), settings);
    assert.deepEqual(engine.completions, [[null, 'Completed']]);
    assert.doesNotMatch(engine.log, /secret/);
  });

  test('pass their arguments on in the right order and form', async (t) => {
    const engine = await new Engine(t, { settings: EVERY_LEVEL }).start();
    const { api } = engine;

    await api.setAudioCaptureMuteState(1);
    await api.setAudioPlaybackMuteState(2);
    assert.deepEqual([await api.getAudioCaptureMuteState(), await api.getAudioPlaybackMuteState()], [1, 0]);
    await api.logon('', 'anna', 'secret', 1, 0, 3);
    assert.equal(await api.getAudioCaptureMuteState(), 0);

    await api.setAppMode(1);
    assert.deepEqual([await api.createKey(0, CHANNEL_KEY), await api.createKey(0, CHANNEL_KEY)], [1, 0]);
    await api.setKeyVolume(CHANNEL_KEY, 1234);
    assert.equal(await api.setKeyPriority(CHANNEL_KEY, 2), 1);
    assert.deepEqual([await api.getKeyVolume(CHANNEL_KEY), await api.getKeyPriority(CHANNEL_KEY, true)], [1234, 2]);

    for (const state of [0, 1, 2, 3]) await api.updateKey(20 + state, 0, state);
    await api.resetAllKeysets('first', 'second');
    await api.resetAllKeysets(true);
    await api.setPanelInfo('1.2.3', '4.5.6', 'Desk\0top');
    await engine.stop();

    const sent = (key) => engine.log.match(new RegExp(`(?<=GlobalKey\\( ${key} / 0 \\) = )\\d`, 'g')).join('');
    assert.deepEqual([20, 21, 22, 23].map(sent), ['0', '1', '10', '110']);
    assert.match(engine.log, /applyPriority:0 reason:second[^]*applyPriority:1 reason:node-addon/);
    for (const line of [/panelAppVersion=1.2.3/i, /panelOsVersion=4.5.6/i, /panelAppInfo=Desk$/im]) {
      assert.match(read(engine, 'iclient.ini'), line);
    }
  });
});

describe('callbacks', { concurrency: 2 }, () => {
  test('that throw lose nothing else, and each start is completed once, after its events', async (t) => {
    const node = await runScript(t, (niclient) => {
      const start = (name) =>
        niclient.start(
          (type, text) => {
            console.log(name, type, JSON.parse(text).event);
            throw name === 'first' ? new Error('out of order') : null;
          },
          (...results) => console.log(name, ...results),
        );
      start('first');
      niclient.setAppMode(1); // Each of these reports the reply key.
      niclient.setAppMode(1);
      start('second');
      niclient.setAppMode(1);
      niclient.stop();
      niclient.stop();
      start('third');
      niclient.setAppMode(1);
      niclient.stop();
    });
    const lines = (name) => node.stdout.match(new RegExp(`(?<=^${name} ).*`, 'gm'));
    assert.deepEqual(lines('first'), ['4096 KSReply', '4096 KSReply', 'null Completed']);
    assert.deepEqual(lines('second'), ['4096 KSReply', 'null Completed']);
    assert.deepEqual(lines('third'), ['null Completed']);
    assert.match(node.log, /OnProgress Failure Reason out of order/);
  });

  test('for RK requests replace each other', async (t) => {
    const node = await runScript(t, (niclient) => {
      niclient.start(
        () => {},
        () => {},
      );
      niclient.testRkAuthenticate();
      niclient.rkAuthenticateRequestRegisterCb(() => console.log('replaced'));
      niclient.rkAuthenticateRequestRegisterCb((text) => {
        console.log(text);
        niclient.stop();
        throw new Error('secret');
      });
      niclient.testRkAuthenticate();
    });
    assert.equal(node.stdout, 'Json Data\n');
    assert.match(node.log, /ExecuteRKAuthenticationRequest error: 1/);
    assert.doesNotMatch(node.log, /secret/);
  });
});

/** Brings the engine to `stage`, and then ends it by `ending`. */
function runUntil(niclient, { stage, ending }) {
  const end = {
    stop: () => niclient.stop(),
    exit: () => process.exit(7),
    throw: () => setImmediate(() => require('node:assert').fail('the host has a bug')),
    terminate: () => {
      require('node:worker_threads').parentPort.postMessage('now');
      for (;;);
    },
  }[ending];

  niclient.rkAuthenticateRequestRegisterCb(() => stage === 'authenticating' && end());
  if (stage === 'loaded') return end();
  niclient.start(
    () => stage === 'delivering' && end(),
    () => {},
  );
  niclient.setConfigValue('Test', 'stage', stage);
  niclient.setAppMode(1);
  niclient.logon('127.0.0.1', 'anna', 'secret', 443, 0, 3);
  if (stage === 'started') end();
}

/** Runs `source` on a worker thread, the only one to load the module, and then uses the module on the main thread. */
function inWorker(source, root) {
  const { Worker } = require('node:worker_threads');
  const worker = new Worker(source, { eval: true });
  worker.on('message', () => worker.terminate());
  worker.on('exit', () => {
    const niclient = require(root);
    niclient.start(() => {}, console.log);
    niclient.stop();
  });
}

describe('the engine ends cleanly and keeps its settings', { concurrency: 4 }, () => {
  const check = (node, stage) => {
    if (stage !== 'loaded') assert.match(read(node, 'iclient.ini'), new RegExp(`stage=${stage}`));
    if (stage === 'authenticating') assert.match(node.log, /returns authResultCode: 134/);
    assert.doesNotMatch(node.log, /Timed out!/);
  };

  for (const stage of ['loaded', 'started', 'delivering', 'authenticating']) {
    for (const [ending, exitCode] of Object.entries({ stop: 0, exit: 7, throw: 1 })) {
      test(`${stage}, by ${ending}`, async (t) => {
        // Node frees nothing of its own on the ways out that skip its clean-up.
        const env = ending === 'stop' ? {} : { ASAN_OPTIONS: 'detect_leaks=0' };
        check(await runScript(t, runUntil, { argument: { stage, ending }, exitCode, env }), stage);
      });
    }
    for (const ending of ['exit', 'terminate']) {
      test(`${stage}, by ${ending} of its worker thread`, async (t) => {
        const source = `(${runUntil})(require(${JSON.stringify(ROOT)}), ${JSON.stringify({ stage, ending })})`;
        const node = new NodeProcess(t, ['-e', `(${inWorker})(...${JSON.stringify([source, ROOT])})`]);
        assert.equal(await node.exited(), 0, node.stderr);
        check(node, stage);
        assert.equal(node.stdout, 'null Completed\n');
      });
    }
  }
});
