#!/usr/bin/env bash
# Starts a built demo (the first argument, else build/release/demo/orrelin) in the session there
# is, with ORRELIN_VERBOSE=1 so that it names the window system it opened on; without a display,
# says how to get one and ends with 1. scripts/run.sh builds the demo and ends here.
set -euo pipefail
demo="${1:-build/release/demo/orrelin}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is set (neither WAYLAND_DISPLAY nor DISPLAY). To run without a desktop, start a virtual one:" >&2
  echo "  Xvfb :99 -screen 0 1280x1024x24 & DISPLAY=:99 $demo" >&2
  exit 1
fi
ORRELIN_VERBOSE="${ORRELIN_VERBOSE:-1}" exec "$demo"
