#!/usr/bin/env bash
# Measures Orrelin beside Mesa's llvmpipe in one run and prints one table: ms per frame (median of
# the repetitions) in each mode for Orrelin, llvmpipe on one thread and on all threads, the memset
# floor and the ratios, the size series, and the demo's own pace. Writes into docs/bench (or
# $ORRELIN_BENCH_OUT): the raw JSON, table.md, the size chart size.png and each mode's llvmpipe
# frame as PNG.
#
#   scripts/bench.sh                        # build/release via the release preset
#   ORRELIN_BENCH_BUILD=/tmp/b scripts/bench.sh   # another build directory
#   ORRELIN_BENCH_REPETITIONS=5 scripts/bench.sh  # fewer repetitions (default 25)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
out=${ORRELIN_BENCH_OUT:-docs/bench}
reps=${ORRELIN_BENCH_REPETITIONS:-25}
pace_frames=${ORRELIN_BENCH_PACE_FRAMES:-2000}
mkdir -p "$out"

if [ -n "${ORRELIN_BENCH_BUILD:-}" ]; then
  build=$ORRELIN_BENCH_BUILD
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
else
  build=build/release
  cmake --preset release >/dev/null
fi
peer=$build/bench/peer/orrelin-peer
cmake --build "$build" --target orrelin-bench orrelin-pace
if cmake --build "$build" --target help | grep -q '^orrelin-peer:'; then
  cmake --build "$build" --target orrelin-peer
else
  peer=""
fi

# The machine may be shared: short repetitions in random order spread a burst of other work over
# many benchmarks instead of spoiling one, and the table takes medians.
bench_args=(--benchmark_repetitions="$reps" --benchmark_min_time=0.02 --benchmark_enable_random_interleaving=true
            --benchmark_report_aggregates_only=true --benchmark_out_format=json --benchmark_format=console)

echo "== Orrelin"
"$build/bench/orrelin-bench" "${bench_args[@]}" --benchmark_out="$out/orrelin.json" >/dev/null 2>"$build/orrelin-bench.log"
if [ -n "$peer" ]; then
  echo "== llvmpipe, one thread"
  LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=0 \
    "$peer" --png-dir="$out" "${bench_args[@]}" --benchmark_out="$out/llvmpipe-1.json" >/dev/null 2>"$build/llvmpipe-1.log"
  grep '^orrelin-peer' "$build/llvmpipe-1.log" | tee "$out/llvmpipe-frames.txt"
  echo "== llvmpipe, all threads"
  env -u LP_NUM_THREADS LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
    "$peer" "${bench_args[@]}" --benchmark_out="$out/llvmpipe-all.json" >/dev/null 2>"$build/llvmpipe-all.log"
  grep '^orrelin-peer' "$build/llvmpipe-all.log"
else
  echo "orrelin-peer is not built (EGL or OpenGL ES missing): llvmpipe columns stay empty" >&2
  rm -f "$out/llvmpipe-1.json" "$out/llvmpipe-all.json"
fi
echo "== the demo's pace, $pace_frames frames per mode"
"$build/bench/orrelin-pace" "$pace_frames" > "$out/pace.json"

python3 scripts/bench_report.py "$out"
