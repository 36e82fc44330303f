#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in a window on the race of
# level 1. Arguments, when given, go to the game instead (see build/release/motovia --help),
# e.g. tools/play.sh --scene intro, or tools/play.sh --headless --scene demo --seconds 2.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target motovia
if [ $# -eq 0 ]; then
  set -- --scene race --level 1
fi
exec build/release/motovia "$@"
