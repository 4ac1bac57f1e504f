'use strict';

const { execFile, spawn } = require('node:child_process');
const { once } = require('node:events');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Readable } = require('node:stream');
const { promisify } = require('node:util');
const { waitUntil } = require('./wait');

const RATE = 48000;
const RAW_STREAM = ['--raw', '--format=s16le', `--rate=${RATE}`, '--channels=1', '--latency-msec=60'];

const nullSink = (name) =>
  `module-null-sink sink_name=${name} sink_properties=device.description=${name} rate=${RATE} channels=1 norewinds=1`;

/** No server, player or recorder outlives this process. */
const running = new Set();
process.on('exit', () => running.forEach((child) => child.kill('SIGKILL')));

/**
 * A private PulseAudio server that needs no hardware. Its default devices are the loudspeaker "speaker" and the
 * microphone "mic". A process uses it when it has `env` in its environment. Sound is 16-bit mono at `RATE`.
 */
class SoundServer {
  static RATE = RATE;

  #folder = fs.mkdtempSync(path.join(os.tmpdir(), 'niclient-sound-'));
  #socket = path.join(this.#folder, 'socket');
  #children = new Set();

  env = { PULSE_SERVER: `unix:${this.#socket}`, PULSE_COOKIE: path.join(this.#folder, 'cookie') };

  /** Resolves with the server once it serves. It may be started again after `kill`. */
  async start() {
    const modules = [
      nullSink('speaker'),
      nullSink('micfeed'),
      'module-remap-source master=micfeed.monitor source_name=mic source_properties=device.description=mic',
      `module-native-protocol-unix socket=${this.#socket} auth-anonymous=1`,
    ];
    const options = ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no', '--disable-shm'];
    const server = this.#spawn('pulseaudio', [...options, ...modules.map((module) => `--load=${module}`)]);
    await once(server, 'spawn');
    await waitUntil('the sound server', () => {
      if (!this.#children.has(server)) throw new Error('The sound server did not start');
      return this.control('set-default-source', 'mic').then(
        () => true,
        () => false,
      );
    });
    await this.control('set-default-sink', 'speaker');
    return this;
  }

  /** Runs pactl, and resolves with what it printed. */
  async control(...args) {
    return (await promisify(execFile)('pactl', args, { env: this.#childEnv })).stdout;
  }

  /** Plays `pcm` into the microphone over and over. Returns the function that ends it. */
  speak(pcm) {
    const player = this.#spawn('pacat', [...RAW_STREAM, '--device=micfeed'], ['pipe', 'ignore', 'ignore']);
    player.stdin.on('error', () => {}); // The pipe breaks when the player ends.
    new Readable({
      read() {
        this.push(pcm);
      },
    }).pipe(player.stdin);
    return () => player.kill('SIGKILL');
  }

  /** Hands what the loudspeaker, or `device`, gives to `onSound`, as Buffers. Returns the function that ends it. */
  listen(onSound, device = 'speaker.monitor') {
    const recorder = this.#spawn('parec', [...RAW_STREAM, `--device=${device}`], ['ignore', 'pipe', 'ignore']);
    recorder.stdout.on('data', onSound);
    return () => recorder.kill('SIGKILL');
  }

  /** Ends the server without warning, with its players and recorders. */
  async kill() {
    await Promise.all([...this.#children].map((child) => child.kill('SIGKILL') && once(child, 'exit')));
    fs.rmSync(this.#socket, { force: true });
  }

  async close() {
    await this.kill();
    fs.rmSync(this.#folder, { recursive: true, force: true });
  }

  get #childEnv() {
    return { PATH: process.env.PATH, HOME: this.#folder, XDG_RUNTIME_DIR: this.#folder, ...this.env };
  }

  #spawn(command, args, stdio = 'ignore') {
    const child = spawn(command, args, { env: this.#childEnv, stdio });
    const forget = () => [this.#children, running].forEach((children) => children.delete(child));
    this.#children.add(child);
    running.add(child);
    return child.on('exit', forget).on('error', forget);
  }
}

module.exports = { SoundServer };
