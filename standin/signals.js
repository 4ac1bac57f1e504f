'use strict';

// Test signals, and how to recognise them. Sound is a Buffer of 16-bit little-endian mono samples.

const { execFileSync } = require('node:child_process');

/** The tools get no sanitizer that this process may have been given. */
const run = (command, args, input) =>
  execFileSync(command, args, { input, maxBuffer: Infinity, stdio: 'pipe', env: { ...process.env, LD_PRELOAD: '' } });

/** Runs ffmpeg as a filter. `from` and `to` are its options for the input and for the output. */
const ffmpeg = (input, from, to) => run('ffmpeg', ['-v', 'error', ...from, '-i', '-', ...to, '-'], input);

const rawPcm = (rate) => ['-f', 's16le', '-ac', '1', '-ar', `${rate}`];

function tone(hertz, rate, { seconds = 1, amplitude = 8000 } = {}) {
  const pcm = Buffer.alloc(2 * Math.round(seconds * rate));
  for (let n = 0; n < pcm.length / 2; n++) {
    pcm.writeInt16LE(Math.round(amplitude * Math.sin((2 * Math.PI * hertz * n) / rate)), 2 * n);
  }
  return pcm;
}

/** A short tone and a pause. Repeated, it passes a silence detector, which takes a steady tone for noise. */
function beep(hertz, rate, { amplitude } = {}) {
  return Buffer.concat([tone(hertz, rate, { seconds: 0.3, amplitude }), tone(0, rate, { seconds: 0.2 })]);
}

function speech(text, rate) {
  return ffmpeg(run('espeak-ng', ['--stdout', text]), ['-f', 'wav'], rawPcm(rate));
}

/**
 * The amplitude of `hertz` in each 20 ms of `pcm`; 0 where something else is louder. Short stretches are judged so that
 * a busy machine's drop-outs spoil only some.
 */
function toneLevels(pcm, hertz, rate) {
  const length = rate / 50;
  const levels = [];
  for (let start = 0; 2 * (start + length) <= pcm.length; start += length) {
    let [real, imaginary, energy] = [0, 0, 0];
    for (let n = 0; n < length; n++) {
      const sample = pcm.readInt16LE(2 * (start + n));
      real += sample * Math.cos((2 * Math.PI * hertz * n) / rate);
      imaginary += sample * Math.sin((2 * Math.PI * hertz * n) / rate);
      energy += sample * sample;
    }
    const amplitude = (2 * Math.hypot(real, imaginary)) / length;
    levels.push((amplitude * amplitude * length) / 2 > 0.7 * energy ? amplitude : 0);
  }
  return levels;
}

const encodeG722 = (pcm) => ffmpeg(pcm, rawPcm(16000), ['-f', 'g722']);
const decodeG722 = (bytes) => ffmpeg(bytes, ['-f', 'g722'], rawPcm(16000));

module.exports = { tone, beep, speech, toneLevels, encodeG722, decodeG722 };
