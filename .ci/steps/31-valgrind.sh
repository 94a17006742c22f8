#!/usr/bin/env bash
# The headless frame loop (200 frames through every draw mode, on one drawing thread and on four)
# and the hardening tests (drawing threads started and ended in every order among them) under
# valgrind memcheck, and orrelin-frame drawing each test model (their loaders and image decoding)
# under it too, on the release build: any memory error or leak fails the step. Nothing is
# suppressed: every program here frees all it allocates and ends its drawing threads before it
# exits, so a leak's verdict cannot depend on what happens to be left on a stack.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${ORRELIN_VALGRIND_BUILD:-build/ci-release}
cmake --build "$build" --target orrelin_frame_loop_driver orrelin_hardening_tests orrelin-frame
memcheck=(valgrind -q --tool=memcheck --error-exitcode=1 --leak-check=full --track-origins=yes)

echo "== valgrind: frame loop, 200 frames"
"${memcheck[@]}" "$build/tests/hardening/orrelin_frame_loop_driver" 200
echo "== valgrind: frame loop, 200 frames on four threads"
ORRELIN_THREADS=4 "${memcheck[@]}" "$build/tests/hardening/orrelin_frame_loop_driver" 200
echo "== valgrind: hardening tests"
"${memcheck[@]}" "$build/tests/hardening/orrelin_hardening_tests" --gtest_brief=1
echo "== valgrind: orrelin-frame on each test model"
scratch=$(mktemp -d)
for model in tests/models/*.obj tests/models/*.gltf tests/models/*.glb; do
  "${memcheck[@]}" "$build/tools/orrelin-frame" --model "$model" --yaw 0.5 --pitch 0.35 \
    --size 160x120 --threads 2 --out "$scratch/frame.png"
done
rm -rf "$scratch"
