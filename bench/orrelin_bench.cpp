// Timings of the render core. Wall-clock time throughout (UseRealTime), so the figures compare
// directly with the llvmpipe peer, whose work runs on other threads.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "bench_scene.h"
#include "raster/threads/device_threads.h"
#include "raster/mesh.h"
#include "raster/triangle.h"
#include "scene/scene.h"
#include "scene/scene_mode.h"
#include "support/meshes.h"

using namespace orrelin;

namespace {

void set_pixels(benchmark::State &state, int width, int height) {
    state.counters["pixels"] = static_cast<double>(width) * height;
    state.counters["pixels_per_second"] = benchmark::Counter(
        static_cast<double>(width) * height, benchmark::Counter::kIsIterationInvariantRate);
}

// The clear of every frame: the grey ramp and a zero depth buffer.
void BM_DeviceClear(benchmark::State &state) {
    BenchTarget t(bench_width, bench_height);
    for (auto _ : state) {
        device_clear(&t.device, 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{bench_width} * bench_height * 8);
}
BENCHMARK(BM_DeviceClear)->UseRealTime()->Unit(benchmark::kMillisecond);

// The floor under any clear: memset of the same framebuffer and depth bytes.
void BM_MemsetFloor(benchmark::State &state) {
    BenchTarget t(bench_width, bench_height);
    const size_t n = static_cast<size_t>(bench_width) * bench_height;
    for (auto _ : state) {
        std::memset(t.device.frame_rows[0], 0x5A, n * sizeof(uint32_t));
        std::memset(t.device.depth_rows[0], 0, n * sizeof(float));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n) * 8);
}
BENCHMARK(BM_MemsetFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same floor at the sizes of the size series.
void BM_MemsetFloorSize(benchmark::State &state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    BenchTarget t(w, h);
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (auto _ : state) {
        std::memset(t.device.frame_rows[0], 0x5A, n * sizeof(uint32_t));
        std::memset(t.device.depth_rows[0], 0, n * sizeof(float));
        benchmark::ClobberMemory();
    }
    set_pixels(state, w, h);
}

// The clear at the sizes of the size series: what of a frame's growth is the clear's.
void BM_DeviceClearSize(benchmark::State &state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    BenchTarget t(w, h);
    for (auto _ : state) {
        device_clear(&t.device, 1);
        benchmark::ClobberMemory();
    }
    set_pixels(state, w, h);
}

// scene_draw_cube alone: the clear before each draw is not timed.
void BM_SceneDrawCube(benchmark::State &state) {
    const int mode = static_cast<int>(state.range(0));
    BenchTarget t(bench_width, bench_height);
    t.device.mode = mode;
    for (auto _ : state) {
        state.PauseTiming();
        device_clear(&t.device, 1);
        state.ResumeTiming();
        scene_draw_cube(&t.device, bench_angle);
        benchmark::ClobberMemory();
    }
    state.SetLabel(scene_mode_name(mode));
}
BENCHMARK(BM_SceneDrawCube)
    ->Arg(MODE_WIREFRAME)
    ->Arg(MODE_TEXTURE)
    ->Arg(MODE_COLOR)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A whole frame of the loop: clear, camera, cube; on the device's default fill path or on path.
void run_frames(benchmark::State &state, int mode, int path = -1) {
    BenchTarget t(bench_width, bench_height);
    if (path >= 0) device_set_fill(&t.device, path);
    for (auto _ : state) {
        scene_render_frame(&t.device, mode, bench_angle, bench_distance);
        benchmark::ClobberMemory();
    }
    state.SetLabel(scene_mode_name(mode));
    set_pixels(state, bench_width, bench_height);
}

void BM_Frame(benchmark::State &state) {
    run_frames(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Frame)
    ->Arg(MODE_WIREFRAME)
    ->Arg(MODE_TEXTURE)
    ->Arg(MODE_COLOR)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The filled frames on the portable span kernels, the baseline instruction set's vector code: what
// the processor-specific kernels add.
void BM_FramePortableKernels(benchmark::State &state) {
    run_frames(state, static_cast<int>(state.range(0)), FILL_PORTABLE);
}
BENCHMARK(BM_FramePortableKernels)
    ->Arg(MODE_TEXTURE)
    ->Arg(MODE_COLOR)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The whole textured frame at four sizes of the same 4:3 shape: cost against pixel count.
void BM_TexturedFrameSize(benchmark::State &state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    BenchTarget t(w, h);
    for (auto _ : state) {
        scene_render_frame(&t.device, MODE_TEXTURE, bench_angle, bench_distance);
        benchmark::ClobberMemory();
    }
    set_pixels(state, w, h);
}
// The four sizes of the size series, 4:3 like the demo's window.
void size_series(benchmark::internal::Benchmark *b) {
    for (int scale : {1, 3, 6, 12}) b->Args({320 * scale, 240 * scale});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_TexturedFrameSize)->Apply(size_series);
BENCHMARK(BM_MemsetFloorSize)->Apply(size_series);
BENCHMARK(BM_DeviceClearSize)->Apply(size_series);

// Each iteration: an untimed clear, then the triangles three corners at a time through
// device_draw_triangle.
void draw_each_frame(benchmark::State &state, Device *device, const std::vector<Vertex> &tris) {
    for (auto _ : state) {
        state.PauseTiming();
        device_clear(device, 1);
        state.ResumeTiming();
        for (size_t i = 0; i + 2 < tris.size(); i += 3)
            device_draw_triangle(device, &tris[i], &tris[i + 1], &tris[i + 2]);
        benchmark::ClobberMemory();
    }
}

// A device over the bench's frame with identity world and view, so triangles are given in view
// space, drawn in mode.
void view_space_target(BenchTarget *t, int mode) {
    mat4_identity(&t->device.transform.world);
    mat4_identity(&t->device.transform.view);
    transform_update(&t->device.transform);
    t->device.mode = mode;
}

// Fixed-seed triangle sets through device_draw_triangle: many small ones (setup-bound), a few
// large ones (fill-bound), long thin ones (row-bound). The depth clear is not timed.
void BM_RandomTriangles(benchmark::State &state) {
    const int set = static_cast<int>(state.range(0)), mode = static_cast<int>(state.range(1));
    BenchTarget t(bench_width, bench_height);
    view_space_target(&t, mode);
    std::vector<Vertex> tris;
    bench_make_triangles(&tris, set, bench_width, bench_height);
    draw_each_frame(state, &t.device, tris);
    state.SetLabel(std::string(bench_set_name(set)) + "/" + scene_mode_name(mode));
    state.counters["triangles"] = static_cast<double>(tris.size() / 3);
}
void random_triangle_args(benchmark::internal::Benchmark *b) {
    for (int set : {SET_SMALL, SET_LARGE, SET_THIN})
        for (int mode : scene_modes) b->Args({set, mode});
}
BENCHMARK(BM_RandomTriangles)
    ->Apply(random_triangle_args)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The small set again under CLIP_CUT, without culling and with CULL_BACK. Every triangle lies
// inside the view volume and goes straight to the path it takes under CLIP_REJECT, so without
// culling this costs what BM_RandomTriangles/0/2 does; culling adds the facing test and drops the
// half that faces away.
void BM_RandomTrianglesCut(benchmark::State &state) {
    const int culling = static_cast<int>(state.range(0));
    BenchTarget t(bench_width, bench_height);
    view_space_target(&t, MODE_TEXTURE);
    device_set_clipping(&t.device, CLIP_CUT);
    device_set_culling(&t.device, culling);
    std::vector<Vertex> tris;
    bench_make_triangles(&tris, SET_SMALL, bench_width, bench_height);
    draw_each_frame(state, &t.device, tris);
    state.SetLabel(culling == CULL_BACK ? "small/texture, cut, back culled" : "small/texture, cut");
}
BENCHMARK(BM_RandomTrianglesCut)
    ->Arg(CULL_NONE)
    ->Arg(CULL_BACK)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A ground plane under CLIP_CUT, seen from just above: 2 x 32 x 32 triangles over 4000 x 4000,
// finest around the eye, reaching behind it, past every side and beyond the far plane, so most
// of those in view are cut at the near or far plane or drawn in the guard band. The depth clear
// is not timed.
void BM_GroundCut(benchmark::State &state) {
    const int mode = static_cast<int>(state.range(0));
    BenchTarget t(bench_width, bench_height);
    mat4_identity(&t.device.transform.world);
    Vec4 eye = {0.37f, -0.21f, 0.3f, 1}, at = {20, 3, -2.5f, 1}, up = {0, 0, 1, 1};
    mat4_look_at(&t.device.transform.view, &eye, &at, &up);
    transform_update(&t.device.transform);
    t.device.mode = mode;
    device_set_clipping(&t.device, CLIP_CUT);
    constexpr int n = 32;
    auto corner = [](int i, int j, float u, float v) {
        const float si = static_cast<float>(2 * i - n) / n, sj = static_cast<float>(2 * j - n) / n;
        return Vertex{{2000 * si * si * si, 2000 * sj * sj * sj, 0, 1}, {u, v}, {u, v, 0.5f}, 1};
    };
    std::vector<Vertex> tris;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            const Vertex a = corner(i, j, 0, 0), b = corner(i + 1, j, 1, 0);
            const Vertex c = corner(i + 1, j + 1, 1, 1), d = corner(i, j + 1, 0, 1);
            tris.insert(tris.end(), {a, b, c, c, d, a});
        }
    draw_each_frame(state, &t.device, tris);
    state.SetLabel(scene_mode_name(mode));
}
BENCHMARK(BM_GroundCut)
    ->Arg(MODE_WIREFRAME)
    ->Arg(MODE_TEXTURE)
    ->Arg(MODE_COLOR)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The "all threads" of the threaded benchmarks (bench_all_threads); the count each one got is in
// its "threads" counter.
int all_threads() {
    return bench_all_threads();
}

void set_threads(benchmark::State &state, const Device *device) {
    state.counters["threads"] = device_thread_count(device);
}

// A sphere of 100,352 triangles over 50,625 shared vertices, radius 1.5 about the origin, in front
// of the demo's camera: drawn by one device_draw_mesh call, or the same triangles one by one
// through device_draw_triangle (the same bits either way), on one thread and on all. Most
// triangles cover a pixel or two, so this measures the way to the fill more than the fill. The
// clear before each draw is not timed.
enum MeshDraw : int { MESH_CALL, MESH_ONE_BY_ONE };
void BM_Mesh(benchmark::State &state) {
    const int mode = static_cast<int>(state.range(0)), how = static_cast<int>(state.range(1));
    static const support::Mesh sphere = support::sphere_mesh(224, 224, 1.5f);
    BenchTarget t(bench_width, bench_height);
    device_set_threads(&t.device, static_cast<int>(state.range(2)));
    t.device.mode = mode;
    auto draw = [&] {
        if (how == MESH_CALL)
            device_draw_mesh(&t.device, sphere.vertices.data(), sphere.vertex_count(),
                             sphere.indices.data(), sphere.triangle_count());
        else
            support::draw_one_by_one(&t.device, sphere);
    };
    draw(); // the mesh's room for its corners is made here, before the timing
    for (auto _ : state) {
        state.PauseTiming();
        device_clear(&t.device, 1);
        state.ResumeTiming();
        draw();
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(how == MESH_CALL ? "mesh" : "one by one") + "/" +
                   scene_mode_name(mode));
    state.counters["triangles"] = sphere.triangle_count();
    set_threads(state, &t.device);
}
void mesh_args(benchmark::internal::Benchmark *b) {
    for (int mode : scene_modes)
        for (int how : {MESH_CALL, MESH_ONE_BY_ONE}) b->Args({mode, how, 1});
    for (int how : {MESH_CALL, MESH_ONE_BY_ONE}) b->Args({MODE_TEXTURE, how, all_threads()});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Mesh)->Apply(mesh_args);

// The mesh frames' targets, one for each thread count, made on first use and kept, so that a
// repetition neither makes again the room a large mesh takes nor draws it once more to make it:
// the first frame of each mesh on each target is drawn here, before the timing.
BenchTarget *sphere_target(int threads, const support::Mesh &sphere, int mode) {
    struct Kept {
        std::unique_ptr<BenchTarget> target;
        int most_vertices = 0;
    };
    static std::map<int, Kept> kept;
    Kept &k = kept[threads];
    if (!k.target) {
        k.target = std::make_unique<BenchTarget>(mesh_width, mesh_height);
        device_set_threads(&k.target->device, threads);
    }
    if (sphere.vertex_count() > k.most_vertices) {
        bench_sphere_frame(&k.target->device, sphere, mode);
        k.most_vertices = sphere.vertex_count();
    }
    return k.target.get();
}

// Whole mesh frames at 1920 x 1080: the grey ramp clear, then a sphere of 10,000, 100,000 or
// 1,000,000 triangles in front of the demo's camera by one device_draw_mesh call, textured or in
// vertex colours, on one thread and on all. The largest covers less than a pixel a triangle.
void BM_SphereFrame(benchmark::State &state) {
    const support::Mesh &sphere = bench_sphere(static_cast<int>(state.range(0)));
    const int mode = static_cast<int>(state.range(1));
    Device *device = &sphere_target(static_cast<int>(state.range(2)), sphere, mode)->device;
    for (auto _ : state) {
        bench_sphere_frame(device, sphere, mode);
        benchmark::ClobberMemory();
    }
    state.SetLabel(scene_mode_name(mode));
    state.counters["triangles"] = sphere.triangle_count();
    set_threads(state, device);
}
void sphere_frame_args(benchmark::internal::Benchmark *b) {
    for (int triangles : bench_sphere_triangles)
        for (int mode : {MODE_TEXTURE, MODE_COLOR})
            for (int threads : {1, all_threads()}) b->Args({triangles, mode, threads});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SphereFrame)->Apply(sphere_frame_args);

// The sphere frames of 100,000 and 1,000,000 triangles under a 1,024 x 1,024 texture repeated
// both ways, bilinear magnified and bilinear or trilinear minified (bench_set_sampler), on one
// thread and on all; each target is made, and its first frame drawn, before the timing.
void BM_SampledSphereFrame(benchmark::State &state) {
    const support::Mesh &sphere = bench_sphere(static_cast<int>(state.range(0)));
    const int sampler = static_cast<int>(state.range(1)), threads = static_cast<int>(state.range(2));
    static std::map<int, std::unique_ptr<BenchTarget>> kept;
    std::unique_ptr<BenchTarget> &target = kept[threads * 2 + sampler];
    if (!target) {
        target = std::make_unique<BenchTarget>(mesh_width, mesh_height);
        device_set_threads(&target->device, threads);
        bench_set_sampler(&target->device, sampler);
    }
    Device *device = &target->device;
    bench_sphere_frame(device, sphere, MODE_TEXTURE);
    for (auto _ : state) {
        bench_sphere_frame(device, sphere, MODE_TEXTURE);
        benchmark::ClobberMemory();
    }
    state.SetLabel(bench_sampler_name(sampler));
    state.counters["triangles"] = sphere.triangle_count();
    set_threads(state, device);
}
void sampled_sphere_frame_args(benchmark::internal::Benchmark *b) {
    for (int triangles : {100000, 1000000})
        for (int sampler : {SAMPLER_BILINEAR, SAMPLER_TRILINEAR})
            for (int threads : {1, all_threads()}) b->Args({triangles, sampler, threads});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SampledSphereFrame)->Apply(sampled_sphere_frame_args);

// The alpha frames at 1920 x 1080 (bench_alpha_setup): a thousand overlapping quads blended
// source-over from far to near, and ten thousand leaf cards under the alpha test, on one thread
// and on all; each target is made, and its first frame drawn, before the timing.
void BM_AlphaFrame(benchmark::State &state) {
    const int scene = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
    static std::map<int, std::unique_ptr<BenchTarget>> kept;
    std::unique_ptr<BenchTarget> &target = kept[threads * 2 + scene];
    if (!target) {
        target = std::make_unique<BenchTarget>(mesh_width, mesh_height);
        device_set_threads(&target->device, threads);
        bench_alpha_setup(&target->device, scene);
    }
    Device *device = &target->device;
    bench_alpha_frame(device, scene);
    for (auto _ : state) {
        bench_alpha_frame(device, scene);
        benchmark::ClobberMemory();
    }
    state.SetLabel(bench_alpha_name(scene));
    state.counters["triangles"] = bench_alpha_mesh(scene).triangle_count();
    set_threads(state, device);
}
void alpha_frame_args(benchmark::internal::Benchmark *b) {
    for (int scene : {ALPHA_BLEND, ALPHA_MASK})
        for (int threads : {1, all_threads()}) b->Args({scene, threads});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_AlphaFrame)->Apply(alpha_frame_args);

// More threads asked for than there are processors must cost nothing: the textured 100,000
// triangle sphere frame and the demo's textured frame on all threads and on DEVICE_MAX_THREADS.
enum AskedFrame : int { ASKED_SPHERE, ASKED_DEMO };
void BM_ThreadsAsked(benchmark::State &state) {
    const int frame = static_cast<int>(state.range(0));
    const support::Mesh &sphere = bench_sphere(100000);
    BenchTarget t(frame == ASKED_SPHERE ? mesh_width : bench_width,
                  frame == ASKED_SPHERE ? mesh_height : bench_height);
    device_set_threads(&t.device, static_cast<int>(state.range(1)));
    auto draw = [&] {
        if (frame == ASKED_SPHERE)
            bench_sphere_frame(&t.device, sphere, MODE_TEXTURE);
        else
            scene_render_frame(&t.device, MODE_TEXTURE, bench_angle, bench_distance);
    };
    draw(); // the mesh's room, before the timing
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    state.SetLabel(frame == ASKED_SPHERE ? "sphere 100000/texture" : "demo/texture");
    set_threads(state, &t.device);
}
void threads_asked_args(benchmark::internal::Benchmark *b) {
    for (int frame : {ASKED_SPHERE, ASKED_DEMO}) {
        b->Args({frame, all_threads()});
        if (all_threads() < DEVICE_MAX_THREADS) b->Args({frame, DEVICE_MAX_THREADS});
    }
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ThreadsAsked)->Apply(threads_asked_args);

// A whole frame of the loop at each size of the series, in each mode, on one thread and on all.
void BM_FrameSize(benchmark::State &state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const int mode = static_cast<int>(state.range(2));
    BenchTarget t(w, h);
    device_set_threads(&t.device, static_cast<int>(state.range(3)));
    for (auto _ : state) {
        scene_render_frame(&t.device, mode, bench_angle, bench_distance);
        benchmark::ClobberMemory();
    }
    state.SetLabel(scene_mode_name(mode));
    set_pixels(state, w, h);
    set_threads(state, &t.device);
}
void frame_size_args(benchmark::internal::Benchmark *b) {
    for (int scale : {1, 3, 6, 12})
        for (int mode : scene_modes)
            for (int threads : {1, all_threads()})
                b->Args({320 * scale, 240 * scale, mode, threads});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_FrameSize)->Apply(frame_size_args);

// The clear, and its floor: a memset of the same framebuffer and depth bytes, in bands of rows
// taken by the same threads as the clear's, the device's own (so the floor pays the same start
// and join).
struct MemsetJob {
    Device *device;
    int band;
    std::atomic<int> next;
};
void memset_bands(void *context) {
    MemsetJob *job = static_cast<MemsetJob *>(context);
    Device *d = job->device;
    for (;;) {
        const int first = job->next.fetch_add(job->band);
        if (first >= d->height) return;
        const int end = d->height - first > job->band ? first + job->band : d->height;
        const size_t n = static_cast<size_t>(d->width) * static_cast<size_t>(end - first);
        std::memset(d->frame_rows[first], 0x5A, n * sizeof(uint32_t));
        std::memset(d->depth_rows[first], 0, n * sizeof(float));
    }
}
void BM_MemsetFloorThreads(benchmark::State &state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    BenchTarget t(w, h);
    device_set_threads(&t.device, static_cast<int>(state.range(2)));
    const int threads = device_thread_count(&t.device);
    const int band = h / (4 * threads) > 8 ? h / (4 * threads) : 8;
    for (auto _ : state) {
        MemsetJob job{&t.device, band, {0}};
        device_threads_run(t.device.threads, threads, memset_bands, &job);
        benchmark::ClobberMemory();
    }
    set_pixels(state, w, h);
    set_threads(state, &t.device);
}
void BM_ClearThreads(benchmark::State &state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    BenchTarget t(w, h);
    device_set_threads(&t.device, static_cast<int>(state.range(2)));
    for (auto _ : state) {
        device_clear(&t.device, 1);
        benchmark::ClobberMemory();
    }
    set_pixels(state, w, h);
    set_threads(state, &t.device);
}
void clear_threads_args(benchmark::internal::Benchmark *b) {
    for (int scale : {1, 3, 6, 12}) b->Args({320 * scale, 240 * scale, all_threads()});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_MemsetFloorThreads)->Apply(clear_threads_args);
BENCHMARK(BM_ClearThreads)->Apply(clear_threads_args);

// Where more threads stop paying: the textured frame at 1920 x 1440 and the clear at 3840 x 2880
// on 1, 2, 4, 8 and all threads.
void scaling_args(benchmark::internal::Benchmark *b) {
    for (int threads : {1, 2, 4, 8, all_threads()})
        if (threads <= all_threads()) b->Arg(threads);
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
void BM_ScalingTexturedFrame(benchmark::State &state) {
    BenchTarget t(1920, 1440);
    device_set_threads(&t.device, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene_render_frame(&t.device, MODE_TEXTURE, bench_angle, bench_distance);
        benchmark::ClobberMemory();
    }
    set_threads(state, &t.device);
}
void BM_ScalingClear(benchmark::State &state) {
    BenchTarget t(3840, 2880);
    device_set_threads(&t.device, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        device_clear(&t.device, 1);
        benchmark::ClobberMemory();
    }
    set_threads(state, &t.device);
}
// The fixed cost of one split draw call: waking the workers for a job with nothing in it and
// waiting for them. A frame pays it once per clear and per split triangle, which bounds what
// batching the triangles of a frame by bands could save.
void nothing(void *) {}
void BM_ThreadJoin(benchmark::State &state) {
    BenchTarget t(8, 8);
    device_set_threads(&t.device, static_cast<int>(state.range(0)));
    const int threads = device_thread_count(&t.device);
    for (auto _ : state) device_threads_run(t.device.threads, threads, nothing, nullptr);
    set_threads(state, &t.device);
}
BENCHMARK(BM_ThreadJoin)->Apply(scaling_args)->Unit(benchmark::kMicrosecond);

// A split call that finds every worker asleep, as the first of a frame after a pause does: from
// the call until every named worker has come in. The pause of 2 ms, which the workers sleep
// through, is not timed.
struct ArrivalJob {
    std::atomic<int> arrived{0};
    int threads;
};
void arrive(void *context) {
    ArrivalJob *job = static_cast<ArrivalJob *>(context);
    job->arrived.fetch_add(1, std::memory_order_relaxed);
    while (job->arrived.load(std::memory_order_relaxed) < job->threads) {
    }
}
void BM_ThreadWake(benchmark::State &state) {
    BenchTarget t(8, 8);
    device_set_threads(&t.device, static_cast<int>(state.range(0)));
    const int threads = device_thread_count(&t.device);
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ArrivalJob job;
        job.threads = threads;
        const auto start = std::chrono::steady_clock::now();
        device_threads_run(t.device.threads, threads, arrive, &job);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
    }
    set_threads(state, &t.device);
}
void thread_wake_args(benchmark::internal::Benchmark *b) {
    for (int threads : {1, 2, 4, 8, all_threads()})
        if (threads <= all_threads()) b->Arg(threads);
    b->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_ThreadWake)->Apply(thread_wake_args);

BENCHMARK(BM_ScalingTexturedFrame)->Apply(scaling_args);
BENCHMARK(BM_ScalingClear)->Apply(scaling_args);

} // namespace

BENCHMARK_MAIN();
