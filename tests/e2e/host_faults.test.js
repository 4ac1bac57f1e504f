'use strict';

// Whatever the host does, and whenever.

const assert = require('node:assert/strict');
const { once } = require('node:events');
const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');
const { describe, test } = require('node:test');
const { Matrix } = require('../../standin');
const { makeAuthority } = require('../logon/soap/service');
const { AppMode, CONFERENCES, Engine, LAN, LogonType, PASSWORD, ROADS, ROOT, USER } = require('./support');
const { atEnd, beginLogOn, collect, keyset, logOn, seededRandom } = require('./support');
const { startMatrix, startRk, startSound, talkAndHear } = require('./support');

const [MATRIX, RK] = ROADS;
const REPLY_KEY = 0x1001000c;

/** Each function that the typings declare, with the `[name, type]` of its parameters. */
const FUNCTIONS = [
  ...fs.readFileSync(path.join(ROOT, 'index.d.ts'), 'utf8').matchAll(/^export function (\w+)\((.*?)\):/gms),
]
  .map(([, name, list]) => ({
    name,
    parameters: [...list.matchAll(/(\w+)\??: (\w+|\()/g)].map((match) => match.slice(1)),
  }))
  .filter(({ parameters }) => parameters.every(([, type]) => type !== '('));

const ODD_NUMBERS = [
  -1,
  -2,
  0.5,
  255,
  256,
  10000,
  65536,
  2 ** 31 - 1,
  2 ** 31,
  -(2 ** 31),
  2 ** 32 - 1,
  2 ** 53,
  NaN,
  Infinity,
];
// None is a host name or a path: the test stays on this machine and in its folder.
const ODD_TEXTS = [
  '',
  ' ',
  '%s%n',
  'a\0b',
  'a\nb=[c]',
  '\ud800舞台',
  'x'.repeat(70000),
  '{',
  '[]',
  '{"ok":true}',
  'mic',
  'speaker',
  '-1',
  '0',
  '4294967296',
];
const ODD_VALUES = [undefined, null, true, 1n, {}, [], Buffer.alloc(3), 1, ''];
const SETTINGS = {
  Connection: ['networkTimeout', 'keepAliveTime20', 'autoReconnectInterval', 'defaultInitialHexKey', 'encryption'],
  Audio: [
    'codecIndex',
    'codecFrameDuration',
    'codecSamplingRate',
    'driverCaptureSamplingRate',
    'driverPlaybackSamplingRate',
  ],
  'Meridax Config': ['jitter', 'codec', 'codecSamplingRate', 'frameSize', 'networktype', 'networkTimeout'],
};

/** Returns a maker of `[name, ...arguments]`. Most arguments are plausible, so that the calls reach deep. */
function randomCalls(random, matrix, rk) {
  const number = () => (random.percent(75) ? random.below(7) : random.pick(ODD_NUMBERS));
  const text = () => random.pick(ODD_TEXTS);
  const byType = { string: text, boolean: () => random.percent(50) };
  const plausible = {
    key: [Matrix.globalKey(0), Matrix.globalKey(1), ...[...CONFERENCES.keys()].map(keyset), REPLY_KEY],
    action: [...Array(12).keys()],
    conferenceId: CONFERENCES.map(({ id }) => id),
    role: [rk.role],
    answer: [JSON.stringify(rk.authenticate({ username: USER, password: PASSWORD }))],
  };
  const argument = ([name, type]) =>
    plausible[name] && random.percent(80) ? random.pick(plausible[name]) : (byType[type] ?? number)();
  const special = {
    logon() {
      const [{ address, port }, type] = random.pick([
        [matrix, LogonType.MATRIX],
        [rk, LogonType.RK],
        [matrix, number()],
      ]);
      return [
        address,
        random.percent(90) ? USER : text(),
        random.percent(90) ? PASSWORD : text(),
        port,
        number(),
        type,
      ];
    },
    setConfigValue() {
      const section = random.pick(Object.keys(SETTINGS));
      return random.percent(50) ? [text(), text(), text()] : [section, random.pick(SETTINGS[section]), `${number()}`];
    },
  };
  return () => {
    const { name, parameters } = random.pick(FUNCTIONS.filter(({ name }) => name !== 'stop'));
    const args = special[name]?.() ?? parameters.map(argument);
    if (random.percent(10)) args.splice(random.below(args.length + 1), random.below(2), random.pick(ODD_VALUES));
    return [name, ...args];
  };
}

/** An RK request that an earlier log-on left outstanding makes the next one fail for good. */
async function logOnWithRetries(engine, server) {
  const isOutcome = ({ event, retry }) => event === 'KSPanelReady' || retry === 0;
  await engine.until('a log-on that succeeds', async () => {
    const earlier = engine.events.length;
    await beginLogOn(engine, server);
    const { event } = await engine.until('its outcome', () => engine.events.slice(earlier).find(isOutcome));
    if (event !== 'KSPanelReady') await engine.api.logoff();
    return event === 'KSPanelReady';
  });
}

describe('random calls only ever return or throw', { concurrency: true }, () => {
  for (const road of ROADS) {
    test(`before start, around calls to the ${road.name}, and after stop`, async (t) => {
      const [sound, matrix, rk] = await Promise.all([startSound(t), startMatrix(t), startRk(t)]);
      const nextCall = randomCalls(seededRandom(t), matrix, rk);
      const server = road === MATRIX ? matrix : rk;
      const engine = new Engine(t, { sound });
      const storm = (count) =>
        Promise.all(
          Array.from({ length: count }, nextCall).map(([name, ...args]) =>
            // Only what the module threw has come from the host's process.
            engine.api[name](...args).catch((error) => assert.match(error.stack, /host\.js/)),
          ),
        );

      await storm(300);
      await engine.start();
      await engine.onRkRequest((request) => rk.authenticate(request));
      await storm(300);
      // Each storm breaks over a call that is up, which also shows that the one before did no lasting harm.
      for (let round = 0; round < 4; round++) {
        await engine.api.logoff();
        await engine.api.setConfigPath(`round${round}.ini`);
        await engine.api.setAppMode(road === MATRIX ? AppMode.MATRIX : AppMode.RK);
        for (const index of [0, 1])
          await engine.api.createKey(0, road === MATRIX ? Matrix.globalKey(index) : keyset(index));
        await engine.api.setRole(1, rk.role);
        await logOnWithRetries(engine, server);
        for (let gust = 0; gust < 20; gust++) await storm(15);
      }
      await engine.api.stop();
      await storm(300);
    });
  }
});

/** A TCP port that takes connections and never answers. */
async function startSilentServer(t) {
  const server = net.createServer((connection) => connection.on('error', () => {}).resume());
  await once(server.listen(0, '127.0.0.1'), 'listening');
  atEnd(t, () => server.close());
  return { port: server.address().port, connections: collect(server, 'connection') };
}

async function awaitSilentServer(t, { engine }, mode, type) {
  const { port, connections } = await startSilentServer(t);
  makeAuthority(engine.folder, 'cacert');
  await engine.api.setAppMode(mode);
  await engine.api.logon('127.0.0.1', USER, PASSWORD, port, LAN, type);
  await engine.until('the connection', () => connections.some(({ bytesRead }) => bytesRead > 0));
}

/** Logs on over a network that carries the first `count` datagrams and no more. */
const cutOffAfter =
  (count) =>
  async (t, { engine, server }) => {
    let seen = 0;
    server.network = (deliver) => seen++ < count && deliver();
    await beginLogOn(engine, server);
    await engine.until(`datagram ${count}`, () => seen > count);
  };

/** Each brings a panel to a stage at which it stays. Those before any server is involved are in api.test.js. */
const STAGES = [
  ['the matrix does not answer', MATRIX, (t, panel) => awaitSilentServer(t, panel, AppMode.MATRIX, LogonType.MATRIX)],
  ['the service does not answer', RK, (t, panel) => awaitSilentServer(t, panel, AppMode.BOTH, LogonType.SERVICE_USER)],
  ['the call is not accepted', RK, cutOffAfter(0)],
  ['the call is not answered', MATRIX, cutOffAfter(2)],
  ['the link does not come up', RK, cutOffAfter(5)],
  ['the panel is half set up', MATRIX, cutOffAfter(12)],
  [
    'it waits to try again',
    MATRIX,
    async (t, { engine, server }) => {
      await server.stop();
      await beginLogOn(engine, server);
      await engine.event('MdxAuthenticationFailed', { retry: 1 });
    },
  ],
  ...ROADS.map((road) => [
    `it talks to the ${road.name}`,
    road,
    async (t, { engine, server, sound }) => {
      await logOn(engine, server);
      await talkAndHear(road, engine, sound, 600);
    },
  ]),
  [
    'its hang-up is not acknowledged',
    RK,
    async (t, { engine, server }) => {
      await logOn(engine, server);
      server.network = () => {};
      await engine.api.logoff();
    },
  ],
];

/** Shorter than any time-out that the engine might be sitting out. */
const PROMPT_MS = 9000;

describe('the process ends promptly and cleanly', { concurrency: 5 }, () => {
  for (const [stage, road, reach] of STAGES) {
    for (const ending of ['stop', 'exit']) {
      test(`by ${ending} while ${stage}`, async (t) => {
        const sound = await startSound(t);
        // Node frees nothing of its own in process.exit.
        const env = ending === 'exit' ? { ASAN_OPTIONS: 'detect_leaks=0' } : {};
        const { engine, server } = await road.start(t, { sound, env });
        await reach(t, { engine, server, sound });

        const began = performance.now();
        await engine[ending]();
        const tookMs = performance.now() - began;
        assert.ok(tookMs < PROMPT_MS, `it took ${tookMs} ms`);
      });
    }
  }
});
