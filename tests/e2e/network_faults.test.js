'use strict';

const assert = require('node:assert/strict');
const dgram = require('node:dgram');
const { describe, test } = require('node:test');
const { Matrix, RkInterface } = require('../../standin');
const frames = require('../../standin/ivp/frames');
const { CONFERENCES, PRESET, ROADS, ROLE, STEADY_NODE, USER, atEnd, collect, keyset, logOn } = require('./support');
const { seededRandom, startSound, talkAndHear, usageOf } = require('./support');

const { Status } = RkInterface;
const [MATRIX, RK] = ROADS;

const sequence = (length, make) => Array.from({ length }, (_, index) => make(index));
const eventsOf = (engine, name) => engine.events.filter(({ event }) => event === name);
const assertNeverDropped = (engine) =>
  assert.deepEqual(
    eventsOf(engine, 'DataReady').filter(({ isReady }) => !isReady),
    [],
  );

/** Loses a fifth of the datagrams, repeats a tenth of the rest, and lets a fifth be overtaken. */
function badNetwork(random) {
  return (deliver) => {
    if (random.percent(20)) return;
    for (let copies = random.percent(10) ? 2 : 1; copies > 0; copies--) {
      if (random.percent(20)) setTimeout(deliver, 5 + random.below(40));
      else deliver();
    }
  };
}

/** Makers of datagrams that someone without the key can send, who has watched `call` and knows its numbers. */
function forgeries(call, random, { clear }) {
  const { Kind } = frames;
  const wrongKey = () => (clear && random.percent(50) ? undefined : random.bytes(16).toString('hex'));
  const full = (fields) =>
    frames.sealFullFrame(wrongKey(), {
      source: call.number,
      destination: call.request.source,
      timestamp: random.below(2 ** 32),
      oseq: random.below(256),
      iseq: random.below(256),
      ...fields,
    });
  const media = (source) =>
    frames.sealMediaFrame(wrongKey(), call.matrix, {
      source,
      sequence: random.below(256),
      counter: random.below(2 ** 16),
      userId: random.below(2 ** 32),
      energy: random.below(2 ** 16),
      payload: random.bytes(call.offer.packetBytes),
    });
  return [
    () => random.bytes(random.below(random.pick([4, 20, 1500]))),
    () => full({ kind: Kind.HANGUP }),
    () => full({ kind: random.pick(Object.values(Kind)), body: random.bytes(random.below(100)) }),
    () => full({ kind: Kind.NEW, source: random.below(2 ** 15), destination: 0, oseq: 0, body: call.request.body }),
    () => media(call.number),
    () => media(random.below(2 ** 15)),
  ];
}

