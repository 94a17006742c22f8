#!/usr/bin/env bash
# Statically linked Windows programs: each imports only KERNEL32, USER32, GDI32 and the C runtime.
#
#   imports_test.sh OBJDUMP PROGRAM.exe...
set -euo pipefail

objdump=$1
shift
status=0
for exe in "$@"; do
  mapfile -t dlls < <("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort)
  [ ${#dlls[@]} -gt 0 ] || { echo "FAIL: $exe: no imports found" >&2; status=1; continue; }
  for dll in "${dlls[@]}"; do
    case $dll in
      kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll) ;;
      *) echo "FAIL: $exe imports $dll" >&2; status=1 ;;
    esac
  done
  echo "$(basename "$exe"): ${dlls[*]}"
done
exit "$status"
