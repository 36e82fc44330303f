#!/usr/bin/env bash
# Installs, from Debian's archive, what the browser build and its test need on top of
# tools/install-deps.sh: the WebAssembly compiler, a headless browser for the test, and
# the font subsetter that keeps the download small. A plain desktop build does not need these.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
  emscripten
  chromium
  python3-fonttools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
