#!/usr/bin/env python3
"""Reads one run of scripts/bench.sh from OUT (orrelin.json, llvmpipe-1.json, llvmpipe-all.json,
pace.json, pace-all.json) and prints the table, writes OUT/table.md and draws OUT/size.png and
OUT/mesh.png with gnuplot.

    python3 scripts/bench_report.py OUT
"""
import json, os, subprocess, sys

out = sys.argv[1]

def medians(name):
    path = os.path.join(out, name)
    if not os.path.exists(path):
        return {}, {}
    data = json.load(open(path))
    result = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ms")]
            result[b["run_name"].replace("/real_time", "")] = b["real_time"] * scale  # ms
    return result, data.get("context", {})

orr, ctx = medians("orrelin.json")
lp1, _ = medians("llvmpipe-1.json")
lpn, _ = medians("llvmpipe-all.json")
pace = json.load(open(os.path.join(out, "pace.json")))

def ms(v):
    return "—" if v is None else f"{v:.3f}"

def ratio(a, b):
    return "—" if a is None or b is None else f"{a / b:.2f}"

modes = [("wireframe", 1), ("texture", 2), ("color", 4)]
floor = orr.get("BM_MemsetFloor")
clear = orr.get("BM_DeviceClear")
lines = []
lines.append(f"Machine: {ctx.get('num_cpus', '?')} CPUs at {ctx.get('mhz_per_cpu', '?')} MHz, "
             f"load average {', '.join(f'{x:.1f}' for x in ctx.get('load_avg', []))} at the start; "
             f"median of the repetitions, ms per frame, 960 × 720.")
