'use strict';

// Session messages: two IVP addresses, then a protocol buffer whose field 1 is the command.

const ADDRESSES = 16;
const WireType = { VARINT: 0, BYTES: 2 };

const Command = {
  GET_CONFERENCES: 9000,
  CONFERENCES: 9002,
  SET_STATUS: 9500,
  STATUS_SET: 9505,
  STATUS_REFUSED: 9509,
  MEMBERS: 9625,
  CLIENT_STATUS: 10002,
  SET_ROLE: 10024,
  AUTHENTICATED: 11000,
  SET_VOLUME: 21000,
  CALL_FROM_MEMBER: 21011,
};

function varint(number) {
  const value = BigInt(number);
  return value < 128n ? [Number(value)] : [Number(value & 127n) | 128, ...varint(value >> 7n)];
}

/** `fields` maps field numbers to numbers, booleans, texts, objects like itself, or arrays of these. */
function encode(fields) {
  const encodeField = (number, value) => {
    if (typeof value !== 'string' && typeof value !== 'object')
      return [(number << 3) | WireType.VARINT, ...varint(value)];
    const bytes = typeof value === 'string' ? Buffer.from(value) : encode(value);
    return [(number << 3) | WireType.BYTES, ...varint(bytes.length), ...bytes];
  };
  return Object.entries(fields).flatMap(([number, values]) =>
    [values].flat().flatMap((one) => encodeField(number, one)),
  );
}

/** Maps field numbers to numbers or Buffers. */
function decode(bytes) {
  let at = 0;
  const readVarint = () => {
    const byte = bytes[at++];
    return byte >= 128 ? byte - 128 + 128 * readVarint() : byte;
  };
  const fields = {};
  while (at < bytes.length) {
    const [tag, value] = [readVarint(), readVarint()];
    fields[tag >> 3] = (tag & 7) === WireType.BYTES ? bytes.subarray(at, (at += value)) : value;
  }
  return fields;
}

function buildMessage(source, destination, command, fields) {
  const addresses = Buffer.alloc(ADDRESSES);
  addresses.writeBigUInt64BE(source, 0);
  addresses.writeBigUInt64BE(destination, 8);
  return Buffer.concat([addresses, Buffer.from(encode({ 1: command, ...fields }))]);
}

/** The command, then the fields from 2 on. */
const parseMessage = (message) => Object.values(decode(message.subarray(ADDRESSES)));

module.exports = { Command, buildMessage, parseMessage };
