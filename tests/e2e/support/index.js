'use strict';

module.exports = {
  ...require('../../../standin/signals'),
  ...require('../../../standin/wait'),
  ...require('./cleanup'),
  ...require('./engine'),
  ...require('./node_process'),
  ...require('./random'),
  ...require('./roads'),
  ...require('./service'),
  ...require('./sound'),
  ...require('./usage'),
};
