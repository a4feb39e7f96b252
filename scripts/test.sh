#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=${VY_TEST_BUILD_DIR:-build/sanitize}
# Clang builds the sanitized tree in about half the CPU time GCC takes; a
# build folder keeps the compiler it was first configured with.
compiler=()
[ -f "$build/CMakeCache.txt" ] || compiler=(-DCMAKE_CXX_COMPILER=clang++)
jobs=$(nproc)
# Unity builds: the files of a target compile together, a few to a unit,
# which takes about a third less CPU time than one unit a file.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DVY_UNITY_BUILD=ON -DVY_BUILD_BENCHMARKS=OFF "${compiler[@]}"
# Ninja's status line: steps done of all, and the seconds so far.
export NINJA_STATUS="[%f/%t, %es] "
echo "Building everything with the sanitizers, $jobs parallel jobs.  A first build takes some"
echo "430 steps and about a quarter of an hour on a small machine (see the README); later builds redo only what changed."
cmake --build "$build" --parallel "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
# Every test program runs once, whole and in a random order.  The long run
# of the crash-safety test (label "long") and, when configured, the
# one-case-a-process runs (label "isolation") are left to "ctest -L".  The
# run's folders all go when it ends (scripts/test-run.sh).
scripts/test-run.sh ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -LE 'long|isolation'
