'use strict';

const { waitUntil } = require('../../../standin/wait');
const { makeAuthority, makeCertificate, startService, userLogonReply } = require('../../logon/soap/service');
const { atEnd } = require('./cleanup');
const { USER, startRk } = require('./roads');

const SERVICE_USER_ID = 4711;

/**
 * A SOAP log-on service that lets everyone in, and behind it an RK interface that takes the call; both have the port
 * `rk.port`. An engine trusts the service if it runs in `folder`. `requests` collects the bodies.
 */
async function startServiceAndRk(t, folder) {
  const requests = [];
  const credentials = makeCertificate(folder, makeAuthority(folder, 'cacert'));
  const answer = ({ body }) => {
    requests.push(body);
    return { body: userLogonReply({ userId: SERVICE_USER_ID, key: rk.issueToken(USER) }) };
  };
  let service, rk;
  // The engine calls the UDP port with the number of the TCP port that it logged on to, and that one may be taken.
  await waitUntil('a free pair of ports', async () => {
    service?.close();
    service = await startService(credentials, answer);
    return (rk = await startRk(t, { encrypted: false, port: service.port }).catch(() => undefined));
  });
  atEnd(t, () => service.close());
  return { rk, requests };
}

module.exports = { SERVICE_USER_ID, startServiceAndRk };
