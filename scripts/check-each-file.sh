#!/usr/bin/env bash
# Checks that every source file compiles on its own, as a build without unity
# builds compiles it.  The test command builds as unity builds, where a file
# that uses a header it does not include still compiles when a file before it
# in its unit includes that header; this finds such a file without a whole
# second build: each file is only parsed and checked (-fsyntax-only, with
# the shared precompiled headers).  That took 12 CPU-minutes (1.5 minutes on
# 8 cores), less than half of what building them all without unity builds
# took, and too much to add to the test command.
#
#   scripts/check-each-file.sh [BUILD_DIR [PATTERN]]
#
# BUILD_DIR is a build folder of its own (build/each-file by default);
# PATTERN, an extended regular expression, checks only the files whose paths
# match it (such as 'vydm/tests/').
# Lists every file that does not compile alone, with its first errors, and
# fails if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/each-file}
pattern=${2:-.}
compiler=()
[ -f "$build/CMakeCache.txt" ] || compiler=(-DCMAKE_CXX_COMPILER=clang++)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVY_UNITY_BUILD=OFF -DVY_BUILD_BENCHMARKS=OFF \
      "${compiler[@]}" >/dev/null
# The shared precompiled headers are all the files need built beforehand.
cmake --build "$build" --target vy_pch vy_pch_light vy_pch_exe vy_pch_test >/dev/null

# Every compile of a source file of the tree (not the precompiled headers,
# nor the files the build generates), turned into a check: no object, no
# dependency file, no cache.
root=$PWD
builddir=$(cd "$build" && pwd)
commands=$(mktemp)
trap 'rm -f "$commands"' EXIT
ninja -C "$build" -t commands all | grep -E " -c $root/[^ ]+$" | grep -vF " -c $builddir/" | awk -v pattern="$pattern" '$NF ~ pattern' |
  sed -E 's/ -MD -MT [^ ]+ -MF [^ ]+//; s/ -o [^ ]+ -c / -fsyntax-only /' >"$commands"

export CCACHE_DISABLE=1
echo "Checking $(wc -l <"$commands") files, each on its own."
# Each line is one compile; xargs fails when any does.
if xargs -d '\n' -P "$(nproc)" -n 1 sh -c 'out=$(cd "$0" && eval "$1" 2>&1) ||
      { printf "%s\n" "${1##* }: does not compile on its own" "$out" | grep -m 6 -e "does not compile" -e "error:"; exit 1; }' "$builddir" <"$commands"
then
  echo "Every file compiles on its own."
else
  exit 1
fi
