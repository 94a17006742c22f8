#!/usr/bin/env bash
# Installs what is missing, builds the demo and orrelin-frame, and starts the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build x11 wayland
cmake --preset release
cmake --build --preset release --target orrelin orrelin-frame
echo "Built build/release/demo/orrelin and build/release/tools/orrelin-frame" \
     "(build/release/tools/orrelin-frame --help says how to render a frame to a PNG)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is set (neither WAYLAND_DISPLAY nor DISPLAY). To run without a desktop, start a virtual one:" >&2
  echo "  Xvfb :99 -screen 0 1280x1024x24 & DISPLAY=:99 build/release/demo/orrelin" >&2
  exit 1
fi
exec build/release/demo/orrelin
