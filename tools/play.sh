#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in a window at its intro.
# Arguments go to the game (see build/release/motovia --help), e.g.
# tools/play.sh --scene race --level 1, or tools/play.sh --headless --scene demo --seconds 2.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target motovia
exec build/release/motovia "$@"
