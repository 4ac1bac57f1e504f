'use strict';

const { randomInt } = require('node:crypto');
const dgram = require('node:dgram');
const { EventEmitter, once } = require('node:events');
const { Call } = require('./call');
const frames = require('./frames');

const ADDRESS = '127.0.0.1';
const LAST_CALL_NUMBER = 9999;
const SHORTEST_DATAGRAM = 14;

/**
 * What the matrix and the RK interface have in common: a UDP port that takes IVP calls, and one client for each user.
 * A subclass has `keys()`, the keys that a call may use (`undefined` for a call in clear), and `admit(call)`, which
 * returns the call's client, an object with `user` and `call`, or nothing to refuse it.
 *
 * Events: 'client' (the client) for each call that is answered.
 */
class IvpServer extends EventEmitter {
  address = ADDRESS;
  /** The UDP port. A server that is stopped and started keeps it. */
  ivpPort = 0;
  /** The clients whose call is up, by user. A user's new call ends the old one. */
  clients = new Map();
  /** Carries every datagram, in both directions. Replace it to lose, delay or repeat some. */
  network = (deliver) => deliver();

  #matrix;
  #socket;
  /** By the caller's address, port and call number. */
  #calls = new Map();
  #lastNumber = randomInt(LAST_CALL_NUMBER);

  constructor({ matrix }) {
    super();
    this.#matrix = matrix;
  }

  /** Resolves with the server once it serves. */
  async start() {
    const socket = dgram.createSocket({ type: 'udp4', recvBufferSize: 1 << 20 });
    socket.on('message', (datagram, peer) => this.network(() => this.#socket && this.#receive(datagram, peer)));
    await once(socket.bind(this.ivpPort, ADDRESS), 'listening');
    this.ivpPort = socket.address().port;
    this.#socket = socket;
    return this;
  }

  /** Vanishes, as in a power cut: the clients are not told. */
  async stop() {
    const socket = this.#socket;
    this.#socket = undefined;
    for (const call of this.#calls.values()) call.drop('Stopped');
    if (socket) await once(socket.close(), 'close');
  }

  #receive(datagram, peer) {
    if (datagram.length < SHORTEST_DATAGRAM) return;
    const caller = `${peer.address}:${peer.port}:${frames.sourceOf(datagram)}`;
    const known = this.#calls.get(caller);
    const setup = this.#openNew(datagram);
    // A NEW that is sent again keeps its timestamp; another one is from a client that was restarted.
    if (!setup || setup.request.timestamp === known?.request.timestamp) return known?.receive(datagram);

    known?.drop('Replaced');
    this.#lastNumber = (this.#lastNumber % LAST_CALL_NUMBER) + 1;
    const transmit = (bytes) => this.network(() => this.#socket?.send(bytes, peer.port, peer.address, () => {}));
    const call = new Call({ ...setup, number: this.#lastNumber, matrix: this.#matrix, peer, transmit });
    this.#calls.set(caller, call);
    call.once('gone', () => this.#calls.delete(caller));
    this.#answer(call);
  }

  #openNew(datagram) {
    if (!frames.isFullFrame(datagram) || (datagram.readUInt16BE(2) & 0x7fff) !== 0) return undefined;
    for (const key of this.keys()) {
      const request = frames.openFullFrame(key, datagram);
      const offer = request?.kind === frames.Kind.NEW && frames.parseOffer(request.body);
      if (offer) return { request, offer, key };
    }
    return undefined;
  }

  #answer(call) {
    const client = call.offer.packetMs > 0 && this.admit(call);
    if (!client) return call.hangUp('Call Denied');
    this.clients.get(client.user)?.call.hangUp('Replaced');
    this.clients.set(client.user, client);
    call.once('end', () => this.clients.delete(client.user));
    this.emit('client', client);
    call.answer();
  }
}

module.exports = { IvpServer };
