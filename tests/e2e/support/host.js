'use strict';

// The process that hosts the engine for an Engine (engine.js): it makes the calls that the test sends, and reports
// results and callbacks. Once the test has told it to leave, only the engine can keep it alive.

const niclient = require('../../..');

const report = (message) => process.connected && process.send(message, () => {});

function call({ id, name, args, callbacks }) {
  const forwarders = callbacks.map(
    (callback) =>
      (...values) =>
        report({ callback, values }),
  );
  try {
    report({ id, result: niclient[name](...forwarders, ...args) });
  } catch (error) {
    report({ id, error });
  }
}

const orders = { leave: () => process.channel.unref(), exit: () => process.exit(0) };
process.on('message', (message) => (typeof message === 'string' ? orders[message]() : call(message)));
process.on('disconnect', () => process.exit(1)); // The test has died.
