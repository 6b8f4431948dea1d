#!/usr/bin/env bash
# Instructions per stereo frame of each head's whole amp chain (NXAmpModule::processFrame and
# everything it calls) and of Guitarix's JCM800 preamp (its LV2 run, hosted with lilv), counted by
# valgrind's callgrind over one second of noise in blocks of 64 and 512, and their ratio. Unlike
# times on a shared machine, the counts are the same from run to run; a count is not a time (the
# peer's instructions are not ours), so the ratio follows the timed one only roughly.
#
#   bench/amps/instructions.sh [build folder] [head name]
#
# Needs valgrind and its header at build time (Debian's valgrind package); CI does not run it.
set -euo pipefail
build="${1:-build}"
only="${2:-}"
bench="$build/bench/amps/zorv-bench-amps"
. "$(dirname "$0")/../common/callgrind.sh"

callgrind_cases 'NXAmpModule::processFrame(*' 'PlainLv2Host::run(*' -- "$bench" --count "$only"

printf "%-14s  %5s  %18s  %14s\n" chain block "instr/frame" "over preamp"
part=0
peer=0
while read -r _ name block frames _; do
    part=$((part + 1))
    ir=$(case_instructions "$part")
    perFrame=$(echo "$ir / $frames" | bc -l)
    if [ "$name" = peer ]; then
        peer=$perFrame
        printf "%-14s  %5d  %18.1f\n" "JCM800 preamp" "$block" "$perFrame"
    elif [ "$peer" != 0 ]; then
        printf "%-14s  %5d  %18.1f  %14.3f\n" "${name//_/ }" "$block" "$perFrame" "$(echo "$perFrame / $peer" | bc -l)"
    else
        printf "%-14s  %5d  %18.1f  %14s\n" "${name//_/ }" "$block" "$perFrame" -
    fi
done < <(grep -E '^case ' "$scratch/cases")
