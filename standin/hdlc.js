'use strict';

const { EventEmitter } = require('node:events');

const FLAG = 0x7e;
const ESCAPE = 0x7d;
const ESCAPED_BIT = 0x20;
const Address = { COMMAND: 1, RESPONSE: 3 };
const Control = { RR: 0x01, REJ: 0x05, SABME: 0x6f, UA: 0x63 };
const UNNUMBERED_POLL = 0x10;
const MODULUS = 128;
const WINDOW = 32;
const KEEP_ALIVE_TICKS = 4;

/** CRC-16/X.25, low byte first. */
function checkSequence(bytes) {
  let crc = 0xffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; bit++) crc = crc & 1 ? (crc >> 1) ^ 0x8408 : crc >> 1;
  }
  return Buffer.from([~crc, ~crc >> 8]);
}

function frame(bytes) {
  const stuff = (byte) => (byte === FLAG || byte === ESCAPE ? [ESCAPE, byte ^ ESCAPED_BIT] : byte);
  return Buffer.from([FLAG, ...[...bytes, ...checkSequence(bytes)].flatMap(stuff), FLAG]);
}

/** The content of the one frame that an IVP data frame carries; nothing if it is damaged. */
function unframe(image) {
  if (image[0] !== FLAG || image.at(-1) !== FLAG) return undefined;
  const bytes = [];
  for (let at = 1; at < image.length - 1; at++)
    bytes.push(image[at] === ESCAPE ? image[++at] ^ ESCAPED_BIT : image[at]);
  const content = Buffer.from(bytes.slice(0, -2));
  return content.length >= 2 && checkSequence(content).equals(Buffer.from(bytes.slice(-2))) ? content : undefined;
}

/**
 * The server's end of the HDLC link of one call. It waits for the client's SABME and sends none of its own.
 *
 * Events: 'up', and 'message' (Buffer).
 */
class HdlcLink extends EventEmitter {
  #write;
  #up = false;
  /** The messages that are not acknowledged yet. The first has the number #oldest, and #inFlight of them were sent. */
  #queue = [];
  #oldest = 0;
  #inFlight = 0;
  #stalled = false;
  #expected = 0;
  #ticks = 0;

  constructor(write) {
    super();
    this.#write = (...bytes) => write(frame(bytes));
  }

  send(message) {
    this.#queue.push(message);
    this.#fillWindow();
  }

  /** Call it a few times a second. After a whole tick without progress, all that is in flight is sent again. */
  tick() {
    if (!this.#up) return;
    if (this.#stalled) for (let index = 0; index < this.#inFlight; index++) this.#sendInformation(index);
    this.#stalled = this.#inFlight > 0;
    if (++this.#ticks % KEEP_ALIVE_TICKS === 0) this.#write(Address.COMMAND, Control.RR, this.#expected << 1);
  }

  receive(image) {
    const content = unframe(image);
    if (!content) return;
    const [address, control, acknowledgement] = content;
    if ((control & ~UNNUMBERED_POLL) === Control.SABME) return this.#onSabme(control & UNNUMBERED_POLL);
    if (!this.#up || (control & 3) === 3) return;

    this.#onAcknowledged(acknowledgement >> 1);
    if ((control & 1) === 0) {
      this.#onInformation(control >> 1, content.subarray(3));
    } else if (address === Address.COMMAND) {
      this.#write(Address.RESPONSE, Control.RR, (this.#expected << 1) | (acknowledgement & 1));
    }
  }

  // A client sets its link up once in a call. A further SABME is a late copy, or means that the UA was lost; the client
  // keeps its numbers then, and so must this end.
  #onSabme(poll) {
    this.#write(Address.RESPONSE, Control.UA | poll);
    if (this.#up) return;
    this.#up = true;
    this.#fillWindow();
    this.emit('up');
  }

  #onAcknowledged(next) {
    const count = (next - this.#oldest + MODULUS) % MODULUS;
    if (count === 0 || count > this.#inFlight) return;
    this.#queue.splice(0, count);
    this.#oldest = next;
    this.#inFlight -= count;
    this.#stalled = false;
    this.#fillWindow();
  }

  #onInformation(number, message) {
    const inSequence = number === this.#expected;
    if (inSequence) this.#expected = (number + 1) % MODULUS;
    this.#write(Address.RESPONSE, inSequence ? Control.RR : Control.REJ, this.#expected << 1);
    if (inSequence) this.emit('message', message);
  }

  #fillWindow() {
    while (this.#up && this.#inFlight < Math.min(WINDOW, this.#queue.length)) this.#sendInformation(this.#inFlight++);
  }

  #sendInformation(index) {
    this.#write(Address.COMMAND, ((this.#oldest + index) % MODULUS) << 1, this.#expected << 1, ...this.#queue[index]);
  }
}

module.exports = { HdlcLink };
