'use strict';

// NICLIENT_PRESET picks another of the builds in CMakePresets.json, such as one with a sanitizer.
const preset = process.env.NICLIENT_PRESET || 'release';

module.exports = require(`./build/${preset}/niclient.node`);
