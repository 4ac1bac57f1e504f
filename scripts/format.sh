#!/usr/bin/env bash
# Formats the C++ and JavaScript sources, or with --check only says which are not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

clang_format=(-i)
prettier=(--write --log-level warn)
if [ "${1:-}" = --check ]; then
  clang_format=(--dry-run --Werror)
  prettier=(--check)
fi

sources() { git ls-files -z --cached --others --exclude-standard -- "$@"; }
sources '*.h' '*.cpp' | xargs -0 -r -n 40 -P "$(nproc)" clang-format "${clang_format[@]}"
sources '*.js' '*.ts' | xargs -0 -r node_modules/.bin/prettier "${prettier[@]}"
