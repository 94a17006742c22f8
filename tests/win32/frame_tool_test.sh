#!/usr/bin/env bash
# orrelin-frame.exe under Wine writes the same raw bytes as the Linux build, and a PNG of the same
# pixels, for each case below.
#
#   frame_tool_test.sh SESSION WORK X_PROBE FRAME_EXE LINUX_FRAME
set -euo pipefail

session=$1 work=$2 probe=$3 exe=$4 linux_frame=$5
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine_lib.sh
source "$here/wine_lib.sh"
[ -f "$session/env" ] || fail "no Wine session in $session"
# shellcheck disable=SC1091
source "$session/env"

rm -rf "$work"
mkdir -p "$work"
cd "$work"

cases=(
  "--mode wireframe"
  "--mode texture"
  "--mode color"
  "--mode 7 --angle 0.3 --distance 2.75 --size 321x203"
  "--mode texture --angle -2.5 --distance 1.9 --size 640x480"
  "--mode color --angle 100 --distance -4"
)
n=0
for args in "${cases[@]}"; do
  n=$((n + 1))
  # shellcheck disable=SC2086
  run_limited 60 "$linux_frame" $args --out "linux-$n.png" --raw "linux-$n.raw" || fail "Linux orrelin-frame $args"
  # shellcheck disable=SC2086
  run_wine 60 "wine-$n.log" "$exe" $args --out "wine-$n.png" --raw "wine-$n.raw" || fail "orrelin-frame.exe $args"
  cmp "wine-$n.raw" "linux-$n.raw" || fail "raw frames differ for: $args"
  run_limited 30 "$probe" png-matches "wine-$n.png" "linux-$n.raw" || fail "the PNG from Wine does not hold the frame for: $args"
  echo "same frame: $args"
done
