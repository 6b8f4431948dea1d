#!/usr/bin/env bash
# Builds the library and the tests under a sanitizer and runs them:
#   scripts/sanitize.sh address [build|test]   AddressSanitizer + UndefinedBehaviorSanitizer, and the fuzz targets
#   scripts/sanitize.sh thread [build|test]    ThreadSanitizer
# Without a second argument it builds, then tests.
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:?address or thread}"
action="${2:-all}"
dir="build-$kind"
export CCACHE_BASEDIR="$PWD"
# What ccache needs to cache compiles that use a precompiled header.
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
fuzz=OFF
[ "$kind" = address ] && fuzz=ON

# The AddressSanitizer run's list of the unit tests that start a thread: ThreadSanitizer builds and runs
# only those.
threaded="$PWD/build-address/threaded-tests.txt"
[ "$kind" = thread ] && [ -f "$threaded" ] || threaded=""

# The release build's generated files (pictures, fonts, impulse responses, amp states), where it has them.
generated="$PWD/build"
[ -d "$generated" ] || generated=""

if [ "$action" != test ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZORV_SANITIZE="$kind" -DZORV_FUZZ="$fuzz" -DZORV_FUZZ_TOTAL_SECONDS="${ZORV_FUZZ_TOTAL_SECONDS:-60}" \
    -DZORV_THREADED_TESTS_LIST="$threaded" -DZORV_GENERATED_FROM="$generated"
  cmake --build "$dir" -j "${ZORV_JOBS:-$(nproc)}"
fi

if [ "$action" != build ]; then
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp"
  export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp"
  # Written anew by every AddressSanitizer run.
  [ "$kind" = address ] && rm -f "$dir/threaded-tests.txt"
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
fi
