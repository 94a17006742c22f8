#!/usr/bin/env bash
# Installs what is missing, builds the demo's web page with emscripten and serves it on this
# machine only, at http://127.0.0.1:8080/ (ORRELIN_WEB_PORT sets another port), until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build web
# emscripten's tools need Debian's acorn module, which a node other than Debian's finds only here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcmake cmake --preset web
cmake --build --preset web --target orrelin
port=${ORRELIN_WEB_PORT:-8080}
echo "Orrelin in a web page: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/page
