#!/usr/bin/env bash
# Measures Orrelin beside Mesa's llvmpipe in one run and prints one table: ms per frame (median of
# the repetitions) in each mode for Orrelin, llvmpipe on one thread and on all threads, the memset
# floor and the ratios, the size series, the mesh frames, and the demo's own pace and processor
# time on one thread and on all; then, where the Python module is built, its share of a frame
# (bench/python_call.py, into python.txt). Writes the raw JSON, table.md, the size chart size.png, the mesh
# chart mesh.png and each mode's llvmpipe frame as PNG into the build folder's bench-results/, or
# into docs/bench/ when asked to update the checked-in figures.
#
#   scripts/bench.sh                        # build/release via the release preset
#   scripts/bench.sh --update-docs          # write docs/bench/ instead (needs the llvmpipe peer)
#   ORRELIN_BENCH_BUILD=/tmp/b scripts/bench.sh   # another build directory
#   ORRELIN_BENCH_OUT=/tmp/results scripts/bench.sh   # another output folder
#   ORRELIN_BENCH_REPETITIONS=5 scripts/bench.sh  # fewer repetitions (default 25)
set -euo pipefail
cd "$(dirname "$0")/.."

update_docs=0
for arg in "$@"; do
  case $arg in
    --update-docs) update_docs=1 ;;
    -h | --help)
      sed -n '2,13s/^# \{0,1\}//p' "$0"
      exit 0
      ;;
    *)
      echo "bench.sh: unknown argument '$arg' (--update-docs writes docs/bench/)" >&2
      exit 2
      ;;
  esac
done

bash scripts/install-deps.sh
reps=${ORRELIN_BENCH_REPETITIONS:-25}
pace_frames=${ORRELIN_BENCH_PACE_FRAMES:-2000}

if [ -n "${ORRELIN_BENCH_BUILD:-}" ]; then
  build=$ORRELIN_BENCH_BUILD
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
else
  build=build/release
  cmake --preset release >/dev/null
fi
if [ "$update_docs" = 1 ]; then
  out=docs/bench
else
  out=${ORRELIN_BENCH_OUT:-$build/bench-results}
fi

# Whether the build has the peer, from the whole target list: grep -q in a pipe would stop
# reading at the first match, and under pipefail the writer's SIGPIPE would count as "no peer".
targets=$(cmake --build "$build" --target help)
peer=""
if grep -q '^orrelin-peer:' <<<"$targets"; then
  peer=$build/bench/peer/orrelin-peer
fi
# The checked-in figures (docs/bench/, or any folder the repository holds them in) are only ever
# replaced by a new run's, never removed: without the peer there is nothing to replace
# llvmpipe's with, so such a run stops before it starts.
peer_files=(llvmpipe-1.json llvmpipe-all.json llvmpipe-frames.txt peer-wireframe.png
            peer-texture.png peer-color.png)
if [ -z "$peer" ]; then
  checked_in=$update_docs
  for file in "${peer_files[@]}"; do
    git ls-files --error-unmatch "$out/$file" >/dev/null 2>&1 && checked_in=1
  done
  if [ "$checked_in" = 1 ]; then
    echo "bench.sh: orrelin-peer is not built (EGL or OpenGL ES missing), so llvmpipe's" \
         "checked-in figures in $out cannot be measured again: install the packages of" \
         "scripts/packages/bench.txt, or let the run write to $build/bench-results" >&2
    exit 1
  fi
fi

cmake --build "$build" --target orrelin-bench orrelin-pace
[ -z "$peer" ] || cmake --build "$build" --target orrelin-peer
mkdir -p "$out"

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
  # What an earlier run left here (never a checked-in file, see above) would be quoted as this
  # run's.
  for file in "${peer_files[@]}"; do rm -f "$out/$file"; done
fi
echo "== the demo's pace, $pace_frames frames per mode, on one thread and on all"
ORRELIN_THREADS=1 "$build/bench/orrelin-pace" "$pace_frames" > "$out/pace.json"
ORRELIN_THREADS=$(nproc) "$build/bench/orrelin-pace" "$pace_frames" > "$out/pace-all.json"

python3 scripts/bench_report.py "$out"
if grep -q '^orrelin_python:' <<<"$targets"; then
  echo "== the Python module's share of a frame"
  cmake --build "$build" --target orrelin_python
  interpreter=$(sed -n 's/^ORRELIN_PYTHON:FILEPATH=//p' "$build/CMakeCache.txt")
  "${interpreter:-python3}" bench/python_call.py "$build" | tee "$out/python.txt"
fi
echo "results: $out"
