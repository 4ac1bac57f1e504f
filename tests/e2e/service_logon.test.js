'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { makeAuthority, makeCertificate, startService, userLogonReply } = require('../logon/soap/service');
const { AppMode, LAN, LogonType, USER, atEnd, startRk, startRkPanel, tempFolder, waitUntil } = require('./support');

// Inside Node the engine's TLS runs on Node's own OpenSSL.
test('a user logs on over SOAP, and the call comes up with the key that the service gave', async (t) => {
  const folder = tempFolder(t);
  const requests = [];
  const credentials = makeCertificate(folder, makeAuthority(folder, 'cacert'));
  const answer = ({ body }) => {
    requests.push(body);
    return { body: userLogonReply({ userId: 4711, key: rk.issueToken(USER) }) };
  };
  let service, rk;
  // The engine calls the UDP port with the number of the TCP port that it logged on to, and that one may be taken.
  await waitUntil('a free pair of ports', async () => {
    service?.close();
    service = await startService(credentials, answer);
    return (rk = await startRk(t, { encrypted: false, port: service.port }).catch(() => undefined));
  });
  atEnd(t, () => service.close());

  const engine = await startRkPanel(t, rk, { mode: AppMode.BOTH, folder });
  await engine.api.logon(rk.address, USER, 'secret', service.port, LAN, LogonType.SERVICE_USER);
  await engine.event('OnLine');
  await engine.event('KSPanelReady');
  assert.match(requests[0], /<username>anna<.*>273f8027171134c753cc0c468c1675d8</s);
  assert.equal(rk.clients.get(USER).call.offer.userId, 4711);
});
