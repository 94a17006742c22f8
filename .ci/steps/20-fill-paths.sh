#!/usr/bin/env bash
# The suite again on each fill path this processor runs, chosen through ORRELIN_FILL: every path
# must pass every test on its own, not just the ones that compare it with the reference. The
# window tests are left out here (the first run covers them on the default path).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${ORRELIN_FILL_BUILD:-build/ci-release}
for path in reference portable avx2; do
  if ! "$build/tools/orrelin-frame" --fill "$path" --size 1x1 --out "$build/fill-probe.png" 2>/dev/null; then
    echo "== fill path $path: not available on this processor, skipped"
    continue
  fi
  echo "== the suite on the $path fill path"
  ORRELIN_FILL=$path ctest --test-dir "$build" -LE e2e -j "$(nproc)" --output-on-failure --timeout 600
done
rm -f "$build/fill-probe.png"
