#!/usr/bin/env bash
# Installs what is missing, builds the demo's web page with emscripten and serves it on this
# machine only, at http://127.0.0.1:8080/ (ORRELIN_WEB_PORT sets another port), until Ctrl+C.
# A port that is taken, or not a port, is said in one line, with status 1 or 2.
set -euo pipefail
cd "$(dirname "$0")/.."

port=${ORRELIN_WEB_PORT:-8080}
if ! [[ $port =~ ^[0-9]{1,5}$ ]] || [ "$((10#$port))" -lt 1 ] || [ "$((10#$port))" -gt 65535 ]; then
  echo "web.sh: ORRELIN_WEB_PORT=$port is not a port number from 1 to 65535" >&2
  exit 2
fi
port=$((10#$port))

bash scripts/install-deps.sh build web
# emscripten's tools need Debian's acorn module, which a node other than Debian's finds only here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcmake cmake --preset web
cmake --build --preset web --target orrelin

# python3 -m http.server, except that the address is printed only once the port is ours, and a
# port that cannot be had gets one line instead of a traceback.
exec python3 - "$port" build/web/page <<'EOF'
import errno, functools, http.server, sys

port, folder = int(sys.argv[1]), sys.argv[2]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
except OSError as e:
    if e.errno == errno.EADDRINUSE:
        why = f"port {port} is taken: another program listens on it"
    elif e.errno == errno.EACCES:
        why = f"port {port} needs privileges this user does not have"
    else:
        why = f"cannot serve on port {port}: {e.strerror}"
    other = port + 1 if e.errno == errno.EADDRINUSE and port < 65535 else 8080
    print(f"web.sh: {why}. Choose another with ORRELIN_WEB_PORT, for example "
          f"ORRELIN_WEB_PORT={other} bash scripts/web.sh", file=sys.stderr)
    sys.exit(1)
print(f"Orrelin in a web page: http://127.0.0.1:{port}/ (Ctrl+C stops the server)", flush=True)
with server:
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        print()
EOF
