#!/usr/bin/env bash
# Prints digests of what a musician gets from a build: the demo song and the demo tab rendered through
# the built VST3 and LV2 plug-ins, and the state each saves. Two builds that print the same lines sound and
# save alike, bit for bit.
#   scripts/render-digests.sh [build folder]     (default: build)
# Needs the product folder that run.sh lays out (the demo library, the tab the demo plays).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
artefacts="$build/ZORV_artefacts/Release"
render="$build/tools/zorv-render/zorv-render"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/render-digests.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

for plugin in "$artefacts/VST3/ZORV.vst3" "$artefacts/LV2/ZORV.lv2"; do
  format="${plugin##*.}"
  for song in demo tab-demo; do
    "$render" --plugin "$plugin" --midi "resources/demo/$song.mid" --out "$scratch/$song.wav" \
      --save-state "$scratch/$song.state" >/dev/null 2>&1
    printf '%s %s wav   %s\n' "$format" "$song" "$(sha256sum <"$scratch/$song.wav" | cut -c1-16)"
    printf '%s %s state %s\n' "$format" "$song" "$(sha256sum <"$scratch/$song.state" | cut -c1-16)"
  done
done
