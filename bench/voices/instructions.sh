#!/usr/bin/env bash
# Instructions per voice-frame of the instrument's render (NXInstrument::renderBlock and everything it
# calls), counted by valgrind's callgrind on a short unpaced passage, for memory and streaming voices
# at 64 and 128 voices and blocks of 32 to 1024 frames; and per empty block. Unlike times on a shared
# machine, the counts are the same from run to run.
#
#   bench/voices/instructions.sh [build folder]
#
# Needs valgrind and its header at build time (Debian's valgrind package); CI does not run it.
set -euo pipefail
build="${1:-build}"
bench="$build/bench/voices/zorv-bench-voices"
command -v valgrind > /dev/null || { echo "instructions.sh: valgrind is not installed" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

valgrind --tool=callgrind --callgrind-out-file="$scratch/out" --collect-atstart=no \
    --toggle-collect='NXInstrument::renderBlock(*' "$bench" --count > "$scratch/cases" 2> "$scratch/log" \
    || { cat "$scratch/log" >&2; exit 1; }

printf "%-9s  %6s  %5s  %11s  %18s\n" voices poly block "mean voices" "instr/voice-frame"
part=0
while read -r mode voices block divisor mean; do
    part=$((part + 1))
    ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$scratch/out.$part")
    if [ "$mode" = idle ]; then
        printf "empty block of %4d frames: %.0f instructions\n" "$block" "$(echo "$ir / $divisor" | bc -l)"
    else
        printf "%-9s  %6d  %5d  %11s  %18.1f\n" "$mode" "$voices" "$block" "$mean" "$(echo "$ir / $divisor" | bc -l)"
    fi
done < <(grep -E '^(memory|streaming|idle) ' "$scratch/cases")
