#!/usr/bin/env bash
# reliability-report.sh [--from-logs]: reruns every reliability run and writes tests/RELIABILITY.md
# from what the runs print: the fuzz targets (KV_REPORT_FUZZ_SECONDS each, default 300), the
# concurrency stress test under ThreadSanitizer, the fault injection, the soak test
# (KV_REPORT_SOAK_SECONDS of audio per product, default 3600: the full hour) and kvhost validate
# over every built product. KV_JOBS limits the build's parallel jobs (default: every core).
# --from-logs writes the document anew from the last run's logs (build-report/logs) alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KV_JOBS:-$(nproc)}
fuzz_seconds=${KV_REPORT_FUZZ_SECONDS:-300}
soak_seconds=${KV_REPORT_SOAK_SECONDS:-3600}
report="$root/tests/RELIABILITY.md"
logs="$root/build-report/logs"

# Every run goes on when one fails: the document says which did.
run_everything() {
  "$root/scripts/setup.sh"
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DKV_FUZZ=ON -DKV_BUILD_BENCH=OFF >/dev/null
  cmake --build "$root/build-fuzz" --parallel "$jobs" --target kv_fuzzers
  cmake -S "$root" -B "$root/build-tsan" -G Ninja -DKV_TSAN=ON -DKV_BUILD_BENCH=OFF >/dev/null
  cmake --build "$root/build-tsan" --parallel "$jobs" --target reliability_stress_tests
  KV_JOBS=$jobs "$root/scripts/build.sh" "$root/build-report" -DKV_BUILD_TESTS=ON -DKV_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Release
  rm -rf "$logs" "$root/build-fuzz/fuzz"
  mkdir -p "$logs"
  cp "$root/build-fuzz/tests/fuzz/fuzzers.txt" "$logs/"

  "$root/scripts/fuzz.sh" "$root/build-fuzz" "$fuzz_seconds" >"$logs/fuzz.txt" 2>&1 || true
  cp "$root"/build-fuzz/fuzz/*.log "$logs/"
  ls "$root/build-fuzz/fuzz/crashes" >"$logs/crashes.txt"

  # One soak per product at once: each runs on one thread.
  local products pids=()
  mapfile -t products < <("$root/build-report/tests/reliability/reliability_soak_tests" --gtest_list_tests |
    awk -F/ '/LongRunStays/ { split($2, name, " "); print name[1] }')
  for product in "${products[@]}"; do
    KV_SOAK_SECONDS=$soak_seconds "$root/build-report/tests/reliability/reliability_soak_tests" \
      --gtest_filter="*/$product" >"$logs/soak-$product.txt" 2>&1 &
    pids+=("$!")
  done
  for pid in "${pids[@]}"; do wait "$pid" || true; done

  TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/reliability/reliability_stress_tests" >"$logs/stress.txt" 2>&1 ||
    true
  "$root/build-report/tests/reliability/reliability_fault_tests" >"$logs/fault.txt" 2>&1 || true
  for product in "${products[@]}"; do
    "$root/build-report/host/kvhost" validate "$root/build-report/Components/$product.component" \
      >"$logs/validate-$product.txt" 2>&1 || true
  done
  git -C "$root" rev-parse --short HEAD >"$logs/commit.txt"
  date -u +%Y-%m-%d >"$logs/date.txt"
}

# "passed" when every named GoogleTest log passed and none failed.
tests_verdict() {
  local log
  for log in "$@"; do
    if ! grep -q '^\[  PASSED  \]' "$log" || grep -q '^\[  FAILED  \]' "$log"; then
      echo FAILED
      return
    fi
  done
  echo passed
}

