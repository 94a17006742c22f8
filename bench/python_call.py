#!/usr/bin/env python3
"""What the Python module adds to a frame: orrelin.render_model of the torus at 960 x 720 beside
the same work in C++ (BM_ModelFileCall of orrelin-bench: load, device, frame, RGB bytes), on one
thread and on two. Rounds alternate between the two sides so that a burst of other work on a
shared machine falls on both; each side's time is the median of all its repetitions. Prints one
line per thread count with the ratio Python / C++; with --check, exits 1 when a ratio is above
the module's budget, 1.05.

    python3 bench/python_call.py BUILD [--rounds N] [--repetitions N] [--check]

BUILD is a build folder with orrelin-bench and the module (build/release after scripts/bench.sh).
"""
import argparse
import json
import pathlib
import statistics
import subprocess
import sys
import time

BUDGET = 1.05
SOURCE = pathlib.Path(__file__).resolve().parents[1]
TORUS = SOURCE / "tests" / "models" / "torus.glb"


def cpp_times(build, threads, repetitions):
    """ms per call, one per repetition, as Google Benchmark measures them."""
    run = subprocess.run([str(build / "bench" / "orrelin-bench"),
                          f"--benchmark_filter=^BM_ModelFileCall/{threads}/",
                          f"--benchmark_repetitions={repetitions}", "--benchmark_min_time=0.1",
                          "--benchmark_format=json"],
                         capture_output=True, text=True, check=True)
    runs = [b for b in json.loads(run.stdout)["benchmarks"] if b.get("run_type") == "iteration"]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return [b["real_time"] * scale[b["time_unit"]] for b in runs]


def python_times(orrelin, threads, repetitions):
    """ms per call, one per repetition of calls for at least 0.1 s, as the benchmark does."""
    times = []
    for _ in range(repetitions):
        calls, start = 0, time.perf_counter()
        while True:
            orrelin.render_model(TORUS, size=(960, 720), threads=threads)
            calls += 1
            elapsed = time.perf_counter() - start
            if elapsed >= 0.1:
                break
        times.append(1e3 * elapsed / calls)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    sys.path.insert(0, str(args.build / "python"))
    import orrelin  # noqa: E402 (the build's module)

    over = False
    print("threads   C++ ms   Python ms   Python / C++")
    for threads in (1, 2):
        orrelin.render_model(TORUS, size=(960, 720), threads=threads)  # warm the caches
        cpp, py = [], []
        for _ in range(args.rounds):
            cpp += cpp_times(args.build, threads, args.repetitions)
            py += python_times(orrelin, threads, args.repetitions)
        a, b = statistics.median(cpp), statistics.median(py)
        over |= b / a > BUDGET
        print(f"{threads:7d} {a:8.3f} {b:11.3f} {b / a:14.3f}")
    if args.check and over:
        sys.exit(f"python_call: the module adds more than {BUDGET - 1:.0%} to a frame")


if __name__ == "__main__":
    main()
