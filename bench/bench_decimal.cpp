// Reading the model files' numbers: decimal_to_float over 4,096 texts as an OBJ file writes them
// (six decimals, "%.6f") and as a glTF or JSON writer does (nine significant digits, "%.9g").

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/decimal.h"
#include "support/seeded_random.h"

namespace {

void BM_DecimalToFloat(benchmark::State &state) {
    const char *format = state.range(0) == 0 ? "%.6f" : "%.9g";
    support::Rng rng(29);
    std::string texts;
    std::vector<size_t> ends;
    char text[64];
    for (int i = 0; i < 4096; i++) {
        // Positions of a model a few units across, a tenth of them small.
        float v = rng.uniform(-8.0f, 8.0f);
        if (i % 10 == 0) v *= 1e-4f;
        std::snprintf(text, sizeof text, format, static_cast<double>(v));
        texts += text;
        ends.push_back(texts.size());
    }
    for (auto _ : state) {
        float sum = 0;
        size_t begin = 0;
        for (size_t end : ends) {
            float f = 0;
            orrelin::decimal_to_float(texts.data() + begin, texts.data() + end, &f);
            sum += f;
            begin = end;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ends.size()));
    state.SetLabel(format);
}
BENCHMARK(BM_DecimalToFloat)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
