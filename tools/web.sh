#!/usr/bin/env bash
# Builds the game for a web browser into build/web/ (index.html, motovia.js, motovia.wasm,
# motovia.data) with Debian's Emscripten, then serves that folder on http://127.0.0.1:8080/.
#   tools/web.sh               build, then serve until Ctrl-C
#   tools/web.sh --build-only  build only
#   PORT=9000 tools/web.sh     serve on another port
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=0
for arg in "$@"; do
  case "$arg" in
    --build-only) build_only=1 ;;
    *) echo "usage: tools/web.sh [--build-only]" >&2; exit 2 ;;
  esac
done

if ! command -v emcc >/dev/null || ! /usr/bin/python3 -c 'import fontTools' 2>/dev/null; then
  echo "web.sh: the web build needs Debian's emscripten and python3-fonttools:" \
    "run tools/install-web-deps.sh" >&2
  exit 1
fi
# Debian's Emscripten finds its JavaScript helpers where Debian's Node.js looks for modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
jobs="${JOBS:-$(nproc)}"
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"

out=build/web
mkdir -p "$out"
for f in index.html motovia.js motovia.wasm motovia.data; do
  cp -f "build/web-cmake/$f" "$out/$f"
done
echo "web.sh: the game is in $out/:"
(cd "$out" && for f in *; do printf '  %-14s %9d bytes, %9d gzipped\n' "$f" "$(stat -c %s "$f")" \
  "$(gzip -9 -c "$f" | wc -c)"; done)
[ "$build_only" = 1 ] && exit 0

port="${PORT:-8080}"
echo "web.sh: play at http://127.0.0.1:$port/ (Ctrl-C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$out" "$port"
