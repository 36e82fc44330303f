#!/usr/bin/env bash
# Figures of the desktop front end under Xvfb and Mesa's llvmpipe, from a release build:
#   - the render benchmarks (the race of level 20 with 35 cars at 1280x720, among others),
#   - the time from starting the game to the end of a run whose first frame is its last
#     (the first frame's time plus shutting down: an upper bound), best and median of 5,
#   - the peak memory of a 5 s windowed race of level 20 in mode 2 with the throttle held,
#   - optionally (--screenshots DIR) two pictures of races a few seconds in: level 1 by the
#     lake and level 21 in the desert.
# Usage: tools/frontend-figures.sh [--screenshots DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

shots=""
if [ "${1:-}" = "--screenshots" ]; then
  shots="${2:?a folder for the pictures}"
fi

cmake --preset release >/dev/null
cmake --build --preset release --target motovia motovia_bench >/dev/null
game=build/release/motovia
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No sound card here: OpenAL mixes into nothing.
export ALSOFT_DRIVERS=null
xvfb=(xvfb-run -a -s "-screen 0 1280x720x24")

echo "cores: $(nproc)"

echo "== render benchmarks (1280x720 offscreen)"
build/release/bench/motovia_bench --benchmark_filter='BM_Draw|BM_RaceFrameWithFullTraffic' \
  --benchmark_counters_tabular=true

echo "== start to first frame (window, race of level 1)"
printf '0 quit\n' >"$work/quit.txt"
cat >"$work/first-frame.sh" <<EOF
for i in 1 2 3 4 5; do
  start=\$(date +%s%N)
  "$game" --scene race --level 1 --data-dir "$work/data\$i" --script "$work/quit.txt" >/dev/null 2>&1
  echo \$(( (\$(date +%s%N) - start) / 1000000 ))
done
EOF
"${xvfb[@]}" bash "$work/first-frame.sh" | sort -n >"$work/first.txt"
echo "start to exit after the first frame, ms: $(tr '\n' ' ' <"$work/first.txt")"
echo "best $(head -1 "$work/first.txt") ms, median $(sed -n 3p "$work/first.txt") ms"

echo "== peak memory (window, 5 s of the race of level 20, mode 2, throttle held)"
printf '0.6 tap btButtons\n0.7 key-down W\n' >"$work/ride.txt"
"${xvfb[@]}" /usr/bin/time -v "$game" --scene race --level 20 --mode 2 --debug \
  --data-dir "$work/data-memory" --script "$work/ride.txt" --seconds 5 \
  >/dev/null 2>"$work/time.txt" || true
grep -E "Maximum resident set size|Elapsed" "$work/time.txt"

if [ -n "$shots" ]; then
  mkdir -p "$shots"
  # A new rider: choose button steering, wait out the countdown, ride through the traffic.
  printf '0.6 tap btButtons\n0.7 key-down W\n' >"$work/shot.txt"
  for level in 1 21; do
    "${xvfb[@]}" "$game" --scene race --level "$level" --debug --data-dir "$work/data-shot$level" \
      --script "$work/shot.txt" --seconds 15 --screenshot "$shots/race-level$level.png" \
      >/dev/null 2>&1
    echo "picture: $shots/race-level$level.png"
  done
fi
