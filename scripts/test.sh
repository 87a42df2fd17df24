#!/usr/bin/env bash
# Builds and runs every test under AddressSanitizer + UndefinedBehaviorSanitizer,
# the threaded ones under ThreadSanitizer, then every test in a plain build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$root/scripts/build.sh" "$root/build-sanitize" -DKV_SANITIZE=ON -DKV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
(cd "$root/build-sanitize" && ctest --output-on-failure --parallel "$jobs" --timeout 600)
unset ASAN_OPTIONS UBSAN_OPTIONS

# Render against concurrent property, parameter, state and reset calls, and
# events posted across threads.
export TSAN_OPTIONS=halt_on_error=1
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DKV_TSAN=ON -DKV_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-tsan" --parallel "$jobs" --target ausdk_stress_tests sequencer_stress_tests dorn_stress_tests pell_stress_tests audiotoolbox_tests
KV_COMPONENT_PATH="$root/build-tsan/Components" "$root/build-tsan/tests/audiotoolbox/audiotoolbox_tests" --gtest_brief=1
"$root/build-tsan/tests/ausdk/ausdk_stress_tests" --gtest_brief=1
"$root/build-tsan/tests/sequencer/sequencer_stress_tests" --gtest_brief=1
"$root/build-tsan/tests/dorn/dorn_stress_tests" --gtest_brief=1
"$root/build-tsan/tests/pell/pell_stress_tests" --gtest_brief=1
unset TSAN_OPTIONS

"$root/scripts/build.sh" "$root/build-tests" -DKV_BUILD_TESTS=ON -DKV_BUILD_BENCH=ON
(cd "$root/build-tests" && ctest --output-on-failure --parallel "$jobs" --timeout 300)
