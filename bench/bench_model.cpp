// The largest test model, the torus of tests/models (9,216 triangles on 4,608 vertices, a binary
// glTF of 163 KiB): how long it takes to load (read, parse, place and check), and to draw one
// frame of it at the demo's size in each mode, on one thread and on all.

#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "model/model.h"
#include "model/model_view.h"
#include "raster/device.h"
#include "scene/scene_mode.h"

using namespace orrelin;

namespace {

const char torus_path[] = ORRELIN_SOURCE_DIR "/tests/models/torus.glb";

void BM_ModelLoad(benchmark::State &state) {
    for (auto _ : state) {
        orrelin::Model model;
        std::string error;
        if (!orrelin::model_load(&model, torus_path, &error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(model.vertices.data());
    }
    state.counters["triangles"] = 9216;
}
BENCHMARK(BM_ModelLoad)->UseRealTime()->Unit(benchmark::kMillisecond);

// One frame as orrelin-frame --model draws it at 960 x 720, the clear and the lighting included,
// from a three-quarter view and cutting at the near and far planes.
void BM_ModelFrame(benchmark::State &state) {
    const int mode = static_cast<int>(state.range(0));
    orrelin::Model model;
    std::string error;
    if (!orrelin::model_load(&model, torus_path, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Device device;
    device_init(&device, 960, 720, nullptr);
    device_set_threads(&device, static_cast<int>(state.range(1)));
    device_set_clipping(&device, CLIP_CUT);
    orrelin::ModelFrame frame;
    orrelin::model_frame_init(&frame, &model);
    const orrelin::ModelView view = {0.5f, 0.35f, 1.0f};
    orrelin::model_render_frame(&device, &frame, mode, &view); // the mesh's room, before timing
    for (auto _ : state) {
        orrelin::model_render_frame(&device, &frame, mode, &view);
        benchmark::ClobberMemory();
    }
    state.SetLabel(scene_mode_name(mode));
    state.counters["threads"] = device_thread_count(&device);
    device_release(&device);
}
void model_frame_args(benchmark::internal::Benchmark *b) {
    const unsigned n = std::thread::hardware_concurrency();
    const int all = n < 1 ? 1 : (n > DEVICE_MAX_THREADS ? DEVICE_MAX_THREADS : static_cast<int>(n));
    for (int mode : scene_modes)
        for (int threads : {1, all}) b->Args({mode, threads});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ModelFrame)->Apply(model_frame_args);

} // namespace
