#!/bin/sh
# Rebuilds the save-file fixtures in this folder with mono's binary formatter.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mcs -target:library -out:"$work/Motovia.Platform.dll" "$here/Vector2.cs"
mcs -target:library -out:"$work/Motovia.dll" -r:"$work/Motovia.Platform.dll" "$here/SaveData.cs"
mcs -out:"$work/SaveTool.exe" -r:"$work/Motovia.dll" -r:"$work/Motovia.Platform.dll" "$here/SaveTool.cs"
mono "$work/SaveTool.exe" write "$here"