write_report() {
  local products
  mapfile -t products < <(ls "$logs" | sed -n 's/^validate-\(.*\)\.txt$/\1/p')
  local fuzz_verdict=passed validate_verdict=passed
  grep -q 'FAILED' "$logs/fuzz.txt" && fuzz_verdict=FAILED
  for product in "${products[@]}"; do
    grep -q ' checks, 0 failed$' "$logs/validate-$product.txt" || validate_verdict=FAILED
  done

  echo "# Reliability"
  echo
  echo "Written by \`scripts/reliability-report.sh\` from its runs of $(cat "$logs/date.txt") at commit"
  echo "$(cat "$logs/commit.txt"); do not edit by hand. Products: ${products[*]}."
  echo
  echo "## Fuzzing ($fuzz_verdict)"
  echo
  echo "libFuzzer (clang) with AddressSanitizer and UndefinedBehaviorSanitizer, all targets at once, each"
  echo "from its committed seeds (\`tests/fuzz/corpus\`). An input that once failed is kept under"
  echo "\`tests/fuzz/regressions\` and replayed by a plain test in every build."
  echo
  echo "| target | inputs executed | time | failures in this run | failures found before, mended |"
  echo "|---|---:|---:|---:|---|"
  local target runs seconds crashes mended
  while read -r target; do
    [ -n "$target" ] || continue
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$target.log")
    seconds=$(sed -n "s/^fuzz $target: .* in \([0-9]*\) s$/\1/p" "$logs/fuzz.txt")
    crashes=$(grep -c "^$target-" "$logs/crashes.txt" || true)
    mended=$(find "$root/tests/fuzz/regressions/$target" -type f -printf '`%f` ' 2>/dev/null || true)
    echo "| $target | ${runs:-0} | ${seconds} s | $crashes | ${mended:-none} |"
  done <"$logs/fuzzers.txt"
  echo
  echo "## Concurrent use under ThreadSanitizer ($(tests_verdict "$logs/stress.txt"))"
  echo
  echo "Per product one thread renders 3000 slices of 1 to 512 frames of noise while five others set"
  echo "parameters (in range, far out of range, non-finite), write sequence records (whole, cut short,"
  echo "noise), save and restore state, read parameter info, value strings and records, and add and"
  echo "remove property and event listeners. No ThreadSanitizer report, every sample finite and bounded."
  echo
  echo '```'
  grep -E '^\[ +(OK|FAILED) +\] Suite|WARNING: ThreadSanitizer' "$logs/stress.txt" || true
  echo '```'
  echo
  echo "## Allocation failures ($(tests_verdict "$logs/fault.txt"))"
  echo
  echo "Each allocation of Initialize, and of a Reset that rebuilds the buffers, failed once in turn;"
  echo "every failure was answered with kAudio_MemFullError and the unit then initialized and rendered:"
  echo
  echo '```'
  grep -E 'failed at each' "$logs/fault.txt" || true
  echo '```'
  echo
  echo "## Soak ($(tests_verdict "$logs"/soak-*.txt))"
  echo
  echo "Stereo, 48 kHz, slices of 1 to 4096 frames, every parameter random in its range every 50 ms of"
  echo "audio, host tempo 128 BPM: finite, bounded output, no allocation in the render after the first"
  echo "slice, resident memory flat from five minutes of audio on."
  echo
  echo '```'
  cat "$logs"/soak-*.txt | grep -E '^soak' || true
  echo '```'
  echo
  echo "## kvhost validate ($validate_verdict)"
  echo
  local header="| check |" rule="|---|" name row
  for product in "${products[@]}"; do
    header+=" $product |"
    rule+="---|"
  done
  echo "$header"
  echo "$rule"
  while read -r name; do
    row="| $name |"
    for product in "${products[@]}"; do
      if grep -qxF "PASS $name" "$logs/validate-$product.txt"; then row+=" pass |"; else row+=" FAIL |"; fi
    done
    echo "$row"
  done < <(sed -n 's/^\(PASS\|FAIL\) \([^:]*\).*/\2/p' "$logs/validate-${products[0]}.txt")
  echo
  for product in "${products[@]}"; do
    echo "$product: $(tail -n 1 "$logs/validate-$product.txt")"
    echo
  done
}

[ "${1:-}" = "--from-logs" ] || run_everything
write_report >"$report"
echo "wrote $report"
