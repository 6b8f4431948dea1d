#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build with the plug-in binaries
# (its tests: the built plug-ins in hosts, windows, the realtime test, and the unit tests a sanitizer
# hides), then the library and every unit test under AddressSanitizer + UndefinedBehaviorSanitizer
# (with the fuzz targets). Prints the wall time of every stage.
# ThreadSanitizer's run of the tests that start a thread is not part of it. The run is bound by
# processor time on two cores, and ThreadSanitizer's builds and tests took a quarter of it: with them
# it could not land within 40 minutes. A change that touches threads runs scripts/tsan-repeat.sh
# before it lands instead: its 20 runs under load find what one run in CI meets once in many.
set -euo pipefail
cd "$(dirname "$0")"

# Tests, fuzzers and the servers they start keep their scratch in a folder of this run's own, emptied
# first and removed at the end: the system's temp folder is left as it was, even after a crash.
export TMPDIR="$PWD/build-scratch"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
trap '[ -z "${beside_pid:-}" ] || kill "$beside_pid" 2>/dev/null; rm -rf "$TMPDIR"' EXIT

# CI should land within 40 minutes on two cores of its slowest machine with no compiler cache, which
# takes about 1.7 times what scripts/ci-cold-2core.sh measures on a development machine. Each stage
# prints beside its time its budget there: 1.7 times its last measured time (a build beside a stage of
# tests counts from its start, and its budget holds both). The last 2-core figure, 18 min 37 s, is
# about 32 minutes there.
limit=2400
started=$SECONDS
report() {
  local name="$1" budget="$2" took="$3" over=""
  [ "$took" -gt "$budget" ] && over=", over budget"
  printf '== %s: %d s (budget %d s%s; %d s so far of %d)\n' "$name" "$took" "$budget" "$over" \
    $((SECONDS - started)) "$limit"
}
stage() {
  local name="$1" budget="$2" from=$SECONDS
  shift 2
  echo "== $name"
  "$@"
  report "$name" "$budget" $((SECONDS - from))
}

# A build that runs beside a stage of tests takes only the processor time the tests leave idle (they
# wait for windows, servers and disk streams): at idle priority it never slows them. Its output
# follows when it is waited for.
beside_name="" beside_budget=0 beside_from=0 beside_pid=""
beside() {
  beside_name="$1" beside_budget="$2" beside_from=$SECONDS
  shift 2
  echo "== $beside_name (beside the next stage)"
  chrt --idle 0 ionice -c 3 "$@" >"$TMPDIR/beside.log" 2>&1 &
  beside_pid=$!
}
await_beside() {
  local status=0
  wait "$beside_pid" || status=$?
  beside_pid=""
  cat "$TMPDIR/beside.log"
  [ "$status" -eq 0 ] || { echo "== $beside_name failed"; exit "$status"; }
  report "$beside_name" "$beside_budget" $((SECONDS - beside_from))
}
stage "packages" 60 scripts/deps.sh
# Every C++ source follows .clang-format (a few seconds), so a change's files are checked before the build.
stage "format" 20 scripts/format-check.sh
# The release build also cross-compiles the Windows test program (about a minute on two cores, in
# parallel with the rest of it), which the release tests run under Wine.
stage "release build" 734 env ZORV_UNIT_TESTS=unsanitized ZORV_TARGET=zorv_ci scripts/build.sh
beside "address build" 811 scripts/sanitize.sh address build
stage "release tests" 632 ctest --test-dir build --output-on-failure -j "$(nproc)"
await_beside
stage "address tests" 345 scripts/sanitize.sh address test
