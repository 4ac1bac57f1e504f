#!/usr/bin/env bash
# Runs clang-tidy over the C++ sources.
# usage: lint.sh [file or folder...]    (default: src and tests)
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -gt 0 ] || set -- src tests

# clang-tidy needs the compile commands and the generated headers.
scripts/build.sh release

# One file for each run: the analyser misreads va_list in every file but the first.
git ls-files -z --cached --others --exclude-standard -- "$@" | grep -z '\.cpp$' |
  xargs -0 -n 1 -P "$(nproc)" clang-tidy -p build/release --quiet --extra-arg=-Wno-unknown-warning-option \
    2> >(grep -v 'warnings\? generated' >&2)
