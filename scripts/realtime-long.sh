#!/usr/bin/env bash
# The realtime test over every pair of sample rate and block size, outside CI (the test suite runs a
# chosen few): scripts/realtime-long.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
build/tests/realtime/zorv_realtime_test --all
