'use strict';

// Runs the stand-in service for a C++ test, which scripts it through the files of one folder:
//
//   node scripted_service.js <folder> <certificate options as JSON>
//
// It writes cacert.pem, stranger.pem (another authority), `port` once it listens, and `request` before each reply. It
// replies with the file `reply`, as reply.json says: `status`, `silent`, or `dime` to attach the file `attachment`,
// less the last `cut` bytes of the message.

const fs = require('node:fs');
const path = require('node:path');
const { makeAuthority, makeCertificate, dimeMessage, startService } = require('./service');

const folder = process.argv[2];
const certificate = JSON.parse(process.argv[3]);
const read = (name) => fs.readFileSync(path.join(folder, name));

function publish(name, text) {
  fs.writeFileSync(path.join(folder, 'pending'), text);
  fs.renameSync(path.join(folder, 'pending'), path.join(folder, name));
}

function answer({ method, url, headers, body, servername }) {
  const lines = Object.entries({ ...headers, servername }).map(([name, value]) => `${name}: ${value}`);
  publish('request', [`${method} ${url}`, ...lines, '', body].join('\n'));

  const { status, silent, dime, cut = 0 } = JSON.parse(read('reply.json'));
  if (silent) return undefined;
  if (!dime) return { status, body: read('reply') };
  const message = dimeMessage(read('reply'), read('attachment'), dime);
  return { type: 'application/dime', body: message.subarray(0, message.length - cut) };
}

makeAuthority(folder, 'cacert');
makeAuthority(folder, 'stranger');
startService(makeCertificate(folder, certificate.authority ?? 'cacert', certificate), answer).then(({ port }) =>
  publish('port', `${port}`),
);
