#!/usr/bin/env bash
# Runs one Windows program in the tests' Wine session under a deadline and returns its status.
#
#   wine_run.sh SESSION SECONDS PROGRAM.exe [ARGUMENTS...]
set -euo pipefail

session=$1 seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine_lib.sh
source "$here/wine_lib.sh"
[ -f "$session/env" ] || fail "no Wine session in $session"
# shellcheck disable=SC1091
source "$session/env"
log=$(mktemp "${TMPDIR:-/tmp}/orrelin-wine-run.XXXXXX")
trap 'rm -f "$log"' EXIT
run_wine "$seconds" "$log" "$@"
