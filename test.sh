#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build with the plug-in binaries
# (its tests: the built plug-ins in hosts, windows, the realtime test, and the unit tests a sanitizer
# hides), then the library and every unit test under AddressSanitizer + UndefinedBehaviorSanitizer
# (with the fuzz targets) and under ThreadSanitizer the ones that start a thread. Prints the wall time
# of every stage.
set -euo pipefail
cd "$(dirname "$0")"

# Tests, fuzzers and the servers they start keep their scratch in a folder of this run's own, emptied
# first and removed at the end: the system's temp folder is left as it was, even after a crash.
export TMPDIR="$PWD/build-scratch"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
trap 'rm -rf "$TMPDIR"' EXIT

# CI must land within 40 minutes on two cores of its slowest machine with no compiler cache
# (scripts/ci-cold-2core.sh measures that). Each stage prints its budget on such a machine beside its
# time; the budgets add up to the whole run's.
limit=2400
started=$SECONDS
stage() {
  local name="$1" budget="$2" from=$SECONDS
  shift 2
  echo "== $name"
  "$@"
  local took=$((SECONDS - from)) over=""
  [ "$took" -gt "$budget" ] && over=", over budget"
  printf '== %s: %d s (budget %d s%s; %d s so far of %d)\n' "$name" "$took" "$budget" "$over" \
    $((SECONDS - started)) "$limit"
}

stage "packages" 60 scripts/deps.sh
stage "release build" 600 env ZORV_UNIT_TESTS=unsanitized ZORV_TARGET=zorv_ci scripts/build.sh
stage "release tests" 330 ctest --test-dir build --output-on-failure -j "$(nproc)"
stage "address build" 600 scripts/sanitize.sh address build
stage "address tests" 330 scripts/sanitize.sh address test
stage "thread build" 300 scripts/sanitize.sh thread build
stage "thread tests" 180 scripts/sanitize.sh thread test
