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

started=$SECONDS
stage() {
  local name="$1" from=$SECONDS
  shift
  echo "== $name"
  "$@"
  printf '== %s: %d s (%d s so far)\n' "$name" $((SECONDS - from)) $((SECONDS - started))
}

stage "packages" scripts/deps.sh
stage "release build" env ZORV_UNIT_TESTS=unsanitized scripts/build.sh
stage "release tests" ctest --test-dir build --output-on-failure -j "$(nproc)"
stage "address build" scripts/sanitize.sh address build
stage "address tests" scripts/sanitize.sh address test
stage "thread build" scripts/sanitize.sh thread build
stage "thread tests" scripts/sanitize.sh thread test
