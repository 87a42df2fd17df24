#!/usr/bin/env bash
# reliability-report.sh: reruns every reliability run and writes tests/RELIABILITY.md from what
# they print: the fuzz targets (KV_REPORT_FUZZ_SECONDS each, default 300), the concurrency stress
# test under ThreadSanitizer, the fault injection, the soak test (KV_REPORT_SOAK_SECONDS of audio
# per product, default 3600: the full hour), and kvhost validate over every built product.
# KV_JOBS limits the build's parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=${KV_JOBS:-$(nproc)}
fuzz_seconds=${KV_REPORT_FUZZ_SECONDS:-300}
soak_seconds=${KV_REPORT_SOAK_SECONDS:-3600}
report="$root/tests/RELIABILITY.md"
logs="$root/build-report/logs"

CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DKV_FUZZ=ON -DKV_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-fuzz" --parallel "$jobs" --target kv_fuzzers
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DKV_TSAN=ON -DKV_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-tsan" --parallel "$jobs" --target reliability_stress_tests
"$root/scripts/build.sh" "$root/build-report" -DKV_BUILD_TESTS=ON -DKV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Release
mkdir -p "$logs"

rm -rf "$root/build-fuzz/fuzz"
fuzz_status=0
"$root/scripts/fuzz.sh" "$root/build-fuzz" "$fuzz_seconds" >"$logs/fuzz.txt" 2>&1 || fuzz_status=1

# One soak per product at once: each runs on one thread.
mapfile -t products < <("$root/build-report/tests/reliability/reliability_soak_tests" --gtest_list_tests |
  awk -F/ '/LongRunStays/ { split($2, name, " "); print name[1] }')
soak_pids=()
for product in "${products[@]}"; do
  KV_SOAK_SECONDS=$soak_seconds "$root/build-report/tests/reliability/reliability_soak_tests" \
    --gtest_filter="*/$product" >"$logs/soak-$product.txt" 2>&1 &
  soak_pids+=("$!")
done
soak_status=0
for pid in "${soak_pids[@]}"; do wait "$pid" || soak_status=1; done

stress_status=0
start=$(date +%s)
TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/reliability/reliability_stress_tests" >"$logs/stress.txt" 2>&1 ||
  stress_status=1
stress_seconds=$(($(date +%s) - start))
fault_status=0
"$root/build-report/tests/reliability/reliability_fault_tests" >"$logs/fault.txt" 2>&1 || fault_status=1
validate_status=0
for product in "${products[@]}"; do
  "$root/build-report/host/kvhost" validate "$root/build-report/Components/$product.component" \
    >"$logs/validate-$product.txt" 2>&1 || validate_status=1
done

verdict() { [ "$1" -eq 0 ] && echo "passed" || echo "FAILED"; }
{
  echo "# Reliability"
  echo
  echo "Written by \`scripts/reliability-report.sh\` from its own runs on $(date -u +%Y-%m-%d) ($(nproc) cores,"
  echo "commit $(git -C "$root" rev-parse --short HEAD)); do not edit by hand. Products built: ${products[*]}."
  echo
  echo "## Fuzzing ($(verdict $fuzz_status))"
  echo
  echo "libFuzzer (clang) with AddressSanitizer and UndefinedBehaviorSanitizer, all targets at once, each"
  echo "from its committed seeds (\`tests/fuzz/corpus\`). Every input that once failed is kept under"
  echo "\`tests/fuzz/regressions\` and replayed by a plain test in every build."
  echo
  echo "| target | inputs executed | time | failures in this run | failures found before and mended |"
  echo "|---|---:|---:|---:|---|"
  while read -r target; do
    [ -n "$target" ] || continue
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$root/build-fuzz/fuzz/$target.log")
    crashes=$(find "$root/build-fuzz/fuzz/crashes" -name "$target-*" | wc -l)
    mended=$(find "$root/tests/fuzz/regressions/$target" -type f -printf '`%f` ' 2>/dev/null || true)
    echo "| $target | ${runs:-0} | ${fuzz_seconds} s | $crashes | ${mended:-none} |"
  done <"$root/build-fuzz/tests/fuzz/fuzzers.txt"
  echo
  echo "## Concurrent use under ThreadSanitizer ($(verdict $stress_status))"
  echo
  echo "Per product one thread renders 3000 slices of 1 to 512 frames while five others set parameters"
  echo "(in range, far out of range, non-finite), write sequence records (whole, cut short, noise),"
  echo "save and restore state, read parameter info, value strings and records, and add and remove"
  echo "property and event listeners. Whole run: ${stress_seconds} s."
  echo
  echo '```'
  grep -E '^\[ +(OK|FAILED) +\]|WARNING: ThreadSanitizer' "$logs/stress.txt" || true
  echo '```'
  echo
  echo "## Allocation failures ($(verdict $fault_status))"
  echo
  echo "Each allocation of Initialize, and of a Reset that rebuilds the buffers, failed once in turn:"
  echo
  echo '```'
  grep -E 'failed at each' "$logs/fault.txt" || true
  echo '```'
  echo
  echo "## Soak ($(verdict $soak_status))"
  echo
  echo "Stereo, 48 kHz, slices of 1 to 4096 frames, every parameter random in its range every 50 ms"
  echo "of audio, host tempo 128 BPM; finite, bounded output, no allocation in the render after the"
  echo "first slice, resident memory measured from the end of the first tenth."
  echo
  echo '```'
  cat "$logs"/soak-*.txt | grep -E '^soak' || true
  echo '```'
  echo
  echo "## kvhost validate ($(verdict $validate_status))"
  for product in "${products[@]}"; do
    echo
    echo "### $product"
    echo
    echo '```'
    cat "$logs/validate-$product.txt"
    echo '```'
  done
} >"$report"
echo "wrote $report"
[ $((fuzz_status + stress_status + fault_status + soak_status + validate_status)) -eq 0 ]
