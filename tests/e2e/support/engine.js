'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { isDeepStrictEqual } = require('node:util');
const { waitUntil } = require('../../../standin/wait');
const { NodeProcess } = require('./node_process');

/**
 * The engine in a process of its own, driven from the test; NodeProcess has the options.
 *
 *   const engine = await new Engine(t).start();
 *   await engine.api.logon('127.0.0.1', 'anna', 'secret', port);
 *   await engine.event('DataReady', { isReady: true });
 *
 * When the test ends the engine is stopped, and Node must then exit by itself.
 */
class Engine extends NodeProcess {
  /** The module's functions, each returning a promise of its result. */
  api = new Proxy({}, { get: (_, name) => this.#call.bind(this, name, []) });
  /** Every event so far, parsed. */
  events = [];
  /** The same events as they came: `{ type, text }`. */
  records = [];
  /** The arguments of each call of the completion callback. */
  completions = [];

  #replies = new Map();
  #nextId = 0;
  #taken = new Set();
  #started = false;
  #callbacks = {
    progress: (type, text) => {
      this.records.push({ type, text });
      this.events.push(JSON.parse(text));
    },
    completion: (...values) => this.completions.push(values),
  };

  constructor(t, options) {
    super(t, [path.join(__dirname, 'host.js')], options);
    this.child.on('message', (message) => {
      if (message.callback) this.#callbacks[message.callback](...message.values);
      else this.#replies.get(message.id)(message);
    });
  }

  /** Calls `start`, and resolves with this engine. */
  async start() {
    await this.#call('start', ['progress', 'completion']);
    this.#started = true;
    return this;
  }

  /** Has `answer` called with each RK authentication request, parsed and as text. Its result, if any, is the answer. */
  onRkRequest(answer) {
    this.#callbacks.rkRequest = async (text) => {
      if (text === 'Json Data') return; // From testRkAuthenticate.
      const result = await answer(JSON.parse(text), text);
      if (result === undefined || !this.child.connected) return;
      await this.api.setRKAuthenticationRequestResult(typeof result === 'string' ? result : JSON.stringify(result));
    };
    return this.#call('rkAuthenticateRequestRegisterCb', ['rkRequest']);
  }

  /** Waits for an event `name` with the members of `wanted`, past or to come. Each event is given out once. */
  async event(name, wanted = {}) {
    const members = Object.entries({ event: name, ...wanted });
    const matches = (event) => members.every(([key, value]) => isDeepStrictEqual(event[key], value));
    const event = await this.until(`${name} ${JSON.stringify(wanted)}`, () =>
      this.events.find((candidate) => !this.#taken.has(candidate) && matches(candidate)),
    );
    this.#taken.add(event);
    return event;
  }

  /** Makes `event` pass over all that came so far. */
  skipEvents() {
    this.#taken = new Set(this.events);
  }

  /** Like `waitUntil`, but it fails at once if the engine dies, and tells of the last events. */
  until(what, probe) {
    const lastEvents = () => this.records.slice(-15).map(({ text }) => `\n  ${text}`);
    return waitUntil(
      () => `${what}; the last events:${lastEvents().join('')}`,
      async () => (await probe()) || (this.ending && assert.fail(`Node ended before ${what}\n${this.complaints}`)),
    );
  }

  /** Calls `stop`, and waits for the completion callback and for Node to exit by itself. */
  async stop() {
    await this.api.stop();
    if (this.#started) await this.until('the completion callback', () => this.completions.length > 0);
    this.child.send('leave');
    assert.equal(await this.exited(), 0, this.complaints);
  }

  /** Calls `process.exit` with the engine running, and waits for Node to end. */
  async exit() {
    this.child.send('exit');
    assert.equal(await this.exited(), 0, this.stderr);
  }

  async finish() {
    try {
      if (!this.ending) await this.stop();
    } finally {
      await this.kill();
    }
  }

  /** `callbacks` names the functions that go before `args`. */
  async #call(name, callbacks, ...args) {
    const id = this.#nextId++;
    let reply;
    this.#replies.set(id, (message) => (reply = message));
    this.child.send({ id, name, args, callbacks }, () => {});
    const { result, error } = await this.until(`the result of ${name}`, () => reply);
    this.#replies.delete(id);
    if (error) throw error;
    return result;
  }
}

module.exports = { Engine };
