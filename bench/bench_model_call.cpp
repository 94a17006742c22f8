// What orrelin.render_model(path, size=(960, 720), threads=N) does, written in C++ against the
// libraries: load the file, make a device, draw the framing view, pack the RGB bytes, release.
// bench/python_call.py times the Python call beside this one and prints the module's share.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_scene.h"

#include "model/model.h"
#include "model/model_view.h"
#include "raster/device.h"

using namespace orrelin;

namespace {

void BM_ModelFileCall(benchmark::State &state) {
    const int threads = static_cast<int>(state.range(0));
    std::vector<uint8_t> rgb(3 * size_t{bench_width} * bench_height);
    for (auto _ : state) {
        Model model;
        std::string error;
        if (!model_load(&model, bench_torus_path, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        Device device;
        device_init(&device, bench_width, bench_height, nullptr);
        device_set_threads(&device, threads);
        device_set_clipping(&device, CLIP_CUT);
        ModelFrame frame;
        model_frame_init(&frame, &model);
        const ModelView view;
        model_render_frame(&device, &frame, model_default_mode(&model), &view);
        uint8_t *out = rgb.data();
        for (int y = 0; y < device.height; y++)
            for (int x = 0; x < device.width; x++) {
                const uint32_t p = device.frame_rows[y][x];
                *out++ = static_cast<uint8_t>(p >> 16);
                *out++ = static_cast<uint8_t>(p >> 8);
                *out++ = static_cast<uint8_t>(p);
            }
        device_release(&device);
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_ModelFileCall)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
