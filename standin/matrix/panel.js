'use strict';

const { EventEmitter } = require('node:events');
const messages = require('./messages');

const REGION = 1;
const LAST_LABEL = { region: REGION, page: 10, key: 0 };
const Indicator = { TALK: 0, OPTIONS: 2 };
const OPENS_MICROPHONE = 0x20;
const Voice = { LOOPBACK: 1, PROGRAMME: 2 };

/** Each key of a panel has four button numbers; the first one talks. */
const BUTTONS = 4;
const position = (index) => ({ region: REGION, key: BUTTONS * index });

/**
 * The matrix's side of one panel's call. While a key is held its lamp is lit and the panel's microphone is open.
 *
 * Events: 'key' ({ region, key, pressed }) for every button.
 */
class Panel extends EventEmitter {
  /** `{ panelType, osVersion, appVersion, appInfo }`, once the panel has told. */
  information;
  #keys;
  #held = new Set();

  constructor(user, call, keys) {
    super();
    Object.assign(this, { user, call });
    this.#keys = keys;
    call.on('message', (message) => this.#onMessage(messages.parsePanelMessage(message) ?? {}));
    call.on('media', (frame) => {
      if ([...this.#held].some((index) => keys[index].loopback)) call.sendMedia({ ...frame, userId: Voice.LOOPBACK });
    });
  }

  setLabel(index, text) {
    this.call.send(messages.label(position(index), text));
  }

  indicate(index, indicator, value, rate) {
    this.call.send(messages.indication(position(index), indicator, value, rate));
  }

  /** Plays G.722 to the panel over and over. Returns the function that ends it. */
  play(g722) {
    return this.call.play(g722, Voice.PROGRAMME);
  }

  #onMessage({ kind, ...fields }) {
    if (kind === 'reset') this.#configure();
    if (kind === 'information') this.information = fields;
    if (kind === 'key') this.#onKey(fields);
  }

  #configure() {
    this.call.send(messages.panelTypeRequest());
    this.call.send(messages.networkConfiguration()); // The panel holds key presses back until it has this.
    this.#keys.forEach(({ label }, index) => {
      this.setLabel(index, label);
      this.indicate(index, Indicator.TALK, 0);
      this.indicate(index, Indicator.OPTIONS, OPENS_MICROPHONE);
    });
    this.call.send(messages.label(LAST_LABEL, ''));
  }

  #onKey({ region, key, pressed }) {
    const index = key / BUTTONS;
    if (region === REGION && this.#keys[index]) {
      if (pressed) this.#held.add(index);
      else this.#held.delete(index);
      this.call.send(messages.audioGate(this.#held.size > 0));
      this.indicate(index, Indicator.TALK, Number(pressed));
    }
    this.emit('key', { region, key, pressed });
  }
}

/** The number by which a host knows the key at `index`. */
const globalKey = (index) => (REGION << 16) + position(index).key;

module.exports = { Panel, globalKey };
