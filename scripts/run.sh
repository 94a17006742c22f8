#!/usr/bin/env bash
# Installs what is missing, builds the demo and orrelin-frame, and starts the demo
# (scripts/start-demo.sh), which names the window system it opens on.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build x11 wayland
cmake --preset release
cmake --build --preset release --target orrelin orrelin-frame
echo "Built build/release/demo/orrelin and build/release/tools/orrelin-frame" \
     "(build/release/tools/orrelin-frame --help says how to render a frame to a PNG)"
exec bash scripts/start-demo.sh build/release/demo/orrelin
