#!/usr/bin/env bash
# Fuzzes the save file's reader with libFuzzer (Debian's clang), starting from the save files
# mono's formatter wrote. Usage: tools/fuzz.sh [SECONDS] (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
out=build/fuzz
mkdir -p "$out/corpus"
cp tests/data/nrbf/*.save "$out/corpus/"
clang++ -std=c++20 -g -O1 -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  fuzz/NrbfFuzz.cpp platform/storage/NrbfReader.cpp platform/storage/NrbfWriter.cpp \
  platform/storage/NrbfSaveRecord.cpp -o "$out/nrbf_fuzz"
# Inputs of up to 64 KiB: more than any save file, enough for every record shape.
"$out/nrbf_fuzz" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=1024 -timeout=10 \
  -print_final_stats=1 "$out/corpus"
