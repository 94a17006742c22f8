#!/usr/bin/env bash
# orrelin.exe under Wine, driven from outside through X as a user would.
#
#   demo_test.sh CASE SESSION WORK X_PROBE ORRELIN_EXE LINUX_FRAME
#
#   frames  the window "Orrelin v1.0" with a 960 x 720 client area shows, bit for bit, what the Linux
#           orrelin-frame renders for the start state, after one, two and three Space presses;
#           then Escape ends the program with status 0
#   close   a WM_DELETE_WINDOW request to the window (the close box) ends it with status 0
set -euo pipefail

case_name=$1 session=$2 work=$3 probe=$4 exe=$5 linux_frame=$6
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine_lib.sh
source "$here/wine_lib.sh"
[ -f "$session/env" ] || fail "no Wine session in $session"
# shellcheck disable=SC1091
source "$session/env"

rm -rf "$work"
mkdir -p "$work"
cd "$work"

for mode in wireframe texture color; do
  run_limited 60 "$linux_frame" --mode "$mode" --out "$mode.png" --raw "$mode.raw" || fail "orrelin-frame --mode $mode"
done

demo_pid=
cleanup() {
  if [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2>/dev/null; then
    kill -TERM "$demo_pid" 2>/dev/null || true
    sleep 1
    kill -KILL "$demo_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# Its output goes to a file: a helper process that Wine starts could otherwise hold the test's pipe.
start_limited 120 wine "$exe" </dev/null >orrelin.log 2>&1
demo_pid=$started_pid

# The window, found by its title; Wine's X window for it is the client area.
read -r window width height < <(run_limited 30 "$probe" find "Orrelin v1.0" 20000) ||
  fail "no window titled \"Orrelin v1.0\""
echo "window $window: ${width} x ${height}"
if [ "$width" != 960 ] || [ "$height" != 720 ]; then
  fail "client area is ${width} x ${height}, not 960 x 720"
fi

shows() {
  run_limited 30 "$probe" wait-frame "$window" "$1.raw" 10000 "shown-$2.raw" ||
    fail "the window does not show the $1 frame ($2); see $work/shown-$2.raw"
  echo "shows the $1 frame ($2)"
}

# Keys are held for about 100 ms, so that at least one frame reads them down.
press() {
  run_limited 10 "$probe" key "$window" "$1" 100 || fail "cannot press $1"
}

shows wireframe start
case $case_name in
  frames)
    press space
    shows texture one-space
    press space
    shows color two-spaces
    press space
    shows wireframe three-spaces
    press Escape
    what="Escape"
    ;;
  close)
    run_limited 10 "$probe" close "$window" || fail "cannot send WM_DELETE_WINDOW"
    what="the close request"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac

status=0
wait_limited "$demo_pid" 20 || status=$?
demo_pid=
[ "$status" -eq 0 ] || fail "orrelin.exe ended with status $status after $what"
echo "orrelin.exe ended with status 0 after $what"
