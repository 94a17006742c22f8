#!/usr/bin/env bash
# The demo in a web page, in a real browser: the page is built with emscripten and loaded from
# loopback into headless Chromium, driven through ChromeDriver by Selenium (tests/web/page_test.py).
# Its canvas must hold the native orrelin-frame's frames to the bit, its keys must act and never
# scroll the page, and Escape and the close control must each stop the loop. The web screen's own
# tests run in a page of their own. The WebAssembly orrelin-frame and exactness tests run under
# node in .ci/steps/25-platforms.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/install-deps.sh build web
# emscripten's tools need Debian's acorn module, which a node other than Debian's finds only here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcmake cmake --preset web > /dev/null
cmake --build --preset web --target orrelin orrelin_web_screen_tests

reference=${ORRELIN_WEB_REFERENCE:-build/ci-release}
if [ ! -x "$reference/tools/orrelin-frame" ]; then
  cmake --preset ci-release
  cmake --build --preset ci-release --target orrelin-frame
fi
# Debian's Selenium is a module of Debian's Python.
timeout 600 "${ORRELIN_PYTHON:-/usr/bin/python3}" tests/web/page_test.py build/web/page \
  "$reference/tools/orrelin-frame" build/web/page-test build/web/screen-test
