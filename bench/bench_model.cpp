// The largest test model, the torus of tests/models (9,216 triangles on 4,608 vertices, a binary
// glTF of 163 KiB): how long it takes to load (read, parse, place and check), and to draw one
// frame of it at the demo's size in each mode and at 1920 x 1080 beside the spheres, on one thread
// and on all; and antialiased, N x N samples a pixel averaged down, beside one sample.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_scene.h"

#include "model/frame_resolve.h"
#include "model/model.h"
#include "model/model_view.h"
#include "raster/device.h"
#include "scene/scene_mode.h"

using namespace orrelin;

namespace {

void BM_ModelLoad(benchmark::State &state) {
    for (auto _ : state) {
        orrelin::Model model;
        std::string error;
        if (!orrelin::model_load(&model, bench_torus_path, &error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(model.vertices.data());
    }
    state.counters["triangles"] = 9216;
}
BENCHMARK(BM_ModelLoad)->UseRealTime()->Unit(benchmark::kMillisecond);

// Frames as orrelin-frame --model draws them, the clear and the lighting included, from a
// three-quarter view and cutting at the near and far planes; the torus is one part, so one
// device_draw_mesh call a frame.
void run_model_frames(benchmark::State &state, int width, int height, int mode, int threads) {
    orrelin::Model model;
    std::string error;
    if (!orrelin::model_load(&model, bench_torus_path, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Device device;
    device_init(&device, width, height, nullptr);
    device_set_threads(&device, threads);
    device_set_clipping(&device, CLIP_CUT);
    orrelin::ModelFrame frame;
    orrelin::model_frame_init(&frame, &model);
    const orrelin::ModelView view = {bench_model_yaw, bench_model_pitch, 1.0f, MODEL_FILTER_FILE,
                                     bench_model_fov};
    orrelin::model_render_frame(&device, &frame, mode, &view); // the mesh's room, before timing
    for (auto _ : state) {
        orrelin::model_render_frame(&device, &frame, mode, &view);
        benchmark::ClobberMemory();
    }
    state.SetLabel(scene_mode_name(mode));
    state.counters["threads"] = device_thread_count(&device);
    state.counters["triangles"] = 9216;
    device_release(&device);
}

// At the demo's size, in each mode.
void BM_ModelFrame(benchmark::State &state) {
    run_model_frames(state, 960, 720, static_cast<int>(state.range(0)),
                     static_cast<int>(state.range(1)));
}
void model_frame_args(benchmark::internal::Benchmark *b) {
    for (int mode : scene_modes)
        for (int threads : {1, bench_all_threads()}) b->Args({mode, threads});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ModelFrame)->Apply(model_frame_args);

// At the mesh frames' 1920 x 1080, beside the spheres of BM_SphereFrame, in its lit colours (it
// has no texture, and a textured frame of it draws the same colours).
void BM_TorusFrame(benchmark::State &state) {
    run_model_frames(state, mesh_width, mesh_height, MODE_COLOR, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_TorusFrame)
    ->Arg(1)
    ->Arg(bench_all_threads())
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Antialiased frames as orrelin-frame --antialias N draws them: the frame at N times the demo's
// size on each side, then averaged into the demo's size (frame_resolve); N = 1 draws straight
// into the frame. Both devices are made before timing, as the tool makes them once a run.
void BM_ModelAntialias(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    orrelin::Model model;
    std::string error;
    if (!orrelin::model_load(&model, bench_torus_path, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Device out, samples;
    device_init(&out, 960, 720, nullptr);
    Device *target = &out;
    if (n > 1) {
        device_init(&samples, 960 * n, 720 * n, nullptr);
        target = &samples;
    }
    device_set_threads(target, static_cast<int>(state.range(1)));
    device_set_clipping(target, CLIP_CUT);
    orrelin::ModelFrame frame;
    orrelin::model_frame_init(&frame, &model);
    const orrelin::ModelView view;
    orrelin::model_render_frame(target, &frame, MODE_COLOR, &view); // the mesh's room
    for (auto _ : state) {
        orrelin::model_render_frame(target, &frame, MODE_COLOR, &view);
        orrelin::frame_resolve(target, n, false, &out);
        benchmark::ClobberMemory();
    }
    state.counters["samples"] = n * n;
    state.counters["threads"] = device_thread_count(target);
    if (n > 1) device_release(&samples);
    device_release(&out);
}
BENCHMARK(BM_ModelAntialias)
    ->ArgsProduct({{1, 2, 4}, {1}})
    ->Args({1, bench_all_threads()})
    ->Args({4, bench_all_threads()})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
