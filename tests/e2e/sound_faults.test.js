'use strict';

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');
const { ROADS, logOn, startSound, talkAndHear } = require('./support');

const BOTH_DIRECTIONS = 2;

async function restartStreaming({ api }) {
  await api.stopAudioStreaming(BOTH_DIRECTIONS);
  await api.startAudioStreaming(BOTH_DIRECTIONS);
}

describe('sound faults', { concurrency: true }, () => {
  for (const road of ROADS) {
    test(`the death of the sound server is reported, and streaming starts again once it is back: ${road.name}`, async (t) => {
      const sound = await startSound(t);
      const { engine, server } = await road.start(t, { sound });
      const { call } = await logOn(engine, server);
      await talkAndHear(road, engine, sound, 600);

      await sound.kill();
      await engine.event('AudioHandlerError');
      await restartStreaming(engine); // Too early: it fails, and must spoil nothing.

      await sound.start();
      await restartStreaming(engine);
      await talkAndHear(road, engine, sound, 900);
      assert.ok(!call.ended);
    });
  }

  test('when the chosen devices are unplugged the host can pick others', async (t) => {
    const [road] = ROADS;
    const sound = await startSound(t);
    const headset = [
      'module-null-sink',
      'sink_name=headset',
      'sink_properties=device.description=headset',
      'norewinds=1',
    ];
    const plug = (await sound.control('load-module', ...headset)).trim();
    const { engine, server } = await road.start(t, { sound });
    const choose = async (capture, playback) => {
      assert.equal(await engine.api.setAudioCaptureDeviceByName(capture), 0);
      assert.equal(await engine.api.setAudioPlaybackDeviceByName(playback), 0);
    };
    await choose('Monitor of headset', 'headset');
    const { call } = await logOn(engine, server);
    await engine.until('the headset to be in use', async () =>
      /^\d+\theadset\t.*RUNNING$/m.test(await sound.control('list', 'short', 'sinks')),
    );

    await sound.control('unload-module', plug);
    await restartStreaming(engine); // Still on the devices that have gone.
    assert.doesNotMatch(await engine.api.getAudioDevices(), /headset/);
    assert.equal(await engine.api.setAudioPlaybackDeviceByName('headset'), -1);

    await choose('mic', 'speaker');
    await restartStreaming(engine);
    await talkAndHear(road, engine, sound, 600);
    assert.ok(!call.ended);
  });
});
