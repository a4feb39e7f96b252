#!/usr/bin/env bash
# Installs what is missing, builds, and runs the host on the default data
# folder.  Arguments go to the host (see "--help").
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=${VY_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target qzhost
exec "$build/bin/qzhost" "$@"
