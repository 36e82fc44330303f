#!/usr/bin/env bash
# Builds the game alone in release and makes its Debian package from the install rules:
# build/package/motovia_VERSION_ARCH.deb. Usage: tools/package.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset package >/dev/null
cmake --build --preset package -j "${1:-$(nproc)}"
cd build/package
rm -f motovia_*.deb
cpack -G DEB
ls "$PWD"/motovia_*.deb
