#!/usr/bin/env bash
# Measures the engine, and prints each figure beside its floor and its goal. A missed goal is not a failure.
# usage: bench.sh [native|cost|latency...]    (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh bench/packages.txt
cmake --preset release --log-level=WARNING -DNICLIENT_BENCH=ON >/dev/null
scripts/build.sh release niclient native_bench bare_client
NICLIENT_PRESET=release node bench/run.js "$@"
