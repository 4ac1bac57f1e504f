'use strict';

const { randomBytes } = require('node:crypto');
const { IvpServer } = require('../ivp/server');
const { Session } = require('./session');

/** The key that clients are delivered with. */
const INITIAL_KEY = '9D03B7E14A6C2F580B9E3D71C6A42F05';
const G722 = 2;
const WRONG_CREDENTIALS = 1;
const FIRST_USER_ID = 100;

/**
 * A stand-in RK interface. Its clients are Sessions. A host asks a real one for tokens and roles by its own means; here
 * it calls `authenticate` and reads `role`.
 *
 *   const rk = await new RkInterface({ users: { anna: 'secret' }, conferences: [{ id: 1, name: 'Stage' }] }).start();
 *
 * `codec` is the index that the answer names. A conference with `loopback` sends a client's sound back while the client
 * talks and listens on it.
 */
class RkInterface extends IvpServer {
  static Status = Session.Status;

  #users;
  #conferences;
  #codec;
  #encrypted;
  /** By user. They outlast a restart. */
  #tokens = new Map();

  constructor({ users, conferences, codec = G722, encrypted = true, port = 0 }) {
    super({ matrix: false });
    this.ivpPort = port;
    this.#users = new Map(Object.entries(users));
    this.#conferences = conferences;
    this.#codec = codec;
    this.#encrypted = encrypted;
  }

  get port() {
    return this.ivpPort;
  }

  /** The answer to the engine's authentication request; both are objects. */
  authenticate({ username, password }) {
    if (this.#users.get(username) !== password) return { ok: false, ecode: WRONG_CREDENTIALS };
    return {
      ok: true,
      token: this.issueToken(username),
      id: FIRST_USER_ID + [...this.#users.keys()].indexOf(username),
      username,
      codec: this.#codec,
      encConfig: { mode: Number(this.#encrypted), keys: [] },
    };
  }

  /** 32 hexadecimal digits that let the user's calls in, as their token or as their key. */
  issueToken(user) {
    if (!this.#tokens.has(user)) this.#tokens.set(user, randomBytes(16).toString('hex'));
    return this.#tokens.get(user);
  }

  /** The JSON text of a role with a keyset for each conference, which listens unless that has `autoListen: false`. */
  get role() {
    const keysets = this.#conferences.map(({ id, autoListen = true }, keysetIndex) => ({
      keysetIndex,
      isAutoListen: autoListen,
      connections: [{ res: `/api/1/connections/${id}` }],
      keys: ['Talk', 'Listen', 'Call'].map((type, keyIndex) => ({ keyIndex, type })),
    }));
    return JSON.stringify({ type: 'RK-TVN', settings: { keysets } });
  }

  keys() {
    return [this.#encrypted ? INITIAL_KEY : undefined];
  }

  admit(call) {
    const [user] = [...this.#tokens].find(([, token]) => token === call.offer.token) ?? [];
    return user && new Session(user, call, this.#conferences);
  }
}

module.exports = { RkInterface };
