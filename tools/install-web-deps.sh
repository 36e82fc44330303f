#!/usr/bin/env bash
# Installs what the web page's build and test need on top of the desktop's (see
# tools/install-deps.sh --web); a plain desktop build does not need these.
set -euo pipefail
exec "$(dirname "$0")/install-deps.sh" --web
