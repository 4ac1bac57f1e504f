'use strict';

// With every log level on, nothing that lets someone in may reach a file or the standard streams.

const assert = require('node:assert/strict');
const { createHash, randomBytes } = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');
const { AppMode, LAN, LogonType, PASSWORD, ROADS, USER, logOn, startRkPanel, startServiceAndRk } = require('./support');
const { startSound, talkAndHear, tempFolder } = require('./support');

const [MATRIX, RK] = ROADS;
const settings = { Settings: { traceLevel: [...Array(32).keys()].join('-') } };
const WRONG_PASSWORD = 'incorrect donkey';

/** The ways to print a secret: as it is, in Base64, URI-encoded, and its bytes in hexadecimal or decimal. */
function spellings(secret) {
  const encodings = /^[0-9a-f]{32}$/i.test(secret) ? ['utf8', 'hex'] : ['utf8'];
  // Eight bytes fit on any line of a dump, from one end of the secret or the other.
  const ends = encodings
    .map((encoding) => Buffer.from(secret, encoding))
    .flatMap((all) => [all.subarray(0, 8), all.subarray(-8)]);
  const printed = ends.flatMap((bytes) => [
    bytes.toString('latin1'),
    bytes.toString('hex'),
    bytes.join(''),
    bytes.toString('base64').slice(0, 10),
  ]);
  return [encodeURIComponent(secret), ...printed];
}

/** Without case, and without what a dump puts between bytes. */
const squeeze = (text) => text.toLowerCase().replace(/0x|[ ,:-]/g, '');

/** Stops the engine, and searches all that it wrote. */
async function assertKeptSecret(engine, secrets) {
  await engine.stop();
  assert.match(engine.log, /this delegate is dirty/, 'the detailed levels are off');
  const files = fs.readdirSync(engine.folder, { recursive: true }).map((name) => path.join(engine.folder, name));
  const written = [
    ...files.filter((file) => fs.statSync(file).isFile()).map((file) => fs.readFileSync(file, 'latin1')),
    engine.stdout,
    engine.stderr,
  ];
  const wanted = [PASSWORD, WRONG_PASSWORD, ...secrets].flatMap(spellings).map(squeeze);
  const leaks = written
    .flatMap((text) => text.split('\n'))
    .filter((line) => wanted.some((one) => squeeze(line).includes(one)));
  assert.deepEqual(leaks, []);
}

const md5 = (text) => createHash('md5').update(text).digest('hex');

describe('no secret is written', { concurrency: true }, () => {
  test('on a log-on to a matrix', async (t) => {
    const sound = await startSound(t);
    const { engine, server } = await MATRIX.start(t, { sound, settings });
    await engine.api.setConfigValue('General', 'password', PASSWORD);
    await engine.api.logon(server.address, 'stranger', WRONG_PASSWORD, server.port);
    await engine.event('MdxAuthenticationFailed');
    await engine.api.logoff();
    const { call } = await logOn(engine, server);
    await talkAndHear(MATRIX, engine, sound, 600);
    await engine.api.logoff();
    await assertKeptSecret(engine, [call.key, md5(PASSWORD), md5(`stranger${WRONG_PASSWORD}`)]);
  });

  test('on a log-on to an RK interface', async (t) => {
    const sound = await startSound(t);
    const { engine, server } = await RK.start(t, { sound, settings });
    const [token, key] = [server.issueToken(USER), randomBytes(16).toString('hex')];
    await engine.onRkRequest((request) => {
      const answer = { ...server.authenticate(request), token, encConfig: { mode: 1, keys: [key] } };
      // An answer that cannot be parsed is the one most likely to be quoted.
      return answer.ok ? answer : JSON.stringify(answer).slice(0, -1);
    });
    await engine.api.logon(server.address, USER, WRONG_PASSWORD, server.port, LAN, LogonType.RK);
    await engine.event('MdxAuthenticationFailed');
    await engine.api.logoff();
    const { call } = await logOn(engine, server);
    await talkAndHear(RK, engine, sound, 600);
    await engine.api.logoff();
    await assertKeptSecret(engine, [token, key, call.key, md5(PASSWORD)]);
  });

  test('on a log-on to the service', async (t) => {
    const folder = tempFolder(t);
    const { rk, requests } = await startServiceAndRk(t, folder);
    const engine = await startRkPanel(t, rk, { mode: AppMode.BOTH, folder, settings });
    await engine.api.logon(rk.address, USER, PASSWORD, rk.port, LAN, LogonType.SERVICE_USER);
    await engine.event('KSPanelReady');
    await engine.api.logoff();
    const [digest] = requests[0].match(/(?<=>)[0-9a-f]{32}(?=<)/);
    await assertKeptSecret(engine, [digest, rk.issueToken(USER), md5(PASSWORD)]);
  });
});
