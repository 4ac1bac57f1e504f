'use strict';

// Stand-ins for the servers that the engine talks to, for the example and the end-to-end tests. They serve on loopback
// only, and share no code with the engine, so that a misread field cannot cancel itself out.

module.exports = { ...require('./matrix/matrix'), ...require('./rk/interface') };
