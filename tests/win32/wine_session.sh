#!/usr/bin/env bash
# One Wine session for the tests: a virtual X display, a fresh Wine prefix in a temporary folder
# and a persistent wineserver, described by SESSION/env for the tests to source.
#
#   wine_session.sh start SESSION    Xvfb, wineboot, then `wineserver -p`
#   wine_session.sh stop SESSION     `wineserver -k`, Xvfb killed by its pid, prefix removed
set -euo pipefail

action=$1
session=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine_lib.sh
source "$here/wine_lib.sh"

start() {
  stop_quietly
  rm -rf "$session"
  mkdir -p "$session"
  local root
  root=$(mktemp -d "${TMPDIR:-/tmp}/orrelin-wine.XXXXXX")
  echo "$root" > "$session/root"

  # -displayfd picks a free display number and reports it once the server accepts clients.
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$session/display" </dev/null >"$session/xvfb.log" 2>&1 &
  echo $! > "$session/xvfb.pid"
  local tries=0
  while [ ! -s "$session/display" ]; do
    kill -0 "$(cat "$session/xvfb.pid")" 2>/dev/null || { cat "$session/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
    [ "$tries" -lt 100 ] || { echo "Xvfb gave no display within 10s" >&2; exit 1; }
    sleep 0.1
    tries=$((tries + 1))
  done

  cat > "$session/env" <<ENV
export DISPLAY=:$(head -n1 "$session/display")
export WINEPREFIX=$root/prefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
ENV
  # shellcheck disable=SC1091
  source "$session/env"

  # wineboot returns before the prefix is ready; the first wineserver exits once it is.
  run_limited 180 wineboot --init </dev/null >"$session/wineboot.log" 2>&1
  run_limited 180 wineserver -w
  run_limited 30 wineserver -p </dev/null >>"$session/wineboot.log" 2>&1
  # The first program starts the prefix's services, which stay with the persistent server and keep
  # the output files they inherit: let them inherit the log, not a test's output.
  run_limited 120 wine cmd.exe /c exit 0 </dev/null >>"$session/wineboot.log" 2>&1
  echo "Wine session on $DISPLAY, prefix $WINEPREFIX"
}

stop_quietly() {
  [ -f "$session/env" ] || return 0
  # shellcheck disable=SC1091
  source "$session/env"
  run_limited 30 wineserver -k >/dev/null 2>&1 || true
  if [ -f "$session/xvfb.pid" ]; then
    local pid
    pid=$(cat "$session/xvfb.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  if [ -f "$session/root" ]; then rm -rf "$(cat "$session/root")"; fi
  rm -f "$session/env" "$session/xvfb.pid" "$session/root" "$session/display"
}

case $action in
  start) start ;;
  stop) stop_quietly ;;
  *) echo "usage: $0 start|stop SESSION" >&2; exit 2 ;;
esac
