#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, when any is
# missing.  Needs root (or sudo) only when something must be installed.
set -euo pipefail

packages=(cmake ninja-build g++ clang lld libclang-rt-dev qt6-base-dev libsqlite3-dev libgtest-dev
          libgmock-dev libbenchmark-dev ccache poppler-utils xvfb openbox strace libxcb1-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
