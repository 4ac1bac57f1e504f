'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { once } = require('node:events');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');
const { Engine, ROADS, atEnd, logOn, startSound, talkAndHear, tempFolder } = require('./support');

const [, RK] = ROADS;
const settingsFile = (folder) => path.join(folder, 'iclient.ini');
const readSettings = (folder) => fs.readFileSync(settingsFile(folder), 'utf8');

/** Naming a settings file has the present one written at once. */
const save = (engine) => engine.api.setConfigPath(settingsFile(engine.folder));

/** Root may write anywhere, unless it gives that right up. */
const BOUND_BY_PERMISSIONS =
  process.getuid() === 0 ? ['setpriv', '--bounding-set=-dac_override', '--inh-caps=-dac_override'] : [];

describe('storage faults', { concurrency: true }, () => {
  test('kill -9 during a write of the settings leaves the old file or the new one', async (t) => {
    const folder = tempFolder(t);
    // Long enough for the signal to arrive before the write is over.
    const ballast = 'x'.repeat(8 << 20);
    let stored = 'none';
    for (const version of ['first', 'second', 'third']) {
      const settings = { Ballast: { ballast }, Test: { version: stored } };
      const engine = await new Engine(t, { folder, settings }).start();
      await engine.api.setConfigValue('Test', 'version', version);

      const watcher = fs.watch(folder, (_, name) => name.startsWith('iclient.ini') && engine.kill());
      atEnd(t, () => watcher.close());
      await Promise.all([once(engine.child, 'exit'), save(engine).catch(() => {})]);
      watcher.close();

      const text = readSettings(folder);
      const found = text.match(/^version=(\w+)$/m)?.[1];
      assert.ok(text.includes(`${ballast}\n`) && [stored, version].includes(found), `${text.length} bytes, ${found}`);
      stored = found;
    }

    const engine = await new Engine(t, { folder }).start();
    await engine.api.setConfigValue('Test', 'version', 'last');
    await engine.stop();
    assert.deepEqual(readSettings(folder).match(/^version=.*/gm), ['version=last']);
  });

  test('a read-only folder stops nothing', async (t) => {
    const [sound, folder] = [await startSound(t), tempFolder(t)];
    fs.writeFileSync(settingsFile(folder), '', { mode: 0o444 });
    fs.chmodSync(folder, 0o555);
    atEnd(t, () => fs.chmodSync(folder, 0o700));

    const { engine, server } = await RK.start(t, { sound, folder, launcher: BOUND_BY_PERMISSIONS });
    await logOn(engine, server);
    await talkAndHear(RK, engine, sound, 600);
    await engine.stop();
    assert.deepEqual([fs.readdirSync(folder), readSettings(folder)], [['iclient.ini'], '']);
  });

  test('a full disk stops nothing and spoils no file, and writing resumes when there is room', async (t) => {
    const sound = await startSound(t);
    const { engine, server } = await RK.start(t, { sound });
    const limitFiles = (bytes) => execFileSync('prlimit', [`--pid=${engine.child.pid}`, `--fsize=${bytes}:`]);
    await engine.api.setConfigValue('Test', 'disk', 'roomy');
    await save(engine);

    limitFiles(16);
    await logOn(engine, server);
    await engine.api.setConfigValue('Test', 'disk', 'full');
    await engine.until('a write to fail', () => engine.stderr.includes('Cannot write config file'));
    await talkAndHear(RK, engine, sound, 600);
    assert.match(readSettings(engine.folder), /^disk=roomy$/m);

    const logged = engine.log.length;
    limitFiles('unlimited');
    await engine.stop();
    assert.match(readSettings(engine.folder), /^disk=full$/m);
    assert.ok(engine.log.length > logged);
  });
});