lines.append("")
lines.append("| 960 × 720 | Orrelin | llvmpipe 1 thread | llvmpipe all threads | memset floor | Orrelin / llvmpipe 1 | Orrelin / llvmpipe all | Orrelin / floor | demo loop fps |")
lines.append("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
lines.append(f"| clear (ramp + depth) | {ms(clear)} | | | {ms(floor)} | | | {ratio(clear, floor)} | |")
for name, m in modes:
    o, a, b = orr.get(f"BM_Frame/{m}"), lp1.get(f"BM_Frame/{m}"), lpn.get(f"BM_Frame/{m}")
    fps = pace.get(name, {}).get("fps")
    lines.append(f"| {name} frame | {ms(o)} | {ms(a)} | {ms(b)} | {ms(floor)} | {ratio(o, a)} | {ratio(o, b)} | "
                 f"{ratio(o, floor)} | {'—' if fps is None else f'{fps:.0f}'} |")
for name, m in modes:
    o = orr.get(f"BM_SceneDrawCube/{m}")
    lines.append(f"| scene_draw_cube alone, {name} | {ms(o)} | | | | | | | |")
lines.append("")
lines.append("| textured frame | pixels | Orrelin ms | Orrelin ns / pixel | of which the clear, ms | the rest, ns / pixel | llvmpipe 1 thread ms | llvmpipe all threads ms | memset floor ms | floor ns / pixel | Orrelin / llvmpipe 1 |")
lines.append("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
sizes = [(320, 240), (960, 720), (1920, 1440), (3840, 2880)]
rows = []
for w, h in sizes:
    key = f"BM_TexturedFrameSize/{w}/{h}"
    o, a, b, f = orr.get(key), lp1.get(key), lpn.get(key), orr.get(f"BM_MemsetFloorSize/{w}/{h}")
    c = orr.get(f"BM_DeviceClearSize/{w}/{h}")
    px = w * h
    rows.append((px, o, a, b, f))
    rest = None if o is None or c is None else (o - c) * 1e6 / px
    lines.append(f"| {w} × {h} | {px} | {ms(o)} | {'—' if o is None else f'{o * 1e6 / px:.2f}'} | {ms(c)} | "
                 f"{'—' if rest is None else f'{rest:.2f}'} | {ms(a)} | {ms(b)} | {ms(f)} | "
                 f"{'—' if f is None else f'{f * 1e6 / px:.2f}'} | {ratio(o, a)} |")

def verdict(ok):
    return "met" if ok else "NOT met"

lines.append("")
tex, col, wire = orr.get("BM_Frame/2"), orr.get("BM_Frame/4"), orr.get("BM_Frame/1")
checks = []
for name, m in [("textured", 2), ("colour", 4)]:
    o, a, b = orr.get(f"BM_Frame/{m}"), lp1.get(f"BM_Frame/{m}"), lpn.get(f"BM_Frame/{m}")
    if o is not None and a is not None and b is not None:
        checks.append(f"{name} frame ≤ 1/4 of llvmpipe on one thread: {o / a:.2f} ({verdict(o <= a / 4)}); "
                      f"below llvmpipe on all threads: {o / b:.2f} ({verdict(o < b)})")
if clear and floor:
    checks.append(f"clear within 1.5 × the memset floor: {clear / floor:.2f} ({verdict(clear <= 1.5 * floor)})")
# What a wireframe frame adds to its clear is measured on its own too (scene_draw_cube alone), which
# is steadier on a shared machine than the difference of two medians; the verdict takes it.
wire_alone = orr.get("BM_SceneDrawCube/1")
if wire and clear and wire_alone:
    checks.append(f"wireframe frame against the clear: {wire / clear:.2f} ×; the wireframe drawing alone "
                  f"adds {wire_alone / clear:.2f} of a clear ({verdict(wire_alone <= 0.25 * clear)} for at most 0.25)")
# The size series. Cost per pixel relative to 960 × 720, for Orrelin and for the memset floor:
# once the buffers outgrow the caches, even a memset costs more per pixel, so growth is judged
# against it. Linear means no size above 960 × 720 costs more per pixel, relative, than the
# floor's own growth allows (or 1.25 ×, where the floor grows less); smaller frames cost more per
# pixel because each row has a fixed set-up, which is growth slower than linear, not faster.
per_px = [(o / px, fl / px) for px, o, _, _, fl in rows if o is not None and fl is not None]
if len(per_px) == len(rows):
    rel = [o / per_px[1][0] for o, _ in per_px]
    rel_floor = [fl / per_px[1][1] for _, fl in per_px]
    linear = all(r <= max(1.25, f) for r, f in list(zip(rel, rel_floor))[2:])
    checks.append("size series, cost per pixel relative to 960 × 720: Orrelin " +
                  ", ".join(f"{r:.2f}" for r in rel) + "; memset floor " +
                  ", ".join(f"{f:.2f}" for f in rel_floor) +
                  f" (growth above 960 × 720 within the floor's: {verdict(linear)})")
    clears = [orr.get(f"BM_DeviceClearSize/{w}/{h}") for w, h in sizes]
    if all(c is not None for c in clears):
        rest = [(o - c) / px for (px, o, *_), c in zip(rows, clears)]
        checks.append("the frame less its clear, cost per pixel relative to 960 × 720: " +
                      ", ".join(f"{r / rest[1]:.2f}" for r in rest))
# All threads: every mode at every size on one thread and on all, beside llvmpipe on one and on
# all, the clear against a memset of the same buffers over the same threads, and the scaling.
def threads_of(prefix):
    for b in orr_runs:
        if b["run_name"].startswith(prefix) and "threads" in b:
            return int(b["threads"])
    return None

orr_runs = [b for b in json.load(open(os.path.join(out, "orrelin.json")))["benchmarks"]
            if b.get("aggregate_name") == "median"] if os.path.exists(os.path.join(out, "orrelin.json")) else []
# "All threads": the most any benchmark got, but those that ask for more than there are.
all_n = max((int(b.get("threads", 1)) for b in orr_runs if not b["run_name"].startswith("BM_ThreadsAsked/")),
            default=1)
threaded = []
for w, h in sizes:
    for name, m in modes:
        one = orr.get(f"BM_FrameSize/{w}/{h}/{m}/1")
        many = orr.get(f"BM_FrameSize/{w}/{h}/{m}/{all_n}")
        a, b = lp1.get(f"BM_FrameSize/{w}/{h}/{m}"), lpn.get(f"BM_FrameSize/{w}/{h}/{m}")
        threaded.append((w, h, name, one, many, a, b))
lines.append("")
lines.append(f"All threads: Orrelin on 1 and on {all_n} threads, llvmpipe on 1 and on all, ms per frame.")
lines.append("")
lines.append(f"| frame | Orrelin 1 thread | Orrelin {all_n} threads | llvmpipe 1 thread | llvmpipe all threads | "
             f"Orrelin 1 / llvmpipe 1 | Orrelin {all_n} / llvmpipe all | speed-up |")
lines.append("|---|---:|---:|---:|---:|---:|---:|---:|")
for w, h, name, one, many, a, b in threaded:
    lines.append(f"| {w} × {h} {name} | {ms(one)} | {ms(many)} | {ms(a)} | {ms(b)} | {ratio(one, a)} | "
                 f"{ratio(many, b)} | {ratio(one, many)} |")
lines.append("")
lines.append(f"| clear on {all_n} threads | clear ms | threaded memset floor ms | clear / floor |")
lines.append("|---|---:|---:|---:|")
for w, h in sizes:
    c, f = orr.get(f"BM_ClearThreads/{w}/{h}/{all_n}"), orr.get(f"BM_MemsetFloorThreads/{w}/{h}/{all_n}")
    lines.append(f"| {w} × {h} | {ms(c)} | {ms(f)} | {ratio(c, f)} |")
scaling = [(n, orr.get(f"BM_ScalingTexturedFrame/{n}"), orr.get(f"BM_ScalingClear/{n}"),
            orr.get(f"BM_ThreadJoin/{n}"))
           for n in (1, 2, 4, 8, all_n) if orr.get(f"BM_ScalingTexturedFrame/{n}") is not None]
if scaling:
    lines.append("")
    lines.append("| threads | textured frame 1920 × 1440, ms | speed-up | clear 3840 × 2880, ms | speed-up | an empty split call, µs |")
    lines.append("|---:|---:|---:|---:|---:|---:|")
    for n, f, c, j in scaling:
        join = "—" if j is None else f"{j * 1000:.2f}"
        lines.append(f"| {n} | {ms(f)} | {ratio(scaling[0][1], f)} | {ms(c)} | {ratio(scaling[0][2], c)} | {join} |")
for name in ("texture", "color"):
    rs = [(w, many / b) for w, h, n, one, many, a, b in threaded
          if n == name and w >= 960 and many is not None and b is not None]
    if rs:
        checks.append(f"{name} frames on {all_n} threads against llvmpipe on all threads, 960 × 720 and up: " +
                      ", ".join(f"{r:.2f}" for _, r in rs) + f" ({verdict(all(r <= 0.4 for _, r in rs))} for at most 0.4)")
    rs1 = [(w, one / a) for w, h, n, one, many, a, b in threaded
           if n == name and w == 960 and one is not None and a is not None]
    if rs1:
        checks.append(f"{name} frame on one thread against llvmpipe on one thread at 960 × 720: "
                      f"{rs1[0][1]:.2f} ({verdict(rs1[0][1] <= 0.25)} for at most 0.25)")
c, f = orr.get(f"BM_ClearThreads/3840/2880/{all_n}"), orr.get(f"BM_MemsetFloorThreads/3840/2880/{all_n}")
if c and f:
    checks.append(f"clear at 3840 × 2880 on {all_n} threads against the threaded memset floor: {c / f:.2f} "
                  f"({verdict(c <= 1.3 * f)} for at most 1.3)")
# Asking for more threads than there are processors: the most a device takes against all_n.
asked = [(label, orr.get(f"BM_ThreadsAsked/{k}/{all_n}"), orr.get(f"BM_ThreadsAsked/{k}/64"))
         for k, label in ((0, "textured 100,000 triangle sphere at 1920 × 1080"), (1, "demo's textured frame"))]
asked = [(label, a, m) for label, a, m in asked if a is not None and m is not None]
if asked:
    checks.append(f"64 threads asked draws as fast as {all_n} (within 1.2 ×): " +
                  "; ".join(f"{label} {m / a:.2f} ({verdict(m <= 1.2 * a)})" for label, a, m in asked))
checks.append(f"threads: {all_n} ({ctx.get('num_cpus', '?')} processors reported)")
frames_txt = os.path.join(out, "llvmpipe-frames.txt")
if os.path.exists(frames_txt):
    for line in open(frames_txt):
        if "% of pixels" in line:
            checks.append("llvmpipe " + line.split("orrelin-peer: ", 1)[1].strip().replace(out + "/", ""))
w = pace.get("wireframe", {})
if w:
    checks.append(f"demo loop: {w['frames']} frames per mode through the real loop on the headless screen, "
                  f"1 ms pause included ({1000.0 / w['fps']:.2f} ms per wireframe frame)")
# The mesh frames: spheres in front of the demo's camera and the largest test model at 1920 × 1080,
# the clear inside the frame, one mesh call (one glDrawElements for llvmpipe) a frame.
meshes = [(f"sphere, {t:,} triangles, {name}", t, f"BM_SphereFrame/{t}/{m}", name)
          for t in (10000, 100000, 1000000) for name, m in (("texture", 2), ("color", 4))]
meshes.append(("torus.glb, 9,216 triangles, color", 9216, "BM_TorusFrame", "torus"))
mesh_rows = []
for label, t, key, kind in meshes:
    one, many = orr.get(f"{key}/1"), orr.get(f"{key}/{all_n}")
    mesh_rows.append((label, t, kind, one, many, lp1.get(key), lpn.get(key)))
lines.append("")
lines.append("Meshes at 1920 × 1080: the grey ramp clear and one mesh draw call, ms per frame.")
lines.append("")
lines.append(f"| mesh frame | Orrelin 1 thread | Orrelin {all_n} threads | llvmpipe 1 thread | llvmpipe all threads | "
             f"Orrelin 1 / llvmpipe 1 | Orrelin {all_n} / llvmpipe all |")
lines.append("|---|---:|---:|---:|---:|---:|---:|")
for label, t, kind, one, many, a, b in mesh_rows:
    lines.append(f"| {label} | {ms(one)} | {ms(many)} | {ms(a)} | {ms(b)} | {ratio(one, a)} | {ratio(many, b)} |")
# The meshes' targets: all threads at most 0.3 of llvmpipe on all (0.5 below 100,000 triangles),
# one thread at most 0.5 of llvmpipe on one.
sphere_rows = [r for r in mesh_rows if r[2] != "torus" and None not in r[3:]]
if sphere_rows:
    checks.append(f"sphere frames on {all_n} threads against llvmpipe on all threads: " +
                  ", ".join(f"{t:,} {kind} {many / b:.2f}" for _, t, kind, _, many, _, b in sphere_rows) +
                  f" ({verdict(all(many / b <= (0.3 if t >= 100000 else 0.5) for _, t, _, _, many, _, b in sphere_rows))}"
                  " for at most 0.3, 0.5 at 10,000)")
    checks.append("sphere frames on one thread against llvmpipe on one thread: " +
                  ", ".join(f"{t:,} {kind} {one / a:.2f}" for _, t, kind, one, _, a, _ in sphere_rows) +
                  f" ({verdict(all(one / a <= 0.5 for _, _, _, one, _, a, _ in sphere_rows))} for at most 0.5)")
# The sampled sphere frames: the same spheres under a 1,024 x 1,024 texture repeated both ways,
# bilinear magnified, bilinear or trilinear minified; llvmpipe draws them with GL_LINEAR or
# GL_LINEAR_MIPMAP_LINEAR over glGenerateMipmap's chain. Targets: at most 0.5 of llvmpipe on one
# thread and on all.
sampled_rows = []
for t in (100000, 1000000):
    for sampler, name in ((0, "bilinear"), (1, "trilinear")):
        key = f"BM_SampledSphereFrame/{t}/{sampler}"
        sampled_rows.append((f"sphere, {t:,} triangles, {name}", t, name, orr.get(f"{key}/1"),
                             orr.get(f"{key}/{all_n}"), lp1.get(key), lpn.get(key)))
lines.append("")
lines.append("Sampled sphere frames at 1920 × 1080 (1,024 × 1,024 texture, repeat, bilinear magnified): "
             "the grey ramp clear and one mesh draw call, ms per frame.")
lines.append("")
lines.append(f"| sampled frame | Orrelin 1 thread | Orrelin {all_n} threads | llvmpipe 1 thread | llvmpipe all threads | "
             f"Orrelin 1 / llvmpipe 1 | Orrelin {all_n} / llvmpipe all |")
lines.append("|---|---:|---:|---:|---:|---:|---:|")
for label, t, name, one, many, a, b in sampled_rows:
    lines.append(f"| {label} | {ms(one)} | {ms(many)} | {ms(a)} | {ms(b)} | {ratio(one, a)} | {ratio(many, b)} |")
measured = [r for r in sampled_rows if None not in r[3:]]
if measured:
    checks.append("sampled sphere frames against llvmpipe, one thread / all threads: " +
                  ", ".join(f"{t:,} {name} {one / a:.2f} / {many / b:.2f}" for _, t, name, one, many, a, b in measured) +
                  f" ({verdict(all(one / a <= 0.5 and many / b <= 0.5 for _, _, _, one, many, a, b in measured))}"
                  " for at most 0.5)")
# The alpha frames: a thousand overlapping quads blended source-over far to near, and ten thousand
# leaf cards under the alpha test (bench/bench_scene.h); llvmpipe draws the same with GL blending
# and discards. Target: at most 0.5 of llvmpipe on all threads.
alpha_rows = []
for scene, label in ((0, "1,000 quads blended source-over"), (1, "10,000 alpha-tested leaf cards")):
    key = f"BM_AlphaFrame/{scene}"
    alpha_rows.append((label, orr.get(f"{key}/1"), orr.get(f"{key}/{all_n}"), lp1.get(key), lpn.get(key)))
lines.append("")
lines.append("Alpha frames at 1920 × 1080: the grey ramp clear and one mesh draw call, ms per frame.")
lines.append("")
lines.append(f"| alpha frame | Orrelin 1 thread | Orrelin {all_n} threads | llvmpipe 1 thread | llvmpipe all threads | "
             f"Orrelin 1 / llvmpipe 1 | Orrelin {all_n} / llvmpipe all |")
lines.append("|---|---:|---:|---:|---:|---:|---:|")
for label, one, many, a, b in alpha_rows:
    lines.append(f"| {label} | {ms(one)} | {ms(many)} | {ms(a)} | {ms(b)} | {ratio(one, a)} | {ratio(many, b)} |")
measured = [r for r in alpha_rows if None not in r[1:]]
if measured:
    checks.append(f"alpha frames on {all_n} threads against llvmpipe on all threads: " +
                  ", ".join(f"{label} {many / b:.2f}" for label, _, many, _, b in measured) +
                  f" ({verdict(all(many / b <= 0.5 for _, _, many, _, b in measured))} for at most 0.5)")
# The demo's loop on one thread and on all: processor time per second of the loop, all threads
# together, so the two runs compare over the same time however many frames each drew.
pace_all_path = os.path.join(out, "pace-all.json")
pace_all = json.load(open(pace_all_path)) if os.path.exists(pace_all_path) else {}
def busy(run):
    return run["processor_seconds"] / run["seconds"] if "processor_seconds" in run else None
pace_rows = [(name, pace.get(name, {}), pace_all.get(name, {})) for name, _ in modes]
pace_rows = [(name, one, many) for name, one, many in pace_rows if busy(one) and busy(many)]
if pace_rows:
    lines.append("")
    lines.append(f"The demo's loop on the headless screen, 1 ms pause a frame, on one thread and on {all_n}: "
                 "frames per second and processor seconds per second, all threads together.")
    lines.append("")
    lines.append(f"| demo loop | fps, 1 thread | fps, {all_n} threads | processor, 1 thread | "
                 f"processor, {all_n} threads | {all_n} / 1 |")
    lines.append("|---|---:|---:|---:|---:|---:|")
    for name, one, many in pace_rows:
        lines.append(f"| {name} | {one['fps']:.0f} | {many['fps']:.0f} | {busy(one):.3f} | {busy(many):.3f} | "
                     f"{busy(many) / busy(one):.2f} |")
    worst = max(busy(many) / busy(one) for _, one, many in pace_rows)
    checks.append(f"demo loop on {all_n} threads against one, processor time over the same time: " +
                  ", ".join(f"{name} {busy(many) / busy(one):.2f}" for name, one, many in pace_rows) +
                  f" ({verdict(worst <= 3)} for at most 3)")
# A folder of 200 models in one --batch run on 1, 2, 4 and all processors, and one process a file.
batch_runs = {int(b["jobs"]): b["real_time"] for b in orr_runs
              if b["run_name"].startswith("BM_BatchFolder/") and "jobs" in b}
per_file = orr.get("BM_ProcessPerFile")
if 1 in batch_runs and per_file:
    lines.append("")
    lines.append("200 small models to PNG (docs/performance.md#a-folder-of-models-in-one-run): "
                 "ms per run, and the rate against one job's.")
    lines.append("")
    lines.append("| run | ms | rate / one job's | / (0.8 × jobs) |")
    lines.append("|---|---:|---:|---:|")
    for jobs in sorted(batch_runs):
        speedup = batch_runs[1] / batch_runs[jobs]
        lines.append(f"| --batch --jobs {jobs} | {ms(batch_runs[jobs])} | {speedup:.2f} | "
                     f"{speedup / (0.8 * jobs):.2f} |")
    lines.append(f"| one process per file | {ms(per_file)} | {batch_runs[1] / per_file:.2f} | |")
    most = max(batch_runs)
    checks.append(f"--batch on {most} jobs against one: {batch_runs[1] / batch_runs[most]:.2f} "
                  f"({verdict(batch_runs[1] / batch_runs[most] >= 0.8 * most)} for at least 0.8 × {most})")
    checks.append(f"--batch on {most} jobs against one process per file: {per_file / batch_runs[most]:.1f} "
                  f"({verdict(per_file / batch_runs[most] >= 5)} for at least 5)")
lines.append("")
lines += [f"- {c}" for c in checks]
text = "\n".join(lines)
print(text)
open(os.path.join(out, "table.md"), "w").write(text + "\n")

# The chart: ms per frame against pixels for the size series.
dat = os.path.join(out, "size.dat")
with open(dat, "w") as f:
    f.write("# pixels orrelin llvmpipe-1 llvmpipe-all memset orrelin-all memset-all\n")
    for (px, o, a, b, fl), (w, h) in zip(rows, sizes):
        om = orr.get(f"BM_FrameSize/{w}/{h}/2/{all_n}")
        fm = orr.get(f"BM_MemsetFloorThreads/{w}/{h}/{all_n}")
        f.write(" ".join(str(v if v is not None else "NaN") for v in (px, o, a, b, fl, om, fm)) + "\n")
script = f"""
set terminal pngcairo size 900,600 font ',11'
set output '{os.path.join(out, 'size.png')}'
set title 'Textured frame: ms per frame against pixels (median)'
set xlabel 'pixels per frame'
set ylabel 'ms per frame'
set logscale xy
set key top left
set grid
set format x '%.0s%c'
set xrange [50000:20000000]
linear(x) = {rows[1][1]} * x / {rows[1][0]}
plot linear(x) with lines lw 1 dt 3 lc 'gray40' title 'linear in pixels, through Orrelin at 960 × 720', \\
     '{dat}' using 1:2 with linespoints lw 2 pt 7 lc rgb '#7b2cbf' title 'Orrelin (1 thread)', \\
     '' using 1:3 with linespoints lw 2 pt 5 lc rgb '#2a9d8f' title 'llvmpipe, 1 thread', \\
     '' using 1:4 with linespoints lw 2 pt 9 lc rgb '#e76f51' title 'llvmpipe, all threads', \\
     '' using 1:5 with linespoints lw 1 dt 2 pt 1 lc rgb '#555555' title 'memset floor', \\
     '' using 1:6 with linespoints lw 2 pt 7 dt 4 lc rgb '#3a0ca3' title 'Orrelin ({all_n} threads)', \\
     '' using 1:7 with linespoints lw 1 dt 3 pt 2 lc rgb '#999999' title 'memset floor ({all_n} threads)'
"""
# The mesh chart: ms per sphere frame against triangles, textured solid and colour dashed.
mesh_dat = os.path.join(out, "mesh.dat")
with open(mesh_dat, "w") as f:
    f.write("# triangles, then textured and colour: orrelin-1 orrelin-all llvmpipe-1 llvmpipe-all\n")
    for t in (10000, 100000, 1000000):
        values = [t]
        for kind in ("texture", "color"):
            row = next(r for r in mesh_rows if r[1] == t and r[2] == kind)
            values += row[3:]
        f.write(" ".join(str(v if v is not None else "NaN") for v in values) + "\n")
mesh_script = f"""
set terminal pngcairo size 900,600 font ',11'
set output '{os.path.join(out, 'mesh.png')}'
set title 'Sphere frames at 1920 × 1080: ms per frame against triangles (median)'
set xlabel 'triangles'
set ylabel 'ms per frame'
set logscale xy
set key top left
set grid
set format x '%.0s%c'
set xrange [5000:2000000]
plot '{mesh_dat}' using 1:2 with linespoints lw 2 pt 7 lc rgb '#7b2cbf' title 'Orrelin, 1 thread, textured', \\
     '' using 1:3 with linespoints lw 2 pt 7 lc rgb '#3a0ca3' title 'Orrelin, {all_n} threads, textured', \\
     '' using 1:4 with linespoints lw 2 pt 5 lc rgb '#2a9d8f' title 'llvmpipe, 1 thread, textured', \\
     '' using 1:5 with linespoints lw 2 pt 9 lc rgb '#e76f51' title 'llvmpipe, all threads, textured', \\
     '' using 1:6 with linespoints lw 1 dt 2 pt 6 lc rgb '#7b2cbf' title 'Orrelin, 1 thread, colour', \\
     '' using 1:7 with linespoints lw 1 dt 2 pt 6 lc rgb '#3a0ca3' title 'Orrelin, {all_n} threads, colour', \\
     '' using 1:8 with linespoints lw 1 dt 2 pt 4 lc rgb '#2a9d8f' title 'llvmpipe, 1 thread, colour', \\
     '' using 1:9 with linespoints lw 1 dt 2 pt 8 lc rgb '#e76f51' title 'llvmpipe, all threads, colour'
"""
for name, text in (("size.png", script), ("mesh.png", mesh_script)):
    try:
        subprocess.run(["gnuplot"], input=text, text=True, check=True)
        print(f"\nchart: {os.path.join(out, name)}")
    except (OSError, subprocess.CalledProcessError) as e:
        print(f"\nno chart {name}: gnuplot failed ({e})", file=sys.stderr)
