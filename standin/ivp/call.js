'use strict';

const { EventEmitter } = require('node:events');
const { HdlcLink } = require('../hdlc');
const frames = require('./frames');

const { Kind, Ie } = frames;

const TICK_MS = 250;
const PING_TICKS = 20;
/** A caller that is silent for this long has gone. It is longer than a caller goes on repeating its HANGUP. */
const PATIENCE_TICKS = 200;
const PLAYED_ENERGY = 1000;

/**
 * The answering end of one IVP call, with its HDLC link.
 *
 * Events: 'up' when the link is, 'message' (Buffer), 'media' (a parsed media frame), 'end' (the cause), and 'gone' once
 * an ended call no longer needs to be repeated to or acknowledged.
 */
class Call extends EventEmitter {
  ended = false;
  /** Whether it was the caller who ended it. */
  hungUp = false;

  #link = new HdlcLink((body) => this.#send(this.#newFrame(Kind.DATA, body)));
  #unacknowledged = new Set();
  #players = new Set();
  #timer = setInterval(() => this.#tick(), TICK_MS);
  #began = performance.now();
  #ticks = 0;
  #lastHeard = 0;
  #timestamp = 0;
  #oseq = 1;
  #iseq = 1;
  #mediaSequence = 0;

  /**
   * `request` is the caller's NEW and `offer` what it asks for. A call without `key` is in clear. `transmit` sends a
   * datagram to `peer`, the caller's `{ address, port }`.
   */
  constructor({ number, request, offer, key, matrix, peer, transmit }) {
    super();
    Object.assign(this, { number, request, offer, key, matrix, peer, transmit });
    this.#link.on('up', () => this.emit('up')).on('message', (message) => this.emit('message', message));
    this.#count(request);
  }

  answer() {
    this.#sendReliably(Kind.ACCEPT, this.offer.acceptance);
    this.#sendReliably(Kind.ANSWER);
  }

  hangUp(cause) {
    if (this.ended) return;
    this.#end(cause);
    this.#sendReliably(Kind.HANGUP, frames.buildElement(Ie.CAUSE, Buffer.from(cause)));
  }

  /** Forgets the call without a word to the caller. */
  drop(cause) {
    clearInterval(this.#timer);
    this.#end(cause);
    this.emit('gone');
  }

  /** Sends a message over the link: it arrives once, and in order. */
  send(message) {
    if (!this.ended) this.#link.send(message);
  }

  sendMedia(frame) {
    if (this.ended) return;
    const numbered = { ...frame, source: this.number, sequence: this.#mediaSequence++ };
    this.transmit(frames.sealMediaFrame(this.key, this.matrix, numbered));
  }

  /**
   * Streams `coded` over and over as the voice of `userId`, whenever `audible()`. It must be in the call's codec, and
   * that G.722 or PCM. Returns the function that ends it.
   */
  play(coded, userId, audible = () => true) {
    const { packetBytes, packetMs } = this.offer;
    const twice = Buffer.concat([coded, coded]);
    const due = () => Math.floor((performance.now() - this.#began) / packetMs);
    let counter = due();
    const player = setInterval(() => {
      for (const last = due(); counter < last; counter++) {
        const payload = twice.subarray((counter * packetBytes) % coded.length).subarray(0, packetBytes);
        if (audible()) this.sendMedia({ counter, userId, energy: PLAYED_ENERGY, payload });
      }
    }, packetMs);
    this.#players.add(player);
    return () => {
      clearInterval(player);
      this.#players.delete(player);
    };
  }

  receive(datagram) {
    if (frames.isFullFrame(datagram)) {
      const frame = frames.openFullFrame(this.key, datagram);
      if (frame) this.#onFullFrame(frame);
    } else if (!this.ended) {
      const frame = frames.openMediaFrame(this.key, this.matrix, datagram);
      if (frame) this.emit('media', frame);
    }
  }

  #onFullFrame(frame) {
    this.#lastHeard = this.#ticks;
    if (frame.kind !== Kind.ACK) this.#count(frame);
    switch (frame.kind) {
      case Kind.ACK:
        for (const sent of this.#unacknowledged) {
          if (sent.timestamp === frame.timestamp && sent.iseq === frame.oseq) this.#unacknowledged.delete(sent);
        }
        break;
      case Kind.DATA:
        if (!this.ended) this.#link.receive(frame.body);
        break;
      case Kind.PONG:
        this.#acknowledge(frame);
        break;
      case Kind.HANGUP:
        this.#acknowledge(frame);
        this.hungUp ||= !this.ended;
        this.#end(frames.parseElements(frame.body).get(Ie.CAUSE)?.toString() ?? '');
        break;
    }
  }

  #count({ oseq }) {
    if (oseq === this.#iseq) this.#iseq = (this.#iseq + 1) & 0xff;
  }

  #tick() {
    if (++this.#ticks - this.#lastHeard > PATIENCE_TICKS) return this.drop('Network Timeout');
    for (const frame of this.#unacknowledged) this.#send({ ...frame, resent: true });
    if (this.ended) return;
    this.#link.tick();
    if (this.#ticks % PING_TICKS === 0) this.#send(this.#newFrame(Kind.PING));
  }

  #end(cause) {
    if (this.ended) return;
    this.ended = true;
    this.#unacknowledged.clear();
    this.#players.forEach(clearInterval);
    this.emit('end', cause);
  }

  #newFrame(kind, body) {
    // An ACK names its frame by the timestamp, so no two are alike.
    this.#timestamp = Math.max(this.#timestamp + 1, Date.now());
    return { kind, body, timestamp: this.#timestamp % 2 ** 32, oseq: this.#oseq++ & 0xff, iseq: this.#iseq };
  }

  #acknowledge({ timestamp, iseq }) {
    this.#send({ kind: Kind.ACK, timestamp, oseq: iseq, iseq: this.#iseq });
  }

  #sendReliably(kind, body) {
    const frame = this.#newFrame(kind, body);
    this.#unacknowledged.add(frame);
    this.#send(frame);
  }

  #send(frame) {
    this.transmit(frames.sealFullFrame(this.key, { ...frame, source: this.number, destination: this.request.source }));
  }
}

module.exports = { Call };
