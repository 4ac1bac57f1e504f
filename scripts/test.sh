#!/usr/bin/env bash
# Builds and runs every test.
# usage: test.sh [preset...]    (default: release, asan and tsan)
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -gt 0 ] || set -- release asan tsan

for preset in "$@"; do
  scripts/build.sh "$preset"
  ctest --preset "$preset" --parallel "$(nproc)" --progress
  NICLIENT_PRESET=$preset node --test --test-reporter=spec tests/e2e/*.test.js
done
