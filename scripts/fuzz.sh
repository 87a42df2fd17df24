#!/usr/bin/env bash
# fuzz.sh BUILD_DIR [SECONDS]: runs every libFuzzer target of a KV_FUZZ build at once, each for
# SECONDS from its committed seeds. The default, $KV_FUZZ_SECONDS or else 30, is the one place
# the test command's fuzz time is set. New inputs go to BUILD_DIR/fuzz/corpus/NAME, a failing
# input to BUILD_DIR/fuzz/crashes/NAME-*, each target's log to BUILD_DIR/fuzz/NAME.log. Prints
# one line per target; fails when any target failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
seconds=${2:-${KV_FUZZ_SECONDS:-30}}
work="$build/fuzz"
mkdir -p "$work/crashes"
# Leaks count as failures; a slow input is no failure (the render of some records takes long
# under the sanitizers).
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

mapfile -t targets < "$build/tests/fuzz/fuzzers.txt"
pids=()
for target in "${targets[@]}"; do
  [ -n "$target" ] || continue
  mkdir -p "$work/corpus/$target"
  "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 -reload=0 \
    -max_len=131072 -print_final_stats=1 -artifact_prefix="$work/crashes/$target-" \
    "$work/corpus/$target" "$root/tests/fuzz/corpus/$target" >"$work/$target.log" 2>&1 &
  pids+=("$!")
done

status=0
for i in "${!pids[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; status=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
  echo "fuzz $target: $result, ${runs:-0} inputs in ${seconds} s"
  [ "$result" = ok ] || grep -m1 -E "ERROR|fuzz check failed|runtime error" "$work/$target.log" || true
done
exit $status
