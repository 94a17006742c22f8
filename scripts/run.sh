#!/usr/bin/env bash
# Installs what is missing, builds the demo and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build x11
cmake --preset release
cmake --build --preset release --target orrelin
if [ -z "${DISPLAY:-}" ]; then
  echo "No display is set. To run without a desktop, start a virtual one:" >&2
  echo "  Xvfb :99 -screen 0 1280x1024x24 & DISPLAY=:99 build/release/demo/orrelin" >&2
  exit 1
fi
exec build/release/demo/orrelin
