// A folder of 200 small models drawn to PNG by orrelin-frame: in one --batch run on 1, 2, 4 and
// every processor, against one process per file. Each model is a box of its own proportions
// (12 triangles, a Wavefront OBJ) drawn at 160 x 120; the files go to a folder under the
// system's temporary folder, made once for the whole program and removed at its end.

#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr int model_count = 200;

// A folder removed with the program.
struct Folder {
    fs::path path;
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// The folder: m<i>.obj and the list, made on first use.
const fs::path &folder() {
    static const Folder made{[] {
        std::random_device random;
        const fs::path dir =
            fs::temp_directory_path() / ("orrelin-bench-batch-" + std::to_string(random()));
        fs::create_directories(dir / "out");
        std::ofstream list(dir / "list.txt");
        for (int i = 0; i < model_count; i++) {
            std::string name = "m";
            name.append(std::to_string(i));
            const float x = 0.5f + 0.01f * i, y = 1.5f - 0.005f * i, z = 0.25f + 0.02f * (i % 37);
            std::ofstream obj(dir / (name + ".obj"));
            for (int v = 0; v < 8; v++)
                obj << "v " << (v & 1 ? x : -x) << ' ' << (v & 2 ? y : -y) << ' '
                    << (v & 4 ? z : -z) << '\n';
            obj << "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
            list << "--model " << name << ".obj --size 160x120 --yaw " << 0.03f * i << " --out out/"
                 << name << ".png\n";
        }
        return dir;
    }()};
    return made.path;
}

int run(std::string command) {
    command.append(" >/dev/null 2>&1");
    const int raw = std::system(command.c_str());
    return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Words quoted for the shell; the names here hold no quote.
std::string quoted(const std::string &word) {
    std::string q = "'";
    q.append(word).push_back('\'');
    return q;
}

std::string tool() {
    return quoted(ORRELIN_FRAME_TOOL);
}

int processors() {
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

// One --batch run of the whole folder, range(0) frames at a time (0: one per processor).
void BM_BatchFolder(benchmark::State &state) {
    const int jobs = state.range(0) > 0 ? static_cast<int>(state.range(0)) : processors();
    std::string command = tool();
    command.append(" --batch ").append(quoted((folder() / "list.txt").string()));
    command.append(" --jobs ").append(std::to_string(jobs));
    for (auto _ : state)
        if (run(command) != 0) state.SkipWithError("the --batch run failed");
    state.counters["jobs"] = jobs;
    state.counters["models/s"] =
        benchmark::Counter(model_count, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BatchFolder)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same folder as 200 processes one after another, each with its defaults (a thread per
// processor for its frame), as a shell loop over the files runs them.
void BM_ProcessPerFile(benchmark::State &state) {
    const fs::path &dir = folder();
    std::string script = "cd ";
    script.append(quoted(dir.string())).append(" && for i in $(seq 0 ");
    script.append(std::to_string(model_count - 1)).append("); do ").append(tool());
    script.append(" --model m$i.obj --size 160x120 --out out/p$i.png || exit 1; done");
    for (auto _ : state)
        if (run(script) != 0) state.SkipWithError("a process failed");
    state.counters["models/s"] =
        benchmark::Counter(model_count, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ProcessPerFile)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
