'use strict';

// The engine starts once per process, so each test gives it a Node process of its own. That process loads the build
// that NICLIENT_PRESET names, with the build's sanitizer.

const assert = require('node:assert/strict');
const { execFileSync, spawn } = require('node:child_process');
const { randomInt } = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { waitUntil } = require('../../../standin/wait');
const { atEnd, tempFolder } = require('./cleanup');

const ROOT = path.resolve(__dirname, '../../..');
const PRESET = process.env.NICLIENT_PRESET || 'release';
const SANITIZER_REPORT = /(ERROR|WARNING|FATAL): \w+Sanitizer|runtime error:/;

function sanitizerEnv() {
  const locate = (library) => execFileSync('g++', [`-print-file-name=${library}`], { encoding: 'utf8' }).trim();
  switch (PRESET) {
    case 'asan':
      return { LD_PRELOAD: ['libasan.so', 'libstdc++.so'].map(locate).join(' '), UBSAN_OPTIONS: 'print_stacktrace=1' };
    case 'tsan':
      return {
        LD_PRELOAD: locate('libtsan.so'),
        TSAN_OPTIONS: `halt_on_error=1 second_deadlock_stack=1 suppressions='${path.join(__dirname, 'tsan.supp')}'`,
      };
    default:
      return {};
  }
}

/** Leaves the settings of an earlier run as they are. The engine moves on to the next port if its own is taken. */
function writeSettings(folder, settings) {
  const file = path.join(folder, 'iclient.ini');
  if (fs.existsSync(file)) return;
  const sections = { ...settings, Connection: { ivpBaseListenPort: randomInt(10000, 30000), ...settings.Connection } };
  const lines = Object.entries(sections).flatMap(([section, values]) => [
    `[${section}]`,
    ...Object.entries(values).map(([key, value]) => `${key}=${value}`),
  ]);
  fs.writeFileSync(file, `${lines.join('\n')}\n`);
}

/** A Node process that ends with test `t` at the latest. A sanitizer's report or a crash fails the test. */
class NodeProcess {
  stdout = '';
  stderr = '';
  /** `{ code, signal }` once it has ended. */
  ending;
  #killed = false;

  /**
   * @param args Node's arguments.
   * @param options.folder The working directory, where the settings and the log go; a new one by default.
   * @param options.settings What iclient.ini starts with, as `{ section: { key: value } }`.
   * @param options.sound The SoundServer to use; by default there is none.
   * @param options.env More environment variables.
   * @param options.launcher A command, with its arguments, through which Node is run.
   */
  constructor(t, args, { folder = tempFolder(t), settings = {}, sound, env, launcher = [] } = {}) {
    this.folder = folder;
    writeSettings(folder, settings);
    const isolated = { HOME: folder, XDG_RUNTIME_DIR: folder, PULSE_SERVER: `unix:${folder}/no-sound-server` };
    const [command, ...commandArgs] = [...launcher, process.execPath, ...args];
    this.child = spawn(command, commandArgs, {
      cwd: folder,
      env: { PATH: process.env.PATH, NICLIENT_PRESET: PRESET, ...isolated, ...sanitizerEnv(), ...sound?.env, ...env },
      stdio: ['ignore', 'pipe', 'pipe', 'ipc'],
      serialization: 'advanced',
    });
    for (const stream of ['stdout', 'stderr']) {
      this.child[stream].setEncoding('utf8').on('data', (text) => (this[stream] += text));
    }
    this.child.on('close', (code, signal) => (this.ending = { code, signal }));
    atEnd(t, () => this.finish());
  }

  /** The engine's log file so far. */
  get log() {
    const file = path.join(this.folder, 'iclient.log');
    return fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '';
  }

  /** Standard error without the lines of the engine's log. */
  get complaints() {
    return this.stderr.replace(/^\d{4}\/.* MODULE:.*\n/gm, '');
  }

  /** Waits for the process to end by itself, and resolves with its exit code. */
  async exited() {
    await waitUntil(
      () => `Node to exit\n${this.complaints}`,
      () => this.ending,
    );
    assert.ok(!SANITIZER_REPORT.test(this.stderr), `A sanitizer reported:\n${this.complaints}`);
    assert.ok(this.#killed || !this.ending.signal, `Node died of ${this.ending.signal}\n${this.complaints}`);
    return this.ending.code;
  }

  /** Ends the process as `kill -9` does. */
  kill() {
    this.#killed ||= this.child.kill('SIGKILL');
    return this.exited();
  }

  /** What the end of the test does. */
  finish() {
    return this.kill();
  }
}

/**
 * Runs the function `script` in a Node process of its own, as `script(niclient, argument)`: it sees no variable of the
 * test, but may `require`. Resolves with the NodeProcess once that has ended by itself with `options.exitCode`.
 */
async function runScript(t, script, { argument, exitCode = 0, ...options } = {}) {
  const source = `(${script})(require(${JSON.stringify(ROOT)}), ${JSON.stringify(argument)})`;
  const node = new NodeProcess(t, ['-e', source], options);
  assert.equal(await node.exited(), exitCode, `Node ended with ${node.ending.code}\n${node.complaints}`);
  return node;
}

module.exports = { ROOT, PRESET, NodeProcess, runScript };
