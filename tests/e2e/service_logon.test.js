'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const {
  AppMode,
  LAN,
  LogonType,
  SERVICE_USER_ID,
  USER,
  startRkPanel,
  startServiceAndRk,
  tempFolder,
} = require('./support');

// Inside Node the engine's TLS runs on Node's own OpenSSL.
test('a user logs on over SOAP, and the call comes up with the key that the service gave', async (t) => {
  const folder = tempFolder(t);
  const { rk, requests } = await startServiceAndRk(t, folder);
  const engine = await startRkPanel(t, rk, { mode: AppMode.BOTH, folder });
  await engine.api.logon(rk.address, USER, 'secret', rk.port, LAN, LogonType.SERVICE_USER);
  await engine.event('OnLine');
  await engine.event('KSPanelReady');
  assert.match(requests[0], /<username>anna<.*>273f8027171134c753cc0c468c1675d8</s);
  assert.equal(rk.clients.get(USER).call.offer.userId, SERVICE_USER_ID);
});
