#!/usr/bin/env bash
# Installs, from Debian's archive, what building, running and testing the game needs.
# Safe to run again: packages already present are left as they are.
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
