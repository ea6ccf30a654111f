#!/usr/bin/env bash
# Benchmark (not a test): decoding speed of mpegdll.dll against the reference
# decoders on one 3-minute MP3 made here with sox and lame.
#   1. mpegdll.dll vs libmpg123 called directly, both under Wine (the ratio);
#   2. for scale, Debian's mpg123 program on Linux decoding the same file.
# Usage: platform/mpegdll/bench/run-bench.sh BUILD_DIR   (a win64 build folder)
set -euo pipefail
HERE=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:?usage: run-bench.sh BUILD_DIR}" && pwd)
cmake --build "$BUILD" --target mpegdll mpegdll_bench -j4 >/dev/null
work=$BUILD/bench-data
mkdir -p "$work"
if [ ! -f "$work/bench.mp3" ]; then
  sox -n -r 44100 -c 2 "$work/bench.wav" synth 180 pluck C3 pluck E3 tremolo 3 60
  lame --quiet -b 128 "$work/bench.wav" "$work/bench.mp3" && rm "$work/bench.wav"
fi
"$HERE/scripts/wine-prefix" "$BUILD" >/dev/null
. "$HERE/scripts/wine-env" "$BUILD"
$WINE "$BUILD/bin/mpegdll_bench.exe" "Z:$work/bench.mp3" 11 2>/dev/null
best=
for i in 1 2 3 4 5; do
  t0=$(date +%s.%N); mpg123 -q -w "$work/linux.wav" "$work/bench.mp3"; t1=$(date +%s.%N)
  t=$(echo "$t1 - $t0" | bc -l)
  if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
done
printf 'mpg123 -w on Linux:            %.4f s\n' "$best"
$WINESERVER -k >/dev/null 2>&1 || true
