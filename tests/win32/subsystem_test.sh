#!/usr/bin/env bash
# The subsystem field of each program's PE header: orrelin.exe is a GUI program (2), so Explorer
# starts it without a console; orrelin-frame.exe a console program (3), whose output and status
# a command line sees.
#
#   subsystem_test.sh OBJDUMP gui=PROGRAM.exe console=PROGRAM.exe...
set -euo pipefail

objdump=$1
shift
status=0
for pair in "$@"; do
  kind=${pair%%=*} exe=${pair#*=}
  case $kind in
    gui) expected=00000002 ;;
    console) expected=00000003 ;;
    *) echo "FAIL: unknown subsystem kind '$kind'" >&2; exit 2 ;;
  esac
  field=$("$objdump" -p "$exe" | sed -n 's/^Subsystem[[:space:]]*\([0-9a-fA-F]*\).*/\1/p')
  if [ "$field" = "$expected" ]; then
    echo "$(basename "$exe"): subsystem $field ($kind)"
  else
    echo "FAIL: $exe: subsystem '${field:-none}', expected $expected ($kind)" >&2
    status=1
  fi
done
exit "$status"
