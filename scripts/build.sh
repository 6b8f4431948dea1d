#!/usr/bin/env bash
# Configures and builds everything into ./build.
#   ZORV_UNIT_TESTS=unsanitized   only the unit tests a sanitizer build skips (test.sh: the others run
#                                 under AddressSanitizer)
#   ZORV_TARGET=zorv_ci           only what the tests need, without the benchmarks and the tools only
#                                 developers run (test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
# What ccache needs to cache compiles that use a precompiled header.
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
jobs="${ZORV_JOBS:-$(nproc)}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORV_UNIT_TESTS="${ZORV_UNIT_TESTS:-all}"
cmake --build build -j "$jobs" ${ZORV_TARGET:+--target "$ZORV_TARGET"}
