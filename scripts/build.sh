#!/usr/bin/env bash
# Sets the machine up and builds.
# usage: build.sh [preset [target...]]    (default: all of the release preset)
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-release}
targets=("${@:2}")

scripts/setup.sh
[ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" --log-level=WARNING
cmake --build --preset "$preset" --target "${targets[@]:-all}"
