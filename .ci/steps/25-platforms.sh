#!/usr/bin/env bash
# Other processors and another compiler draw the same bits. The core, the scene, orrelin-frame
# and the exactness tests (the golden cases, and the bit patterns of math and pipeline) are
# cross-built for aarch64, s390x (big-endian) and i686 with Debian's cross compilers and run under
# qemu-user, built for WebAssembly with emscripten and run under node, and built again for this
# machine with clang. Each build must pass those tests, whose golden hashes were recorded on
# x86-64, and write --raw frames byte-identical to this machine's GCC build on every fill path it
# runs. Any bit that differs fails the step.
#
# Only what runs is built, for a CI machine of two cores. The raster and scene unit tests stay
# with the main suite: they compare one build's fill paths and kernels with each other, and the
# golden cases already hold every path of every build to the recorded bits. Under qemu the golden
# comparisons of one build's frames with each other (on several drawing threads, and the sweeps
# that must draw alike) are left out for the same reason; they take longer than the rest. The
# WebAssembly build has no threads, so it leaves them out too.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/install-deps.sh build hardening platforms web
# emscripten's tools need Debian's acorn module, which a node other than Debian's finds only here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

jobs=$(nproc)
presets=(cross-aarch64 cross-s390x cross-i686 web ci-clang)
# How each build is configured and its programs started here. The i686 programs run on qemu's
# fullest processor model, which has AVX2, so its AVX2 kernels are checked too.
declare -A configure=([cross-aarch64]="" [cross-s390x]="" [cross-i686]="" [web]="emcmake"
                      [ci-clang]="")
declare -A runner=([cross-aarch64]="qemu-aarch64" [cross-s390x]="qemu-s390x"
                   [cross-i686]="qemu-i386 -cpu max" [web]="node" [ci-clang]="")
# What the build's program files end with: node runs the WebAssembly build's scripts.
declare -A suffix=([web]=.js)
# Builds that leave out the golden comparisons of their own frames with each other.
declare -A trimmed=([cross-aarch64]=1 [cross-s390x]=1 [cross-i686]=1 [web]=1 [ci-clang]=0)
# Golden shards per build: the emulated runs are the slow ones.
declare -A golden_shards=([cross-aarch64]=2 [cross-s390x]=3 [cross-i686]=2 [web]=1 [ci-clang]=1)

# Each build in build/<preset> (ORRELIN_PLATFORMS_PREFIX replaces "build/"), and only what runs.
prefix=${ORRELIN_PLATFORMS_PREFIX:-build/}
targets=(orrelin-frame orrelin_golden_tests orrelin_math_tests orrelin_pipeline_tests)
work=${prefix}platforms
rm -rf "$work"
mkdir -p "$work"

# The frames to compare: every mode close up, the README's three at full size, sizes that leave
# odd rows and columns, the view where whole triangles drop out, the view from behind, and the
# test models.
views=(
  "--mode 0 --angle -2.5 --distance 2.2 --size 320x240"
  "--mode 1 --angle -2.5 --distance 2.2 --size 320x240"
  "--mode 2 --angle -2.5 --distance 2.2 --size 320x240"
  "--mode 3 --angle -2.5 --distance 2.2 --size 320x240"
  "--mode 4 --angle -2.5 --distance 2.2 --size 320x240"
  "--mode 5 --angle -2.5 --distance 2.2 --size 320x240"
  "--mode 6 --angle -2.5 --distance 2.2 --size 320x240"
  "--mode 7 --angle -2.5 --distance 2.2 --size 320x240"
  "--mode wireframe"
  "--mode texture"
  "--mode color"
  "--mode 7 --angle 0.3 --distance 1.9 --size 333x101"
  "--mode 6 --angle 4.1 --distance -3.1 --size 97x211"
  "--mode 7 --angle 1e-7 --distance 3.5 --size 1x1"
  # The test models: parsed numbers, decoded PNG and JPEG texels, the reduced texture, node
  # transforms, lighting and cutting, all the same bits.
  "--model tests/models/crate.obj --yaw 0.5 --pitch 0.35 --size 320x240"
  "--model tests/models/prism.obj --yaw 2.2 --pitch 1.1 --size 97x61"
  "--model tests/models/tower.gltf --mode 7 --yaw -0.4 --pitch 0.5 --size 240x320"
  "--model tests/models/tiles.glb --yaw 0.5 --pitch 0.35 --size 320x240"
  "--model tests/models/banner.gltf --zoom 1.5"
  "--model tests/models/torus.glb --mode 6 --yaw 0.9 --zoom 2.5 --size 320x240"
)

