#!/usr/bin/env bash
# Fuzzes under ASan and UBSan, one target after the other.
# usage: fuzz.sh [seconds [target...]]    (default: a minute for each folder of tests/fuzz/corpus)
#
# Each target's corpus grows in build/fuzz/corpus, and an input that shows a fault is saved in build/fuzz/findings.
# `build/fuzz/tests/fuzz/fuzzer --<target> <file>` runs it again. Once the fault is mended, keep the input in
# tests/fuzz/corpus/<target> under a name that says what it found.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
targets=("${@:2}")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(ls tests/fuzz/corpus)

scripts/build.sh fuzz fuzzer
export UBSAN_OPTIONS=print_stacktrace=1

failed=()
for target in "${targets[@]}"; do
  mkdir -p "build/fuzz/corpus/$target" build/fuzz/findings
  build/fuzz/tests/fuzz/fuzzer "--$target" -max_total_time="$seconds" -max_len=8192 -len_control=10 \
    -entropic=0 -timeout=25 -malloc_limit_mb=64 -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$target-" \
    "build/fuzz/corpus/$target" ||
    failed+=("$target")
done

[ ${#failed[@]} -eq 0 ] || { echo "Failed: ${failed[*]}" >&2 && exit 1; }
