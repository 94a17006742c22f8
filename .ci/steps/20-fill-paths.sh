#!/usr/bin/env bash
# Every fill path this processor runs, chosen through ORRELIN_FILL, for the tests whose result
# depends on the default path: those labelled fill (ctest -L fill). The rest of the suite sets
# each path itself and is not run again here: the golden cases hash every path against the
# references, the kernel and fill tests compare each path with the reference walk, and the
# canaries, the threaded and mesh scenes and most allocation counts loop over the paths; the frame
# loop's allocation case already runs once per path (tests/hardening/CMakeLists.txt). Left are the
# cases that draw on the path device_init gives (triangles, meshes, clipping, culling, the frame
# loop, the tools, the first triangle, threads started and ended) and compare it with no other.
# They were found by making one path stop the program whenever a device that took the default
# filled with it: those cases stopped with ORRELIN_FILL naming that path, and passed with it
# naming another. The window tests are left out (the first run covers them on the default path),
# and so is the package test, which compares every path with the default one itself.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${ORRELIN_FILL_BUILD:-build/ci-release}
for path in reference portable avx2; do
  if ! "$build/tools/orrelin-frame" --fill "$path" --size 1x1 --out "$build/fill-probe.png" 2>/dev/null; then
    echo "== fill path $path: not available on this processor, skipped"
    continue
  fi
  echo "== the default-path cases on the $path fill path"
  ORRELIN_FILL=$path ctest --test-dir "$build" -L fill --no-tests=error -j "$(nproc)" \
    --output-on-failure --timeout 600
done
rm -f "$build/fill-probe.png"
