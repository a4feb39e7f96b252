#!/usr/bin/env bash
# Installs what is missing, builds, and runs the host on the default data
# folder.  Arguments go to the host (see "--help").
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=${VY_BUILD_DIR:-build/release}
# Built as the test command builds: with Clang (and lld, see the toolchain),
# as unity builds.  A build folder keeps the compiler it was first
# configured with.
compiler=()
[ -f "$build/CMakeCache.txt" ] || compiler=(-DCMAKE_CXX_COMPILER=clang++)
jobs=$(nproc)
echo "Configuring $build ..."
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVY_UNITY_BUILD=ON "${compiler[@]}" >/dev/null
# Ninja's status line: steps done of all, and the seconds so far.
export NINJA_STATUS="[%f/%t, %es] "
echo "Building qzhost and its components with $jobs parallel jobs.  A first build takes some"
echo "200 steps and minutes on a small machine (see the README); later builds redo only what changed."
cmake --build "$build" --target qzhost --parallel "$jobs"
exec "$build/bin/qzhost" "$@"
