#!/usr/bin/env bash
# The benchmarks still run: every Orrelin benchmark briefly, the demo's pace for a few frames on
# one thread and on all, the Python module's share of a frame once (where it was built), and the
# llvmpipe peer (where it was built), whose frames, the cube's and
# the meshes', must agree with Orrelin's. Timings are not judged here (scripts/bench.sh measures
# them), except for the hostile model files, each of which must load within its stated time and
# memory: a case past its bound reports an error, and any error fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${ORRELIN_BENCH_BUILD:-build/ci-release}
report=$(mktemp)
"$build/bench/orrelin-bench" --benchmark_min_time=0.001 --benchmark_format=json > "$report"
python3 - "$report" <<'PY'
import json, sys
failed = [b["name"] + " (" + b.get("label", "") + "): " + b.get("error_message", "")
          for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("error_occurred")]
for line in failed:
    print("benchmark error: " + line, file=sys.stderr)
sys.exit(1 if failed else 0)
PY
rm -f "$report"
"$build/bench/orrelin-pace" 20
ORRELIN_THREADS=$(nproc) "$build/bench/orrelin-pace" 20
interpreter=$(sed -n 's/^ORRELIN_PYTHON:FILEPATH=//p' "$build/CMakeCache.txt")
if compgen -G "$build/python/orrelin.*.so" > /dev/null; then
  "${interpreter:-python3}" bench/python_call.py "$build" --rounds 1 --repetitions 1
fi
if [ -x "$build/bench/peer/orrelin-peer" ]; then
  frames=$(mktemp -d)
  LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=0 \
    "$build/bench/peer/orrelin-peer" --png-dir="$frames" --min-agreement=99 \
    --benchmark_min_time=0.001 --benchmark_format=json > /dev/null
  rm -rf "$frames"
else
  echo "orrelin-peer was not built; the llvmpipe side is skipped" >&2
fi
