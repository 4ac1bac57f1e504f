'use strict';

// The two ways to a working panel, as a host goes them.

const { Matrix, RkInterface } = require('../../../standin');
const { atEnd } = require('./cleanup');
const { Engine } = require('./engine');

const USER = 'anna';
const PASSWORD = 'correct horse';
const users = { [USER]: PASSWORD };

const AppMode = { MATRIX: 0, RK: 1, BOTH: 4 };
const LogonType = { SERVICE_USER: 1, RK: 3, MATRIX: 4 };
const LAN = 0;
const ROLE = 7;

const MATRIX_KEYS = [{ label: 'Director' }, { label: 'Régie "2" 舞台', loopback: true }];
const CONFERENCES = [
  { id: 11, name: 'Stage' },
  { id: 12, name: 'Régie "2" 舞台', loopback: true },
  { id: 13, name: 'Trucks', autoListen: false },
];
/** The global key of the keyset that gets the conference at `index`. */
const keyset = (index) => 0x10000000 + 4 * index;

async function serve(t, server) {
  atEnd(t, () => server.stop());
  return server.start();
}

const startMatrix = (t, options) => serve(t, new Matrix({ users, keys: MATRIX_KEYS, ...options }));
const startRk = (t, options) => serve(t, new RkInterface({ users, conferences: CONFERENCES, ...options }));

/** A started Engine with its keys. Echo cancelling is off: its noise suppressor would take test tones for noise. */
async function startPanel(t, mode, keys, options) {
  const engine = await new Engine(t, options).start();
  await engine.api.setAudioEchoCancel(0);
  await engine.api.setAppMode(mode);
  for (const key of keys) await engine.api.createKey(0, key);
  return engine;
}

function startMatrixPanel(t, options) {
  return startPanel(t, AppMode.MATRIX, [...MATRIX_KEYS.keys()].map(Matrix.globalKey), options);
}

/** It has the role of `rk`, which also answers its authentication requests. */
async function startRkPanel(t, rk, { mode = AppMode.RK, ...options } = {}) {
  const engine = await startPanel(t, mode, [...CONFERENCES.keys()].map(keyset), options);
  await engine.onRkRequest((request) => rk.authenticate(request));
  await engine.api.setRole(ROLE, rk.role);
  return engine;
}

function beginLogOn(engine, server, { network = LAN } = {}) {
  const type = server instanceof Matrix ? LogonType.MATRIX : LogonType.RK;
  return engine.api.logon(server.address, USER, PASSWORD, server.port, network, type);
}

/** Logs on to a stand-in, and resolves with the stand-in's side of the call once the panel is ready. */
async function logOn(engine, server, options) {
  await beginLogOn(engine, server, options);
  await engine.event('KSPanelReady');
  return server.clients.get(USER);
}

/**
 * Both roads, for what must hold on either. `start(t, options)` resolves with a stand-in and a panel for it that has
 * not logged on. While `talk(engine, 1)` holds, the stand-in sends the panel's sound back.
 */
const ROADS = [
  {
    name: 'matrix',
    start: async (t, options) => ({ server: await startMatrix(t), engine: await startMatrixPanel(t, options) }),
    talk: (engine, state) => engine.api.updateKey(Matrix.globalKey(1), 0, state),
  },
  {
    name: 'RK interface',
    async start(t, options) {
      const server = await startRk(t);
      return { server, engine: await startRkPanel(t, server, options) };
    },
    talk: (engine, state) => engine.api.updateKey(keyset(1), 1, state),
  },
];

/** Collects the first argument of each event `name` of `emitter` from now on. */
function collect(emitter, name) {
  const values = [];
  emitter.on(name, (value) => values.push(value));
  return values;
}

module.exports = {
  USER,
  PASSWORD,
  AppMode,
  LogonType,
  LAN,
  ROLE,
  MATRIX_KEYS,
  CONFERENCES,
  ROADS,
  keyset,
  startMatrix,
  startRk,
  startMatrixPanel,
  startRkPanel,
  beginLogOn,
  logOn,
  collect,
};
