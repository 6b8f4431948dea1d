#!/usr/bin/env bash
# Measures CI as its slowest machine runs it: a fresh clone of one commit, two pinned cores, no compiler
# cache, the packages already installed. Prints each stage of test.sh with its time and budget.
#   scripts/ci-cold-2core.sh <commit> <scratch folder>
#   ZORV_CI_CORES=0,1   the cores the run is pinned to
# The scratch folder must not exist yet; the clone, its temp folder and the log ("run.log") stay in it.
set -euo pipefail
commit="${1:?commit to measure}"
scratch="${2:?scratch folder for the clone}"
cores="${ZORV_CI_CORES:-0,1}"
repo="$(git -C "$(dirname "$0")" rev-parse --show-toplevel)"

if [ -e "$scratch" ]; then
  echo "$scratch exists: a measurement needs a fresh clone" >&2
  exit 1
fi
mkdir -p "$scratch/tmp"
git clone -q --no-checkout "$repo" "$scratch/clone"
git -C "$scratch/clone" checkout -q --detach "$commit"

log="$scratch/run.log"
echo "Measuring $(git -C "$scratch/clone" log -1 --format='%h %s' HEAD) on cores $cores; log: $log"
started=$SECONDS
status=0
(cd "$scratch/clone" && TMPDIR="$scratch/tmp" CCACHE_DISABLE=1 taskset -c "$cores" bash .ci/run) >"$log" 2>&1 || status=$?
total=$((SECONDS - started))

grep '^== .*: ' "$log" || true
grep -E 'tests passed|tests failed' "$log" || true
printf 'whole run: %d min %d s, exit status %d\n' $((total / 60)) $((total % 60)) "$status"
exit "$status"
