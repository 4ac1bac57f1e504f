'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const pending = new WeakMap();

/** Runs `undo` when test `t` ends. Unlike with `t.after`, the last goes first, and all run even if one fails. */
function atEnd(t, undo) {
  if (!pending.has(t)) {
    pending.set(t, []);
    t.after(async () => {
      const errors = [];
      for (const step of pending.get(t).reverse()) {
        try {
          await step();
        } catch (error) {
          errors.push(error);
        }
      }
      if (errors.length === 0) return;
      // A test that has already failed would hide this.
      t.diagnostic(errors[0].message);
      throw errors[0];
    });
  }
  pending.get(t).push(undo);
}

/** A folder that lasts as long as test `t`, or for good with NICLIENT_KEEP set: the engine's log is in it. */
function tempFolder(t) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'niclient-test-'));
  if (process.env.NICLIENT_KEEP) t.diagnostic(`kept ${folder}`);
  else atEnd(t, () => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
}

module.exports = { atEnd, tempFolder };
