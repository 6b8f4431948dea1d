#!/usr/bin/env bash
# Fuzzes every parser for longer than the test suite does, outside CI:
#   scripts/fuzz-long.sh [seconds per target, default 1800]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-1800}"
ZORV_FUZZ_TOTAL_SECONDS=1 scripts/sanitize.sh address >/dev/null || true
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for fuzzer in build-address/tests/fuzz/fuzz_*; do
  name="${fuzzer##*/fuzz_}"
  mkdir -p "build-address/tests/fuzz/long/$name"
  echo "== $name ($seconds s)"
  "$fuzzer" "build-address/tests/fuzz/long/$name" "tests/fuzz/corpus/$name" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=3072 -max_len=65536 -artifact_prefix="build-address/tests/fuzz/$name-"
done
