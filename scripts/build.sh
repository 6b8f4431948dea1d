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
# Clang (the sanitizer builds' compiler) compiles the framework's and our headers in three quarters of
# the time GCC takes, and the plug-in it builds renders and saves bit for bit what GCC's does.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DZORV_UNIT_TESTS="${ZORV_UNIT_TESTS:-all}"
cmake --build build -j "$jobs" ${ZORV_TARGET:+--target "$ZORV_TARGET"}
