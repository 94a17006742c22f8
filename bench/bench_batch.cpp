// A folder of small models drawn to PNG by orrelin-frame: 200 of them in one --batch run on 1,
// 2, 4, 8 and every processor, against one process per file; 1,000 on one and on every processor,
// where the run's fixed costs (starting the program, making its threads) weigh less. Each model
// is a box of its own proportions (12 triangles, a Wavefront OBJ) drawn at 160 x 120; the files
// go to a folder under the system's temporary folder, made once for the whole program and
// removed at its end. The tool is started directly, not through a shell, so that the time is
// the run's own.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

constexpr int small_folder = 200, large_folder = 1000;

// A folder removed with the program.
struct Folder {
    fs::path path;
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// A folder of count models: m<i>.obj and the list, made on first use.
const fs::path &folder(int count) {
    static std::map<int, Folder> made;
    auto [at, fresh] = made.try_emplace(count);
    if (!fresh) return at->second.path;
    std::random_device random;
    const fs::path dir =
        fs::temp_directory_path() /
        ("orrelin-bench-batch-" + std::to_string(count) + "-" + std::to_string(random()));
    fs::create_directories(dir / "out");
    std::ofstream list(dir / "list.txt");
    for (int i = 0; i < count; i++) {
        std::string name = "m";
        name.append(std::to_string(i));
        const int shape = i % small_folder; // a larger folder repeats the small one's boxes
        const float x = 0.5f + 0.01f * shape, y = 1.5f - 0.005f * shape,
                    z = 0.25f + 0.02f * (i % 37);
        std::ofstream obj(dir / (name + ".obj"));
        for (int v = 0; v < 8; v++)
            obj << "v " << (v & 1 ? x : -x) << ' ' << (v & 2 ? y : -y) << ' ' << (v & 4 ? z : -z)
                << '\n';
        obj << "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
        list << "--model " << name << ".obj --size 160x120 --yaw " << 0.03f * shape << " --out out/"
             << name << ".png\n";
    }
    at->second.path = dir;
    return at->second.path;
}

// The program with its arguments, its output thrown away; its exit status, -1 if it could not
// run.
int spawn(const std::vector<std::string> &args) {
    std::vector<char *> argv;
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    int raw = 0;
    if (failed != 0 || waitpid(child, &raw, 0) != child) return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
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

// One --batch run of a whole folder of range(0) models, range(1) frames at a time (0: one per
// processor).
void BM_BatchFolder(benchmark::State &state) {
    const int models = static_cast<int>(state.range(0));
    const int jobs = state.range(1) > 0 ? static_cast<int>(state.range(1)) : processors();
    const std::vector<std::string> args = {ORRELIN_FRAME_TOOL, "--batch",
                                           (folder(models) / "list.txt").string(), "--jobs",
                                           std::to_string(jobs)};
    for (auto _ : state)
        if (spawn(args) != 0) state.SkipWithError("the --batch run failed");
    state.counters["jobs"] = jobs;
    state.counters["models/s"] =
        benchmark::Counter(models, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BatchFolder)
    ->ArgNames({"models", "jobs"})
    ->Args({small_folder, 1})
    ->Args({small_folder, 2})
    ->Args({small_folder, 4})
    ->Args({small_folder, 8})
    ->Args({small_folder, 0})
    ->Args({large_folder, 1})
    ->Args({large_folder, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same folder as 200 processes one after another, each with its defaults (a thread per
// processor for its frame), as a shell loop over the files runs them.
void BM_ProcessPerFile(benchmark::State &state) {
    const fs::path &dir = folder(small_folder);
    std::string script = "cd ";
    script.append(quoted(dir.string())).append(" && for i in $(seq 0 ");
    script.append(std::to_string(small_folder - 1)).append("); do ").append(tool());
    script.append(" --model m$i.obj --size 160x120 --out out/p$i.png || exit 1; done");
    for (auto _ : state)
        if (run(script) != 0) state.SkipWithError("a process failed");
    state.counters["models/s"] =
        benchmark::Counter(small_folder, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ProcessPerFile)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
