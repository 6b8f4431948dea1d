#!/usr/bin/env bash
# Finds the flakes of the threaded tests before CI does: runs the ThreadSanitizer tests again and again,
# two copies side by side on two pinned cores (so that each has the other as its load), and prints how
# often each failing test failed.
#   scripts/tsan-repeat.sh [rounds]      (default 10 rounds, so 20 runs)
#   ZORV_CI_CORES=0,1                    the cores the runs are pinned to
# It uses build-thread as `scripts/sanitize.sh thread` left it (build that first, after an address
# build has written the list of threaded tests).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-10}"
cores="${ZORV_CI_CORES:-0,1}"
[ -f build-thread/CTestTestfile.cmake ] || { echo "build-thread is missing: run scripts/sanitize.sh thread build" >&2; exit 1; }

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tsan-repeat.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
rm -f build-thread/tsan-repeat-failure-*

one_run() {
  local log="$1" tmp="$2"
  mkdir -p "$tmp"
  TMPDIR="$tmp" taskset -c "$cores" ctest --test-dir build-thread -j 2 --output-on-failure >"$log" 2>&1 || true
}

failed_runs=0
for round in $(seq 1 "$rounds"); do
  one_run "$scratch/$round-a.log" "$scratch/tmp-a" &
  first=$!
  one_run "$scratch/$round-b.log" "$scratch/tmp-b"
  wait "$first"
  for log in "$scratch/$round"-[ab].log; do
    if grep -q '100% tests passed' "$log"; then continue; fi
    failed_runs=$((failed_runs + 1))
    cp "$log" "build-thread/tsan-repeat-failure-$round-$(basename "$log")"
  done
  echo "round $round of $rounds: $failed_runs failed runs so far"
done

echo "$((rounds * 2)) runs, $failed_runs failed"
if [ "$failed_runs" -gt 0 ]; then
  echo "failing tests (runs that failed them):"
  grep -h -E '^\s*[0-9]+ - .* \((Failed|Timeout|SEGFAULT|Subprocess aborted|Child aborted)\)' \
    build-thread/tsan-repeat-failure-* | sed -E 's/^\s*[0-9]+ - //' | sort | uniq -c | sort -rn
  echo "their logs: build-thread/tsan-repeat-failure-*"
  exit 1
fi