describe('network faults', { concurrency: true }, () => {
  test('on a bad network labels, indications and key presses arrive once and in order, and so does sound', async (t) => {
    const sound = await startSound(t);
    const { engine, server } = await MATRIX.start(t, { sound });
    server.network = badNetwork(seededRandom(t));
    const panel = await logOn(engine, server);
    const presses = collect(panel, 'key');
    const earlierLabels = eventsOf(engine, 'MdxText').length;

    const VOLUME = 8;
    const labels = sequence(20, (index) => `Label ${index}`);
    const volumes = sequence(20, (index) => index + 1);
    // The second buttons of the two keys, in a pattern that no shift maps onto itself.
    const keys = sequence(10, (index) => Number(Number.isInteger(Math.sqrt(index))));
    const button = (key) => Matrix.globalKey(key) & 0xffff;
    labels.forEach((label, index) => {
      panel.setLabel(0, label);
      panel.indicate(0, VOLUME, volumes[index]);
    });
    for (const key of keys) await engine.api.updateKey(Matrix.globalKey(key), 1, 2);
    await engine.event('MdxIndicator', { ind: VOLUME, value: volumes.at(-1) });
    await talkAndHear(MATRIX, engine, sound, 600);

    assert.deepEqual(
      eventsOf(engine, 'MdxText')
        .slice(earlierLabels)
        .map(({ text }) => text),
      labels,
    );
    assert.deepEqual(
      eventsOf(engine, 'MdxIndicator').flatMap(({ ind, value }) => (ind === VOLUME ? [value] : [])),
      volumes,
    );
    assert.deepEqual(
      presses.map(({ key, pressed }) => [key, pressed]),
      [...keys.flatMap((key) => [true, false].map((pressed) => [button(key) + 1, pressed])), [button(1), true]],
    );
    assertNeverDropped(engine);
  });

  test('on a bad network conference changes arrive once and in order, and so does sound', async (t) => {
    const sound = await startSound(t);
    const { engine, server } = await RK.start(t, { sound });
    server.network = badNetwork(seededRandom(t));
    await logOn(engine, server);

    const { id } = CONFERENCES[2];
    const statuses = sequence(20, (index) => 1 + (index % 3));
    const confirmed = () => eventsOf(engine, 'ConfStatusUpdate').flatMap(({ cid, perm }) => (cid === id ? [perm] : []));
    for (const status of statuses) await engine.api.updateConference(id, status);
    await engine.until('the confirmations', () => confirmed().length >= statuses.length);
    await talkAndHear(RK, engine, sound, 600);
    assert.deepEqual(confirmed(), statuses);
    assertNeverDropped(engine);
  });

  for (const road of ROADS) {
    test(`a panel finds its ${road.name} again after a power cut`, async (t) => {
      const sound = await startSound(t);
      const settings = { Connection: { networkTimeout: 4, autoReconnectInterval: 200 } };
      const { engine, server } = await road.start(t, { sound, settings });
      await logOn(engine, server);
      await talkAndHear(road, engine, sound, 600);
      await road.talk(engine, 0);

      await server.stop();
      await engine.event('DataReady', { isReady: false });
      if (road === MATRIX) await engine.event('MdxAuthenticationFailed', { retry: 1 });
      engine.skipEvents();
      await server.start();
      await engine.event('KSPanelReady');

      if (road === RK) {
        const restored = ({ roleId, statuses } = {}) =>
          roleId === ROLE && CONFERENCES.slice(0, 2).every(({ id }) => statuses.get(id) === Status.LISTEN);
        await engine.until('the role and its conferences', () => restored(server.clients.get(USER)));
        await engine.until('the key to be on-line', () => engine.api.isKeyOnline(keyset(1)));
      }
      await talkAndHear(road, engine, sound, 900);
    });

    test(`a call to the ${road.name} outlasts a flood of stray and forged datagrams`, async (t) => {
      const sound = await startSound(t);
      const { engine, server } = await road.start(t, { sound, env: STEADY_NODE });
      const { call } = await logOn(engine, server);
      await talkAndHear(road, engine, sound, 600);

      const random = seededRandom(t);
      const stranger = dgram.createSocket('udp4');
      atEnd(t, () => stranger.close());
      const fromStranger = forgeries(call, random, { clear: true });
      // The protocol lets a call's own peer send in clear, so under its address only the wrong key can be told.
      const spoofed = forgeries(call, random, { clear: false });
      const sendOne = () =>
        random.percent(75)
          ? stranger.send(random.pick(fromStranger)(), call.peer.port, call.peer.address)
          : call.transmit(random.pick(spoofed)());
      let sent = 0;
      const flood = setInterval(() => {
        for (const end = sent + 40; sent < end; sent++) sendOne();
      }, 4);
      atEnd(t, () => clearInterval(flood));

      await engine.until('the first of the flood', () => sent >= 5000);
      const before = usageOf(engine);
      await talkAndHear(road, engine, sound, 900);
      await engine.until('the rest of the flood', () => sent >= 35000);
      const after = usageOf(engine);
      clearInterval(flood);

      await talkAndHear(road, engine, sound, 700);
      assert.ok(!call.ended);
      assertNeverDropped(engine);
      // A sanitizer holds on to freed memory.
      if (!PRESET.endsWith('san'))
        assert.ok(
          after.residentKiB - before.residentKiB < 4096,
          `${before.residentKiB} KiB grew to ${after.residentKiB}`,
        );
    });
  }
});
