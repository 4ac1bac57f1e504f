'use strict';

// The datagrams of IVP: full frames, their information elements, media frames and the cipher.

const { createCipheriv, createDecipheriv, randomBytes } = require('node:crypto');

const FULL_HEADER = 14;
const MEDIA_HEADER = 17;
/** The media length counts from this offset. */
const MEDIA_SECTION = 5;
const TOP_BIT = 0x8000;
const BLOCK = 16;

/** Frame type and subclass, as one word. */
const Kind = {
  ANSWER: 0x0404,
  NEW: 0x0601,
  PING: 0x0602,
  PONG: 0x0603,
  ACK: 0x0604,
  HANGUP: 0x0605,
  ACCEPT: 0x0607,
  DATA: 0x0701,
};

const Ie = { USERNAME: 6, FORMAT: 9, CAUSE: 22, PROVISIONING: 29, RATE: 41, KEY: 44, TOKEN: 45, USER_ID: 53 };

const isFullFrame = (datagram) => datagram[0] >= 0x80;
const sourceOf = (datagram) => datagram.readUInt16BE(0) & ~TOP_BIT;

function buildFullFrame({ source, destination, resent, timestamp, oseq, iseq, kind, body = Buffer.alloc(0) }) {
  const header = Buffer.alloc(FULL_HEADER);
  header.writeUInt16BE(TOP_BIT | source, 0);
  header.writeUInt16BE((resent ? TOP_BIT : 0) | destination, 2);
  header.writeUInt16BE(TOP_BIT | source, 4);
  header.writeUInt32BE(timestamp, 6);
  header[10] = oseq;
  header[11] = iseq;
  header.writeUInt16BE(kind, 12);
  return Buffer.concat([header, body]);
}

/** Nothing for a frame that is enciphered, or was deciphered with the wrong key. */
function parseFullFrame(bytes) {
  if (!(bytes?.length >= FULL_HEADER) || bytes.readUInt16BE(0) !== bytes.readUInt16BE(4)) return undefined;
  return {
    source: sourceOf(bytes),
    timestamp: bytes.readUInt32BE(6),
    oseq: bytes[10],
    iseq: bytes[11],
    kind: bytes.readUInt16BE(12),
    body: bytes.subarray(FULL_HEADER),
  };
}

const buildElement = (code, value) => Buffer.from([code, value.length, ...value]);

/** A Map from each element's code to its bytes. */
function parseElements(body) {
  const elements = new Map();
  for (let at = 0; at + 2 <= body.length; at += 2 + body[at + 1]) {
    elements.set(body[at], body.subarray(at + 2, at + 2 + body[at + 1]));
  }
  return elements;
}

/** What a NEW asks for; nothing if it lacks an element. */
function parseOffer(body) {
  const elements = parseElements(body);
  const sizes = { [Ie.FORMAT]: 4, [Ie.USER_ID]: 4, [Ie.RATE]: 2, [Ie.PROVISIONING]: 6 };
  if (Object.entries(sizes).some(([code, size]) => elements.get(Number(code))?.length !== size)) return undefined;
  const [frameBytes, frameSamples, framesPerPacket] = [0, 2, 4].map((at) =>
    elements.get(Ie.PROVISIONING).readUInt16LE(at),
  );
  const rate = elements.get(Ie.RATE).readUInt16LE();
  return {
    username: elements.get(Ie.USERNAME)?.toString(),
    userId: elements.get(Ie.USER_ID).readUInt32BE(),
    token: elements.get(Ie.TOKEN)?.toString() || elements.get(Ie.KEY)?.toString(),
    codec: elements.get(Ie.FORMAT).readUInt32BE(),
    rate,
    packetBytes: frameBytes * framesPerPacket,
    packetMs: (1000 * frameSamples * framesPerPacket) / rate,
    /** The body of the ACCEPT that agrees to it. */
    acceptance: Buffer.concat([Ie.FORMAT, Ie.RATE, Ie.PROVISIONING].map((ie) => buildElement(ie, elements.get(ie)))),
  };
}

function buildMediaFrame({ source, sequence, counter, userId, energy, payload }) {
  const header = Buffer.alloc(MEDIA_HEADER);
  header.writeUInt16BE(source, 0);
  header[2] = sequence;
  header.writeUInt16BE(MEDIA_HEADER + payload.length - MEDIA_SECTION, 3);
  header.writeUInt16BE(counter & 0xffff, 5);
  header.writeUInt32BE(userId, 11);
  header.writeUInt16BE(energy, 15);
  return Buffer.concat([header, payload]);
}

/** Redundancy sections are counted and left out. */
function parseMediaFrame(bytes) {
  if (!(bytes?.length >= MEDIA_HEADER)) return undefined;
  return {
    redundancy: bytes[3] >> 4,
    counter: bytes.readUInt16BE(5),
    userId: bytes.readUInt32BE(11),
    energy: bytes.readUInt16BE(15),
    payload: bytes.subarray(MEDIA_HEADER, MEDIA_SECTION + (bytes.readUInt16BE(3) & 0x0fff)),
  };
}

function aes(create, key, bytes) {
  return create('aes-128-cbc', Buffer.from(key, 'hex'), Buffer.alloc(BLOCK)).setAutoPadding(false).update(bytes);
}

/** The first `clear` bytes stay as they are; the rest follows a lead block that counts the padding. */
function encipher(key, frame, clear) {
  const padding = -(frame.length - clear) & (BLOCK - 1);
  const lead = randomBytes(BLOCK + padding);
  lead[BLOCK - 1] = padding;
  const secret = aes(createCipheriv, key, Buffer.concat([lead, frame.subarray(clear)]));
  return Buffer.concat([frame.subarray(0, clear), secret]);
}

function decipher(key, datagram, clear) {
  if (datagram.length <= clear || (datagram.length - clear) % BLOCK !== 0) return undefined;
  const plain = aes(createDecipheriv, key, datagram.subarray(clear));
  return Buffer.concat([datagram.subarray(0, clear), plain.subarray(BLOCK + (plain[BLOCK - 1] & (BLOCK - 1)))]);
}

const CALL_NUMBERS = 4;

/** A full frame as it goes on the wire of a call with `key`, or of a call in clear without. */
const sealFullFrame = (key, frame) =>
  key ? encipher(key, buildFullFrame(frame), CALL_NUMBERS) : buildFullFrame(frame);
const openFullFrame = (key, datagram) => parseFullFrame(key ? decipher(key, datagram, CALL_NUMBERS) : datagram);

// A matrix call leaves only the call number in clear. Others leave the header, and flag the cipher in it.
const clearMediaBytes = (matrix) => (matrix ? 2 : MEDIA_HEADER);
const Enciphered = { BYTE: 10, BIT: 0x80 };

function sealMediaFrame(key, matrix, frame) {
  if (!key) return buildMediaFrame(frame);
  const datagram = encipher(key, buildMediaFrame(frame), clearMediaBytes(matrix));
  if (!matrix) datagram[Enciphered.BYTE] |= Enciphered.BIT;
  return datagram;
}

function openMediaFrame(key, matrix, datagram) {
  if (!matrix && Boolean(datagram[Enciphered.BYTE] & Enciphered.BIT) !== Boolean(key)) return undefined;
  return parseMediaFrame(key ? decipher(key, datagram, clearMediaBytes(matrix)) : datagram);
}

module.exports = {
  Kind,
  Ie,
  isFullFrame,
  sourceOf,
  buildElement,
  parseElements,
  parseOffer,
  sealFullFrame,
  openFullFrame,
  sealMediaFrame,
  openMediaFrame,
};
