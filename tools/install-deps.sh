#!/usr/bin/env bash
# Installs, from Debian's archive, what building, running and testing the game needs.
# Safe to run again: packages already present are left as they are.
#   tools/install-deps.sh        the desktop game, its tests and its tools
#   tools/install-deps.sh --web  the web page's build and test as well (tools/web.sh)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format
  nlohmann-json3-dev libglm-dev
  libsdl2-dev libgl-dev libgl1-mesa-dri libegl-dev libepoxy-dev libopenal-dev libopenal1
  libgles-dev
  libstb-dev fonts-dejavu-core libcurl4-openssl-dev libcpp-httplib-dev
  xvfb xauth
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  mono-mcs mono-runtime libmono-corlib4.5-cil
  libclang-rt-dev
  desktop-file-utils appstream dpkg-dev
  libboost-dev libsqlite3-dev libpq-dev postgresql
)
# The web page: the WebAssembly compiler, the font cutter that keeps the download small,
# and a browser for its test.
if [ "${1:-}" = "--web" ]; then
  packages+=(emscripten python3-fonttools chromium)
fi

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
