#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the package as a stranger meets it: the
# include tree holds only orrelin/ and none of the fill's internals, the core library carries no
# scene symbol, and the consumer project in this folder configures against it with
# find_package(Orrelin), compiles every installed header on its own, and renders the frame
# orrelin-frame renders, byte for byte, on every fill path this machine runs. The same consumer
# is then built with the source tree added as a subdirectory, and draws the same bits.
#   check_package.sh BUILD_DIR ORRELIN_FRAME CXX_COMPILER CXX_FLAGS LINKER_FLAGS
set -euo pipefail
build=$1 frame_tool=$2 compiler=$3 cxx_flags=$4 linker_flags=$5
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_package: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

top=$(cd "$prefix/include" && find . -mindepth 1 -maxdepth 1 | sort | tr '\n' ' ')
[ "$top" = "./orrelin " ] || fail "the include folder holds more than orrelin/: $top"
[ -f "$prefix/include/orrelin/scene/scene.h" ] && [ ! -e "$prefix/include/orrelin/demo" ] ||
  fail "the scene's headers are not installed under orrelin/scene/ alone"
for internal in span_kernels.h span_sums.h trapezoid_fill.h check.h pixel.h convert.h; do
  found=$(find "$prefix" -name "$internal")
  [ -z "$found" ] || fail "an internal header is installed: $found"
done

core=$(find "$prefix" -name 'liborrelin.a' | head -n 1)
[ -n "$core" ] || fail "liborrelin.a is not installed"
scene_symbols=$(nm -C --defined-only "$core" | grep -E ' (orrelin::)?(scene_|cube_|checker_)' || true)
[ -z "$scene_symbols" ] || fail "the core library defines scene symbols: $scene_symbols"
model_symbols=$(nm -C --defined-only "$core" | grep -E 'orrelin::model_|stbi' || true)
[ -z "$model_symbols" ] || fail "the core library defines model symbols: $model_symbols"
[ -f "$prefix/include/orrelin/model/model.h" ] && [ -n "$(find "$prefix" -name 'liborrelin_model.a')" ] ||
  fail "the model library or its headers are not installed"
# Every name the libraries give a program lives in namespace orrelin (the C++ library's own
# template copies, the compiler's references to exception types and the sanitizers' reserved names
# aside).
for lib in "$core" "$(find "$prefix" -name 'liborrelin_scene.a' | head -n 1)" \
  "$(find "$prefix" -name 'liborrelin_model.a' | head -n 1)"; do
  outside=$(nm -C --defined-only --extern-only "$lib" | awk 'NF >= 3 && $2 ~ /^[TDBRV]$/' |
    grep -v -E ' (orrelin::|std::|__|typeinfo|vtable|VTT|guard variable for std|TLS (init|wrapper) function for orrelin::|DW\.ref\.)' || true)
  [ -z "$outside" ] || fail "$(basename "$lib") defines names outside namespace orrelin: $outside"
done

consumer_build() { # folder, then extra configure arguments
  local dir=$1
  shift
  { cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
      -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_EXE_LINKER_FLAGS="$linker_flags" "$@" &&
      cmake --build "$dir"; } >"$dir.log" 2>&1 || { cat "$dir.log"; fail "the consumer in $dir does not build"; }
}
model=$here/../models/crate.obj
consumer_build "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" -DORRELIN_INCLUDE_ROOT="$prefix/include" \
  -DORRELIN_TEST_MODEL="$model"
consumer_build "$work/subdirectory" -DORRELIN_SOURCE_DIR="$here/../.."

"$frame_tool" --mode texture --size 320x240 --out "$work/expected.png" --raw "$work/expected.raw"
checked=0
for path in reference portable avx2; do
  "$frame_tool" --fill "$path" --out "$work/probe.png" 2>/dev/null || continue # not on this machine
  "$work/consumer/consumer" "$work/$path.raw" "$path"
  cmp -s "$work/expected.raw" "$work/$path.raw" || fail "the consumer's frame on $path differs"
  "$work/subdirectory/consumer" "$work/sub-$path.raw" "$path"
  cmp -s "$work/expected.raw" "$work/sub-$path.raw" ||
    fail "the frame of the consumer that adds the source tree differs on $path"
  checked=$((checked + 1))
