#!/usr/bin/env bash
# The main job: builds the suite and renders a generated demo signal through every effect.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF -DKV_SANITIZE=OFF
"$root/build/host/kvdemo" "$root/out"
