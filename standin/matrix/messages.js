'use strict';

// What a matrix and a panel say to each other: the log-on over TCP, and the panel messages on the link of the call.

const word = (value) => [value >> 8, value & 0xff];
const text = (bytes) => bytes.toString().split('\0')[0];

const NAME_BYTES = 10;
const LOGON_ANSWER = 24;
const NO_SERVER = [255, 255, 255, 255, 0, 0];
const LOGON_REFUSAL = Buffer.from([0xff]);

/** The name that asks to log on; nothing until the whole block is there, with its two closing bytes. */
function parseLogonRequest(bytes) {
  return bytes.length >= bytes[1] + 3 ? text(bytes.subarray(2, 2 + NAME_BYTES)) : undefined;
}

function logonAnswer({ address, logonPort, ivpPort, user }) {
  const host = address.split('.').map(Number);
  const answer = Buffer.alloc(56);
  const servers = [...host, ...word(logonPort), ...host, ...word(ivpPort), ...NO_SERVER];
  answer.set([LOGON_ANSWER, answer.length - 1, ...servers, ...word(0), ...Buffer.from(user)]);
  return answer;
}

const Type = { PORT_MESSAGE: 1, NETWORK: 3 };
const Code = { TYPE_REQUEST: 0x80, INDICATION: 0x87, RESET: 0x92, KEY: 0x93, INFORMATION: 0x9e, LABEL: 0xa9 };
const PORT_MESSAGE_START = 6;
const STEADY = 15;

const portMessage = (...bytes) => Buffer.from([0, 0, 0, Type.PORT_MESSAGE, 0, 0, ...bytes]);

const panelTypeRequest = () => portMessage(Code.TYPE_REQUEST, 0, 0, 0, 0);

function networkConfiguration({ minJitterMs = 32, maxJitterMs = 160, fecLevel = 0 } = {}) {
  return Buffer.from([0, 0, 0, Type.NETWORK, ...[0, minJitterMs, maxJitterMs].flatMap(word), 0, fecLevel, 0, 0, 0]);
}

function label({ region, page = 0, key }, name) {
  const units = Buffer.from(name, 'utf16le').swap16();
  return portMessage(Code.LABEL, region, key, page, 0, ...word(0), 0, name.length, ...units);
}

function indication({ region, page = 0, key }, indicator, value, rate = STEADY) {
  return portMessage(Code.INDICATION, key, page, rate, indicator, region, value);
}

/** Tells the panel to open or close its microphone. */
const audioGate = (open) => indication({ region: 0, page: 255, key: 28 }, 0, open ? 0xcc : 0);

/** A panel's message as `{ kind, ... }`, or nothing for one that the stand-in has no use for. */
function parsePanelMessage(message) {
  if (message.length <= PORT_MESSAGE_START || message.readUInt32BE() !== Type.PORT_MESSAGE) return undefined;
  const body = message.subarray(PORT_MESSAGE_START);
  const version = (at) => `${body[at]}.${body[at + 1]}.${body.readUInt16BE(at + 2)}`;
  switch (body[0]) {
    case Code.RESET:
      return { kind: 'reset' };
    case Code.KEY:
      return { kind: 'key', region: body[8], key: body[1], pressed: body[2] !== 0 };
    case Code.INFORMATION:
      return {
        kind: 'information',
        panelType: body.readUInt16BE(1),
        osVersion: version(10),
        appVersion: version(14),
        appInfo: text(body.subarray(18, 82)),
      };
    default:
      return undefined;
  }
}

module.exports = {
  LOGON_REFUSAL,
  parseLogonRequest,
  logonAnswer,
  panelTypeRequest,
  networkConfiguration,
  label,
  indication,
  audioGate,
  parsePanelMessage,
};
