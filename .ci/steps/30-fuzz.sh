#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan, nothing recovers) and runs each one for a
# fixed time from its checked-in seed corpus. Any crash, sanitizer report, failed check or
# timeout fails the step; the input that caused it is kept in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${ORRELIN_FUZZ_SECONDS:-60}
build=build/fuzz
cmake --preset fuzz
cmake --build --preset fuzz
mkdir -p "$build/artifacts"
# The symbolizer that belongs to this clang names the frames of a finding's stack.
symbolizer=$(clang++ -print-prog-name=llvm-symbolizer)
if [ -x "$symbolizer" ]; then
  export ASAN_SYMBOLIZER_PATH=$symbolizer
fi

# Per-input time limits. In the trapezoid target a span that starts far left of the device steps
# its attributes across the hidden columns one by one (see its header), so an input may take
# seconds there; everything else is quick. The loaders charge every cost against their budget
# before paying it, so one input takes milliseconds; and no single allocation may pass 1 GiB
# (-malloc_limit_mb), which a file of a few bytes that makes the decoder reserve what its chunks
# claim would.
declare -A timeout=([draw_triangle]=30 [draw_mesh]=30 [trapezoid]=120 [sample]=10 [line]=30
                    [load_obj]=10 [load_gltf]=10 [load_glb]=10 [png_read]=10 [texture_decode]=10)
for target in draw_triangle draw_mesh trapezoid sample line load_obj load_gltf load_glb png_read \
              texture_decode; do
  echo "== fuzz $target for ${seconds}s"
  scratch=$(mktemp -d)
  # New inputs go to the scratch folder; the checked-in corpus is only read.
  status=0
  "$build/fuzz/${target}_fuzzer" "$scratch" "fuzz/corpus/$target" \
    -max_total_time="$seconds" -timeout="${timeout[$target]}" -rss_limit_mb=2048 \
    -malloc_limit_mb=1024 \
    -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 \
    > "$build/$target.log" 2>&1 || status=$?
  tail -n 30 "$build/$target.log"
  rm -rf "$scratch"
  if [ "$status" -ne 0 ]; then
    echo "fuzz $target failed (exit $status); inputs kept in $build/artifacts" >&2
    exit 1
  fi
done
