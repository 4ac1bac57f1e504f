'use strict';

// A stand-in for the SOAP log-on service, on Node's own TLS. It shares no code with the engine.
//
//   const credentials = makeCertificate(folder, makeAuthority(folder, 'cacert'));
//   const service = await startService(credentials, () => ({ body: userLogonReply({ userId: 7, key }) }));
//
// The engine trusts cacert.pem in its working directory.

const { execFileSync } = require('node:child_process');
const { once } = require('node:events');
const fs = require('node:fs');
const https = require('node:https');
const path = require('node:path');

const SOAP_ENVELOPE = 'http://schemas.xmlsoap.org/soap/envelope/';
const NEW_KEY = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];

function openssl(folder, ...args) {
  execFileSync('openssl', args.flat(), { cwd: folder, stdio: 'pipe' });
}

/** Writes a new certificate authority to `<name>.pem` and `<name>.key`, and returns its name. */
function makeAuthority(folder, name) {
  openssl(folder, 'req', '-x509', NEW_KEY, '-subj', `/CN=${name}`, '-keyout', `${name}.key`, '-out', `${name}.pem`);
  return name;
}

/** A server's `key` and `cert`, signed by `authority`. With negative `days` it has expired. */
function makeCertificate(folder, authority, options = {}) {
  const { commonName = 'localhost', altNames = 'DNS:localhost,IP:127.0.0.1', days = 2 } = options;
  const subject = ['-subj', `/CN=${commonName}`, '-addext', `subjectAltName=${altNames}`];
  const issuer = ['-CA', `${authority}.pem`, '-CAkey', `${authority}.key`, '-copy_extensions', 'copy'];
  openssl(folder, 'req', NEW_KEY, subject, '-keyout', 'server.key', '-out', 'server.csr');
  openssl(folder, 'x509', '-req', '-in', 'server.csr', issuer, '-days', `${days}`, '-out', 'server.pem');
  const read = (name) => fs.readFileSync(path.join(folder, name));
  return { key: read('server.key'), cert: read('server.pem') };
}

/** The answer to a user log-on. `key` becomes the initial key of the call. */
function userLogonReply({ status = 'OK', userId, key }) {
  return (
    `<e:Envelope xmlns:e="${SOAP_ENVELOPE}"><e:Body><t:trlpl-authresponse-t xmlns:t="urn:trlpl">` +
    `<userStatus>${status}</userStatus><userId>${userId}</userId><routerInitialKey>${key}</routerInitialKey>` +
    `</t:trlpl-authresponse-t></e:Body></e:Envelope>`
  );
}

const Dime = { VERSION: 8, BEGIN: 4, END: 2, CHUNK: 1, MEDIA_TYPE: 0x10, URI_TYPE: 0x20 };

function dimeRecord(flags, data, { format = 0, options = '', id = '', type = '' } = {}) {
  const fields = [options, id, type, data].map((field) => Buffer.from(field));
  const header = Buffer.from([Dime.VERSION | flags, format, ...Buffer.alloc(10)]);
  fields.slice(0, 3).forEach((field, index) => header.writeUInt16BE(field.length, 2 + 2 * index));
  header.writeUInt32BE(fields[3].length, 8);
  return Buffer.concat([header, ...fields.flatMap((field) => [field, Buffer.alloc(-field.length & 3)])]);
}

/** A DIME message: `envelope`, then `data` in chunks as the attachment "file", with `name` as its option. */
function dimeMessage(envelope, data, { name, declaredLength = name?.length, chunkSize = 70001 }) {
  const options = name ? Buffer.from([0, 0, declaredLength >> 8, declaredLength, ...Buffer.from(name)]) : '';
  const first = { format: Dime.MEDIA_TYPE, options, id: 'file', type: 'application/octet-stream' };
  const records = [dimeRecord(Dime.BEGIN, envelope, { format: Dime.URI_TYPE, id: 'cid:id0', type: SOAP_ENVELOPE })];
  for (let at = 0; at === 0 || at < data.length; at += chunkSize) {
    const flags = at + chunkSize < data.length ? Dime.CHUNK : Dime.END;
    records.push(dimeRecord(flags, data.subarray(at, at + chunkSize), at === 0 ? first : {}));
  }
  return Buffer.concat(records);
}

/**
 * Serves on a free loopback port. `answer` gets each request's `method`, `url`, `headers`, `body` and TLS `servername`,
 * and returns `{ status, type, body }`, or nothing to stay silent.
 */
async function startService(credentials, answer) {
  const server = https.createServer(credentials, async (request, response) => {
    const { method, url, headers, socket } = request;
    const body = Buffer.concat(await request.toArray().catch(() => [])).toString();
    const reply = answer({ method, url, headers, body, servername: socket.servername });
    if (!reply) return;
    response.writeHead(reply.status ?? 200, { 'Content-Type': reply.type ?? 'text/xml; charset=utf-8' });
    response.end(reply.body);
  });
  await once(server.listen(0, '127.0.0.1'), 'listening');
  return {
    port: server.address().port,
    close() {
      server.close();
      server.closeAllConnections();
    },
  };
}

module.exports = { makeAuthority, makeCertificate, userLogonReply, dimeMessage, startService };