done
[ "$checked" -ge 2 ] || fail "fewer than two fill paths were checked"

# The first-triangle program built with pkg-config alone, as a Makefile would build it, draws
# what the CMake-built one draws.
pc="$prefix/lib/pkgconfig"
[ -f "$pc/orrelin.pc" ] || pc=$(dirname "$(find "$prefix" -name orrelin.pc | head -n 1)")
read -r -a pc_cflags <<<"$(PKG_CONFIG_PATH=$pc pkg-config --cflags orrelin)"
read -r -a pc_libs <<<"$(PKG_CONFIG_PATH=$pc pkg-config --libs orrelin)"
read -r -a extra_cxx <<<"$cxx_flags"
read -r -a extra_ld <<<"$linker_flags"
"$compiler" -std=c++20 "${extra_cxx[@]}" -Wall -Wextra -Werror -include "$here/std_in_scope.h" \
  "${pc_cflags[@]}" "$here/../../examples/first_triangle.cpp" "${pc_libs[@]}" "${extra_ld[@]}" \
  -o "$work/first_triangle_pc" || fail "the first-triangle program does not build with pkg-config"
"$work/consumer/first_triangle" "$work/cmake.ppm" >/dev/null
"$work/first_triangle_pc" "$work/pkg-config.ppm" >/dev/null
cmp -s "$work/cmake.ppm" "$work/pkg-config.ppm" ||
  fail "the first-triangle program draws other bits when built with pkg-config"

# The installed orrelin-frame, run as the consumer's test through Orrelin::orrelin-frame, draws
# the model as the model library does for a program of the consumer's, built with CMake and
# with pkg-config alone; that program reads the tool's PNG back and compares it with its own.
ctest --test-dir "$work/consumer" --output-on-failure >"$work/ctest.log" 2>&1 ||
  { cat "$work/ctest.log"; fail "the consumer's test of the imported orrelin-frame fails"; }
grep -q "100% tests passed, 0 tests failed out of 1$" "$work/ctest.log" ||
  fail "the consumer has no test of the imported orrelin-frame"
"$compiler" -std=c++20 "${extra_cxx[@]}" -Wall -Wextra -Werror "${pc_cflags[@]}" \
  "$here/model_frame.cpp" "${pc_libs[@]}" "${extra_ld[@]}" -o "$work/model_frame_pc" ||
  fail "the model program does not build with pkg-config"
"$work/consumer/model_frame" "$model" "$work/model-cmake.png" "$work/consumer/frame_tool.png" ||
  fail "the model library's frame differs from orrelin-frame's"
"$work/model_frame_pc" "$model" "$work/model-pc.png" "$work/consumer/frame_tool.png" ||
  fail "the model program built with pkg-config draws other bits than orrelin-frame"
cmp -s "$work/model-cmake.png" "$work/consumer/frame_tool.png" ||
  fail "the model library's PNG file differs from orrelin-frame's"

# The Python module, where this build has one, is installed where Debian's Python finds modules
# below the prefix, and draws there what the tool draws.
if compgen -G "$build/python/orrelin*.so" >/dev/null; then
  module=$(find "$prefix" -name 'orrelin*.so' -path '*/dist-packages/*' | head -n 1)
  [ -n "$module" ] || fail "the Python module is not installed into a dist-packages folder"
  PYTHONPATH=$(dirname "$module") PYTHONDONTWRITEBYTECODE=1 "${ORRELIN_PYTHON:-/usr/bin/python3}" -c '
import sys, numpy, orrelin
frame = orrelin.render_model(sys.argv[1], size=(320, 240))
sys.exit(0 if numpy.array_equal(frame, orrelin.read_png(sys.argv[2])) else 1)' \
    "$model" "$work/consumer/frame_tool.png" || fail "the installed Python module draws other bits"
fi
echo "check_package: the installed package renders the same bits on $checked fill paths, with CMake and pkg-config; the model library and the imported orrelin-frame agree"
