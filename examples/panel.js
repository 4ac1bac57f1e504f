'use strict';

// A key panel in the terminal.
//
//   npm start                                           against the stand-in matrix, talking on its loopback key
//   NICLIENT_PASSWORD=... npm start -- SERVER PORT USER   against a real matrix, only listening

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { setTimeout: sleep } = require('node:timers/promises');
const niclient = require('..');
const { Matrix } = require('../standin');
const { speech } = require('../standin/signals');
const { SoundServer } = require('../standin/sound_server');
const { waitUntil } = require('../standin/wait');

const MATRIX_MODE = 0;
const [RELEASE, PRESS] = [0, 1];
const TALK_BUTTON = 0;
const LOOPBACK_KEY = Matrix.globalKey(0);
const METER_LINES = 12;
const AUDIBLE = 100;

/** What to undo at the end, last first. */
const undo = [];

async function startStandIn() {
  const keys = [{ label: 'Loopback', loopback: true }, { label: 'Director' }, { label: 'Camera 1' }];
  const matrix = await new Matrix({ users: { operator: 'secret' }, keys }).start();
  undo.push(() => matrix.stop());
  return { server: matrix.address, port: matrix.port, user: 'operator', password: 'secret' };
}

function readAccount([server, port, user]) {
  const password = process.env.NICLIENT_PASSWORD;
  if (!Number(port) || !user || password === undefined) {
    throw new Error('usage: NICLIENT_PASSWORD=... npm start -- SERVER PORT USER');
  }
  return { server, port: Number(port), user, password };
}

/** The engine chooses its sound system when it starts, and starts only once, so another process has to ask it. */
function hasSoundDevices() {
  const ask = (engine) => {
    engine.start(
      () => {},
      () => {},
    );
    console.log(engine.getAudioDevices());
    engine.stop();
  };
  const source = `(${ask})(require(${JSON.stringify(require.resolve('..'))}))`;
  const { capture, playback } = JSON.parse(execFileSync(process.execPath, ['-e', source], { stdio: 'pipe' }));
  return capture.length > 1 && playback.length > 1; // Each list begins with "Default".
}

async function startTestSignal() {
  const sound = new SoundServer();
  undo.push(() => sound.close());
  await sound.start();
  Object.assign(process.env, sound.env);
  sound.speak(speech('One, two, three. This is a test of the intercom.', SoundServer.RATE));
}

/** Resolves with the key labels, by global key, once the panel is ready. */
async function logOn({ server, port, user, password }) {
  const labels = new Map();
  let ready = false;
  let failure;
  const onEvent = (type, text) => {
    const event = JSON.parse(text);
    if (event.event === 'MdxText') labels.set(event.gKey, event.text.trim());
    if (event.event === 'KSPanelReady') ready = true;
    if (event.event === 'MdxAuthenticationFailed') failure = `the log-on failed, with reason ${event.error}`;
    if (event.event === 'DataReady' && !event.isReady) failure = 'the call failed: is the password right?';
  };
  const stopped = new Promise((resolve) => niclient.start(onEvent, resolve));
  undo.push(() => {
    niclient.stop();
    return stopped;
  });

  niclient.setAppMode(MATRIX_MODE);
  // Labels come only for the keys that the host has made. Each of four regions has a key at every fourth button.
  for (let region = 1; region <= 4; region++) {
    for (let button = 0; button < 64; button += 4) niclient.createKey(0, (region << 16) + button);
  }

  console.log(`Logging on to ${server}:${port} as ${user}`);
  niclient.logon(server, user, password, port);
  undo.push(() => niclient.logoff());
  await waitUntil('the matrix', () => ready || failure);
  if (failure) throw new Error(failure);
  return labels;
}

async function showLevels() {
  const meter = (energy) => '#'.repeat(Math.min(20, Math.round(5 * Math.log10(1 + energy)))).padEnd(20, '.');
  for (let line = 0; line < METER_LINES; line++) {
    await sleep(250);
    const [microphone, loudspeaker] = [niclient.getAudioCaptureEnergy(), niclient.getAudioPlaybackEnergy()];
    console.log(`  microphone ${meter(microphone)}  loudspeaker ${meter(loudspeaker)}`);
  }
}

async function talk(label, expectSound) {
  console.log(`Talking on "${label}"`);
  niclient.updateKey(LOOPBACK_KEY, TALK_BUTTON, PRESS);
  if (expectSound) await waitUntil('the test signal to come back', () => niclient.getAudioPlaybackEnergy() > AUDIBLE);
  await showLevels();
  niclient.updateKey(LOOPBACK_KEY, TALK_BUTTON, RELEASE);
}

async function run(account) {
  const testSignal = !hasSoundDevices();
  if (testSignal) {
    console.log('This machine has no sound devices: starting a private sound server with a test signal');
    await startTestSignal();
  }
  const labels = await logOn(account ?? (await startStandIn()));
  for (const [key, label] of labels) if (label) console.log(`  key 0x${key.toString(16)}  ${label}`);
  await (account ? showLevels() : talk(labels.get(LOOPBACK_KEY), testSignal));
}

async function main(args) {
  const account = args.length > 0 ? readAccount(args) : undefined;
  // The engine keeps its settings and its log in the working directory.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'niclient-panel-'));
  process.chdir(folder);
  fs.writeFileSync('iclient.ini', '[Settings]\ntraceLevel=1\n'); // Errors only: the log goes to the terminal too.
  try {
    await run(account);
  } catch (error) {
    throw new Error(`${error.message}\nThe engine's settings and log are in ${folder}`);
  } finally {
    for (const step of undo.reverse()) await step();
  }
  process.once('exit', () => fs.rmSync(folder, { recursive: true }));
  console.log('Logged off');
}

main(process.argv.slice(2)).catch((error) => {
  console.error(`Failed: ${error.message}`);
  process.exitCode = 1;
});
