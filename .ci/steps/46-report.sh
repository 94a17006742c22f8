#!/usr/bin/env bash
# orrelin-frame's --report page in headless Chromium, driven through ChromeDriver by Selenium as
# the web page's tests are (tests/tools/report_page_test.py): it loads without an error or a
# script, and its pictures are the run's files.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/install-deps.sh build web
reference=build/ci-release
if [ ! -x "$reference/tools/orrelin-frame" ]; then
  cmake --preset ci-release
  cmake --build --preset ci-release --target orrelin-frame
fi
timeout 300 "${ORRELIN_PYTHON:-/usr/bin/python3}" tests/tools/report_page_test.py \
  "$reference/tools/orrelin-frame" tests/models
