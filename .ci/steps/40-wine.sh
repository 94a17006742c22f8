#!/usr/bin/env bash
# The Windows build: cross-compiled with mingw-w64 and statically linked, then run under Wine on a
# virtual X display, its pixels compared bit for bit with the Linux build's.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/install-deps.sh

cmake --preset mingw -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build --preset mingw

# The reference pixels come from orrelin-frame built for this machine.
linux_frame=$PWD/build/ci-release/tools/orrelin-frame
if [ ! -x "$linux_frame" ]; then
  cmake --preset ci-release
  cmake --build --preset ci-release --target orrelin-frame
fi

cmake -S tests/win32 -B build/wine-tests -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DORRELIN_WIN32_BUILD="$PWD/build/mingw" -DORRELIN_LINUX_FRAME="$linux_frame"
cmake --build build/wine-tests
ctest --test-dir build/wine-tests --output-on-failure --timeout 300
