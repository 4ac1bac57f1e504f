'use strict';

const { createHash } = require('node:crypto');
const { once } = require('node:events');
const net = require('node:net');
const { IvpServer } = require('../ivp/server');
const messages = require('./messages');
const { Panel, globalKey } = require('./panel');

/**
 * A stand-in matrix. Its clients are Panels.
 *
 *   const matrix = await new Matrix({ users: { anna: 'secret' }, keys: [{ label: 'Echo', loopback: true }] }).start();
 *   niclient.logon(matrix.address, 'anna', 'secret', matrix.port);
 *
 * A user's name has ten bytes at most. A key with `loopback` sends the panel's sound back while it is held.
 */
class Matrix extends IvpServer {
  static globalKey = globalKey;

  /** The TCP port for log-ons. A matrix that is stopped and started keeps it. */
  port = 0;

  #users;
  #panelKeys;
  /** The users who have logged on, by the key of their calls. */
  #loggedOn = new Map();
  #connections = new Set();
  #logonServer = net.createServer((connection) => this.#onConnection(connection));

  constructor({ users, keys }) {
    super({ matrix: true });
    this.#users = new Map(Object.entries(users));
    this.#panelKeys = keys;
  }

  async start() {
    await super.start();
    await once(this.#logonServer.listen(this.port, this.address), 'listening');
    this.port = this.#logonServer.address().port;
    return this;
  }

  async stop() {
    this.#loggedOn.clear();
    this.#connections.forEach((connection) => connection.destroy());
    await Promise.all([super.stop(), new Promise((resolve) => this.#logonServer.close(resolve))]);
  }

  keys() {
    return this.#loggedOn.keys();
  }

  admit(call) {
    return new Panel(this.#loggedOn.get(call.key), call, this.#panelKeys);
  }

  #onConnection(connection) {
    let request = Buffer.alloc(0);
    this.#connections.add(connection);
    connection.on('close', () => this.#connections.delete(connection));
    connection.on('error', () => {}); // A client may give up at any time.
    connection.on('data', (bytes) => {
      if (connection.writableEnded) return;
      request = Buffer.concat([request, bytes]);
      const user = messages.parseLogonRequest(request);
      if (user !== undefined) connection.end(this.#logOn(user));
    });
  }

  // The password is never sent: a wrong one shows as a call that cannot be deciphered.
  #logOn(user) {
    if (!this.#users.has(user)) return messages.LOGON_REFUSAL;
    this.#loggedOn.set(createHash('md5').update(user).update(this.#users.get(user)).digest('hex'), user);
    return messages.logonAnswer({ address: this.address, logonPort: this.port, ivpPort: this.ivpPort, user });
  }
}

module.exports = { Matrix };
