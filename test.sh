#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build with the plug-in binaries,
# then the library and tests under AddressSanitizer + UndefinedBehaviorSanitizer (with the fuzz
# targets) and under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
scripts/sanitize.sh address
scripts/sanitize.sh thread
