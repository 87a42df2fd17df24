#!/usr/bin/env bash
# The main job: builds the suite, generates a demo signal, renders it through
# every effect that has a demo preset (all three: Dorn, Pell and VixV2) and
# draws each one's editor with that preset. The WAV and PNG files land in out/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF -DKV_SANITIZE=OFF

out="$root/out"
mkdir -p "$out"
"$root/build/host/kvsignal" "$out/demo-input.wav"
printf "%-14s %s\n" "demo signal:" "$out/demo-input.wav"
for preset in "$root"/presets/*-Demo.aupreset; do
  effect=$(basename "$preset" -Demo.aupreset)
  "$root/build/host/kvhost" render "$effect" -i "$out/demo-input.wav" -o "$out/demo-$effect.wav" --preset "$preset"
  printf "%-14s %s\n" "$effect:" "$out/demo-$effect.wav"
done
# Each effect's editor, drawn with its demo preset.
for preset in "$root"/presets/*-Demo.aupreset; do
  effect=$(basename "$preset" -Demo.aupreset)
  "$root/build/host/kvhost" snapshot "$effect" --preset "$preset" -o "$out/$effect-editor.png"
  printf "%-14s %s\n" "$effect editor:" "$out/$effect-editor.png"
done