# The reference frames, from orrelin-frame built for this machine by GCC.
reference=${ORRELIN_PLATFORMS_REFERENCE:-build/ci-release}
if [ ! -x "$reference/tools/orrelin-frame" ]; then
  cmake --preset ci-release
  cmake --build --preset ci-release --target orrelin-frame
fi
mkdir -p "$work/reference"
for i in "${!views[@]}"; do
  # shellcheck disable=SC2086
  "$reference/tools/orrelin-frame" ${views[$i]} --out "$work/reference/$i.png" --raw "$work/reference/$i.raw"
done

started=$SECONDS
for preset in "${presets[@]}"; do
  echo "== build $preset"
  # shellcheck disable=SC2086
  ${configure[$preset]} cmake --preset "$preset" -B "$prefix$preset" > "$work/$preset-configure.log" ||
    { cat "$work/$preset-configure.log"; exit 1; }
  cmake --build "$prefix$preset" -j "$jobs" --target "${targets[@]}"
done
echo "== built in $((SECONDS - started)) s"

# Every run is a job of its own, $jobs at a time; each leaves its output in a log and its status
# in a file named after it.
pending=()
job() {
  local name=$1
  shift
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  ( status=0; "$@" > "$work/$name.log" 2>&1 || status=$?; echo "$status" > "$work/$name.status" ) &
  pending+=("$name")
}

# Runs one test program of a build, optionally one shard of it, with a temporary folder of its
# own: the builds' suites run side by side, and some tests name their folders by the test alone.
run_tests() {
  local preset=$1 program=$2 shards=$3 shard=$4
  local filter=- temporary=$work/tmp/$preset-$program-$shard
  mkdir -p "$temporary"
  temporary=$(cd "$temporary" && pwd)
  if [ "${trimmed[$preset]}" = 1 ]; then
    filter=-golden/GoldenThreadsTest.*:golden/SameSweepTest.*
  fi
  # shellcheck disable=SC2086
  TMPDIR=$temporary GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
    ${runner[$preset]} "$prefix$preset/tests/$program${suffix[$preset]:-}" --gtest_brief=1 --gtest_filter="$filter"
}

# Renders every view on every fill path the build runs and compares the raw bytes.
compare_frames() {
  local preset=$1 out=$work/$preset
  local frame="$prefix$preset/tools/orrelin-frame${suffix[$preset]:-}"
  local checked=()
  mkdir -p "$out"
  for fill in reference portable avx2; do
    # shellcheck disable=SC2086
    if ! ${runner[$preset]} "$frame" --fill "$fill" --size 1x1 --out "$out/probe.png" 2>/dev/null; then
      # Only the AVX2 path may be missing: the other two run everywhere.
      [ "$fill" = avx2 ] || { echo "FAIL: orrelin-frame --fill $fill does not run"; return 1; }
      continue
    fi
    for i in "${!views[@]}"; do
      # shellcheck disable=SC2086
      ${runner[$preset]} "$frame" ${views[$i]} --fill "$fill" --out "$out/$i-$fill.png" \
        --raw "$out/$i-$fill.raw"
      cmp "$work/reference/$i.raw" "$out/$i-$fill.raw" ||
        { echo "FAIL: orrelin-frame ${views[$i]} --fill $fill draws other bits"; return 1; }
    done
    checked+=("$fill")
  done
  echo "${#views[@]} frames identical on the ${checked[*]} paths"
}

started=$SECONDS
for preset in "${presets[@]}"; do
  shards=${golden_shards[$preset]}
  for ((shard = 0; shard < shards; shard++)); do
    job "$preset-golden-$shard" run_tests "$preset" golden/orrelin_golden_tests "$shards" "$shard"
  done
  for suite in math pipeline; do
    job "$preset-$suite" run_tests "$preset" "orrelin_${suite}_tests" 1 0
  done
  job "$preset-frames" compare_frames "$preset"
done
wait

failed=0
for name in "${pending[@]}"; do
  status=$(cat "$work/$name.status")
  # A test run that passed must have run tests: a filter that matches none passes too.
  if [ "$status" = 0 ] && [[ $name != *-frames ]] &&
    ! grep -qE '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$work/$name.log"; then
    status="no tests ran"
  fi
  if [ "$status" = 0 ]; then
    echo "ok   $name: $(tail -n 1 "$work/$name.log")"
  else
    echo "FAIL $name (status $status):"
    tail -n 40 "$work/$name.log"
    failed=1
  fi
done
echo "== ran in $((SECONDS - started)) s"
exit "$failed"
