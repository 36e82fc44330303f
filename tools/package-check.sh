#!/usr/bin/env bash
# Tries the Debian package as a player would: installs build/package/motovia_*.deb with apt,
# checks the menu entry, the AppStream file and the manual page where the system keeps them,
# rides a scripted race with the installed game from another folder, and removes the package
# again (also when a step fails). Needs root or sudo. Usage: tools/package-check.sh [DEB]
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
deb="$(realpath "${1:-$(ls build/package/motovia_*.deb | tail -n 1)}")"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

scratch="$(mktemp -d)"
cleanup() {
  $sudo apt-get remove -y -qq motovia >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

$sudo apt-get install -y -qq --no-install-recommends "$deb"
test "$(command -v motovia)" = /usr/bin/motovia
test -x /usr/bin/motovia-codeservice
desktop-file-validate /usr/share/applications/com.motoviagame.motovia.desktop
appstreamcli validate --no-net /usr/share/metainfo/com.motoviagame.motovia.metainfo.xml
test -s /usr/share/icons/hicolor/256x256/apps/com.motoviagame.motovia.png
test -s /usr/share/man/man6/motovia.6.gz
test -s /usr/share/motovia/fonts/DejaVuSans.ttf

# From a folder of its own, with none of the game's variables set: a new player's first
# ride of level 1 to its finish.
cd "$scratch"
env -u MOTOVIA_SCENES -u MOTOVIA_DATA_DIR motovia --version | grep -q '^motovia [0-9]'
env -u MOTOVIA_SCENES -u MOTOVIA_DATA_DIR HOME="$scratch" XDG_DATA_HOME= \
  motovia --headless --scene race --level 1 --mode 1 \
  --script "$repo/tests/data/race/first_win.txt" --report "$scratch/report.json" 2>"$scratch/err"
if [ -s "$scratch/err" ]; then
  cat "$scratch/err" >&2
  exit 1
fi
grep -q '"raceFinish": true' "$scratch/report.json"
grep -q '"distance": 500.0' "$scratch/report.json"
# The save landed in the player's own data directory.
test -s "$scratch/.local/share/motovia/gamesave.save"
cd "$repo"

$sudo apt-get remove -y -qq motovia >/dev/null
test ! -e /usr/bin/motovia
test ! -e /usr/share/motovia
echo "package $(basename "$deb"): installed, rode a race from another folder, removed: ok"
