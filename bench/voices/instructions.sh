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
. "$(dirname "$0")/../common/callgrind.sh"

callgrind_cases 'NXInstrument::renderBlock(*' -- "$bench" --count

printf "%-9s  %6s  %5s  %11s  %18s\n" voices poly block "mean voices" "instr/voice-frame"
part=0
while read -r mode voices block divisor mean; do
    part=$((part + 1))
    ir=$(case_instructions "$part")
    if [ "$mode" = idle ]; then
        printf "empty block of %4d frames: %.0f instructions\n" "$block" "$(echo "$ir / $divisor" | bc -l)"
    else
        printf "%-9s  %6d  %5d  %11s  %18.1f\n" "$mode" "$voices" "$block" "$mean" "$(echo "$ir / $divisor" | bc -l)"
    fi
done < <(grep -E '^(memory|streaming|idle) ' "$scratch/cases")
