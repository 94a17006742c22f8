#include "tools/frame_batch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
#include <system_error>
#include <thread>

#include "tools/frame_job.h"
#include "tools/frame_options.h"
#include "tools/frame_report.h"

namespace fs = std::filesystem;

namespace {

// The most frames drawn at a time.
constexpr int max_jobs = 256;

// One call of the list: where it is, its options, and what became of it.
struct BatchCall {
    int line = 0;
    std::string text;
    FrameOptions options;
    bool bad = false; // refused before drawing: result holds why
    std::atomic<bool> done{false};
    FrameJobResult result;
};

int refuse(std::string *message, std::string text) {
    *message = std::move(text);
    return FRAME_EXIT_USAGE;
}

bool parse_count(const char *text, const char *end, long limit, long *value) {
    if (text == end) return false;
    long v = 0;
    for (const char *p = text; p != end; p++) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        if (v > limit) return false;
    }
    *value = v;
    return true;
}

// One line of output, control characters shown as '?'.
std::string one_line(std::string text) {
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}

void refuse_call(BatchCall *call, std::string why) {
    call->bad = true;
    call->result.status = FRAME_EXIT_USAGE;
    call->result.verdict = FRAME_FAILED;
    call->result.line = std::move(why);
}

// A relative file name of a line is relative to the list's folder.
void resolve(const fs::path &folder, std::string *name) {
    if (name->empty() || folder.empty() || fs::path(*name).is_absolute()) return;
    *name = (folder / *name).string();
}

// The options of one line, resolved and given the run's --update and --tolerance; a frame
// draws on one thread unless its line gives --threads, the pool keeping the processors busy.
void read_call(const BatchOptions *batch, const fs::path &folder,
               const std::vector<std::string> &words, BatchCall *call) {
    FrameOptions *options = &call->options;
    options->frame.threads = 0;
    std::string message;
    if (frame_options_parse(words, options, &message) >= 0) return refuse_call(call, message);
    if (options->help) return refuse_call(call, "--help is not a frame");
    if (options->out == "-")
        return refuse_call(call, "--out - would mix the PNG with the run's lines");
    for (std::string *name : {&options->model, &options->root, &options->out, &options->raw,
                              &options->compare, &options->diff})
        resolve(folder, name);
    if (batch->update && !options->compare.empty()) options->update = true;
    if (batch->tolerance_given && !options->tolerance_given) options->tolerance = batch->tolerance;
    if (options->frame.threads == 0) options->frame.threads = 1;
}

// Waits until ready(value) holds. A waiting thread first keeps its processor, yielding it to
// any other work: a sleeping thread of a virtual machine can take longer to wake than the short
// steps of a run of small frames. Past that it sleeps until the value changes.
template <typename T, typename Ready> void wait_until(const std::atomic<T> &value, Ready ready) {
    constexpr int yields = 1 << 14;
    for (int i = 0; i < yields; i++) {
        if (ready(value.load(std::memory_order_acquire))) return;
        std::this_thread::yield();
    }
    for (T seen; !ready(seen = value.load(std::memory_order_acquire));)
        value.wait(seen, std::memory_order_acquire);
}

// Two calls that write one file would race: the later line is refused.
void refuse_shared_files(std::vector<std::unique_ptr<BatchCall>> *calls) {
    std::map<std::string, int> writer;
    for (auto &each : *calls) {
        BatchCall &call = *each;
        if (call.bad) continue;
        const FrameOptions &o = call.options;
        std::vector<std::string> files = {o.out, o.raw, o.diff};
        if (o.update) files.push_back(o.compare);
        for (const std::string &file : files) {
            if (file.empty()) continue;
            const std::string key = fs::path(file).lexically_normal().string();
            const auto [at, fresh] = writer.emplace(key, call.line);
            if (!fresh) {
                refuse_call(&call,
                            file + " is written by line " + std::to_string(at->second) + " too");
                break;
            }
        }
    }
}

// The line told for a result.
std::string result_line(const BatchCall &call) {
    const FrameJobResult &r = call.result;
    const std::string at = "line " + std::to_string(call.line) + ": ";
    switch (r.verdict) {
    case FRAME_WRITTEN:
        return at + "wrote " + call.options.out;
    case FRAME_EQUAL:
        return at + "equal to " + call.options.compare +
               (r.difference.pixels == 0
                    ? std::string()
                    : " within the tolerance, " + std::to_string(r.difference.pixels) +
                          (r.difference.pixels == 1 ? " pixel differs" : " pixels differ"));
    case FRAME_DIFFERS:
        return at + "differs: " + r.line;
    case FRAME_GOLDEN_WRITTEN:
        return at + r.line;
    default:
        return at + "error: " + r.line;
    }
}

bool read_list(const std::string &path, std::string *text, std::string *error) {
    std::error_code code;
    if (!fs::is_regular_file(path, code)) {
        *error = path + ": " + (fs::exists(path, code) ? "not a file" : "no such file");
        return false;
    }
    const uintmax_t size = fs::file_size(path, code);
    if (code || size > BATCH_MAX_LIST_BYTES) {
        *error = path + ": " +
                 (code ? "cannot be read"
                       : "larger than " + std::to_string(BATCH_MAX_LIST_BYTES) + " bytes");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    text->resize(static_cast<size_t>(size));
    in.read(text->data(), static_cast<std::streamsize>(text->size()));
    if (!in || in.gcount() != static_cast<std::streamsize>(size)) {
        *error = path + ": cannot be read";
        return false;
    }
    return true;
}

// The calls of the list that fall in this share, their options read: the i-th call (from 0,
// lines with words only) is in share i mod N + 1.
void read_calls(const BatchOptions *options, const std::string &text,
                std::vector<std::unique_ptr<BatchCall>> *calls) {
    const fs::path folder = fs::path(options->list).parent_path();
    size_t start = 0;
    long index = 0;
    for (int line = 1; start < text.size(); line++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(start, end - start);
        start = end + 1;
        if (!row.empty() && row.back() == '\r') row.pop_back();
        std::vector<std::string> words;
        std::string why;
        const bool split = batch_split_words(row, &words, &why);
        if (split && words.empty()) continue;
        if (index++ % options->shards != options->shard - 1) continue;
        auto call = std::make_unique<BatchCall>();
        call->line = line;
        call->text = row;
        if (!split)
            refuse_call(call.get(), why);
        else
            read_call(options, folder, words, call.get());
        calls->push_back(std::move(call));
    }
}

} // namespace

bool batch_split_words(const std::string &line, std::vector<std::string> *words,
                       std::string *error) {
    words->clear();
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) i++;
        if (i == n || line[i] == '#') break;
        std::string word;
        while (i < n && line[i] != ' ' && line[i] != '\t') {
            const char c = line[i++];
            if (c == '\'') {
                const size_t close = line.find('\'', i);
                if (close == std::string::npos) {
                    *error = "a ' quote is not closed";
                    return false;
                }
                word.append(line, i, close - i);
                i = close + 1;
            } else if (c == '"') {
                for (;;) {
                    if (i == n) {
                        *error = "a \" quote is not closed";
                        return false;
                    }
                    const char d = line[i++];
                    if (d == '"') break;
                    if (d == '\\' && i < n && std::strchr("\"\\$`", line[i])) {
                        word.push_back(line[i++]);
                    } else {
                        word.push_back(d);
                    }
                }
            } else if (c == '\\') {
                if (i == n) {
                    *error = "a backslash ends the line";
                    return false;
                }
                word.push_back(line[i++]);
            } else {
                word.push_back(c);
            }
        }
        words->push_back(std::move(word));
    }
    return true;
}

bool batch_parse_shard(const char *text, int *shard, int *shards, std::string *error) {
    const char *slash = std::strchr(text, '/');
    long k = 0, n = 0;
    if (!slash || !parse_count(text, slash, 1000000, &k) ||
        !parse_count(slash + 1, text + std::strlen(text), 1000000, &n) || k < 1 || k > n) {
        *error =
            std::string("bad --shard '") + text + "': expected K/N, whole numbers with 1 <= K <= N";
        return false;
    }
    *shard = static_cast<int>(k);
    *shards = static_cast<int>(n);
    return true;
}

int batch_options_parse(const std::vector<std::string> &args, BatchOptions *options,
                        std::string *message) {
    std::vector<std::string> given;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string &arg = args[i];
        std::string name = arg, value;
        bool has_value = false;
        const size_t equals = arg.find('=');
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            has_value = true;
        }
        static const char *const known[] = {"--batch", "--report",    "--jobs",
                                            "--shard", "--tolerance", "--update"};
        bool is_known = false;
        for (const char *option : known) is_known |= name == option;
        if (!is_known)
            return refuse(message, "'" + name +
                                       "' is not an option of --batch; a frame's options "
                                       "go on the list's lines (try --help)");
        for (const std::string &seen : given)
            if (seen == name) return refuse(message, "option " + name + " is given twice");
        given.push_back(name);
        if (name == "--update") {
            if (has_value) return refuse(message, "option --update takes no value");
            options->update = true;
            continue;
        }
        if (!has_value) {
            if (i + 1 == args.size()) return refuse(message, "option " + name + " needs a value");
            value = args[++i];
        }
        std::string error;
        if (name == "--batch" || name == "--report") {
            if (value.empty()) return refuse(message, "option " + name + " needs a file name");
            (name == "--batch" ? options->list : options->report) = value;
        } else if (name == "--jobs") {
            long jobs = 0;
            if (!parse_count(value.c_str(), value.c_str() + value.size(), max_jobs, &jobs) ||
                jobs < 1)
                return refuse(message, "bad --jobs '" + value +
                                           "': expected a whole number from 1 to " +
                                           std::to_string(max_jobs));
            options->jobs = static_cast<int>(jobs);
        } else if (name == "--shard") {
            if (!batch_parse_shard(value.c_str(), &options->shard, &options->shards, &error))
                return refuse(message, error);
        } else {
            if (!frame_parse_tolerance(value.c_str(), &options->tolerance, &error))
                return refuse(message, error);
            options->tolerance_given = true;
        }
    }
    return -1;
}

int batch_run(const BatchOptions *options) {
    std::string text, error;
    if (!read_list(options->list, &text, &error)) {
        std::fprintf(stderr, "orrelin-frame: %s\n", one_line(error).c_str());
        return FRAME_EXIT_IO;
    }
    // No more threads than the list has lines.
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    const int processors = frame_default_threads();
    int pool = options->jobs > 0 ? options->jobs : processors;
    if (static_cast<size_t>(pool) > lines) pool = static_cast<int>(lines);

#if defined(__GLIBC__)
    // Each frame's buffers are freed into its thread's arena and taken again by the next, instead
    // of mapped and unmapped each time; and a thread's arena is made with room for a frame at
    // once, not widened call by call. Mapping takes a lock of the whole process, and the pool's
    // threads would queue on it.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 16 << 20);
#endif
    const bool pictures = !options->report.empty();
    int counts[5] = {};
    bool usage = false, io = false;
    std::vector<std::string> sections;
    auto tell = [&](BatchCall *call) {
        const FrameJobResult &r = call->result;
        for (const std::string &warning : r.warnings)
            std::fprintf(stderr, "orrelin-frame: line %d: %s\n", call->line,
                         one_line(warning).c_str());
        std::printf("%s\n", one_line(result_line(*call)).c_str());
        std::fflush(stdout);
        counts[r.verdict]++;
        usage |= r.status == FRAME_EXIT_USAGE;
        io |= r.status == FRAME_EXIT_IO;
        if (pictures) sections.push_back(report_section(call->line, call->text, &r));
        call->result = FrameJobResult(); // its pictures are in the section now
    };

    // The pool is made first, and waits while this thread reads the list's lines and refuses
    // those that would write one file; then all draw. This thread tells the results in the
    // list's order as they are ready. Where the pool leaves a processor free, that is all it
    // does; where the pool takes every processor, a teller of its own would take one from a
    // drawing thread, so this thread is one of the pool and tells between its frames.
    const bool teller_draws = pool >= processors;
    std::vector<std::unique_ptr<BatchCall>> calls;
    std::atomic<size_t> next{0};
    std::atomic<bool> drawing{false};
    auto draw = [&](BatchCall *call) {
        if (!call->bad) frame_job_run(&call->options, pictures, &call->result);
        call->done.store(true, std::memory_order_release);
        call->done.notify_one();
    };
    [[maybe_unused]] auto work = [&] { // unused where threads cannot be made
        wait_until(drawing, [](bool go) { return go; });
        for (size_t i; (i = next++) < calls.size();) draw(calls[i].get());
    };
    std::vector<std::thread> workers;
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    try {
        for (int t = teller_draws ? 1 : 0; t < pool; t++) workers.emplace_back(work);
    } catch (const std::system_error &) {
        // those made draw; with none, this thread draws them all (below)
    }
#endif
    auto start_drawing = [&] {
        drawing.store(true, std::memory_order_release);
        drawing.notify_all();
    };
    try {
        read_calls(options, text, &calls);
        refuse_shared_files(&calls);
    } catch (...) {
        calls.clear(); // the pool, not yet drawing, finds nothing and ends
        start_drawing();
        for (std::thread &worker : workers) worker.join();
        throw;
    }
    start_drawing();
    size_t told = 0;
    // Where threads cannot be made (WebAssembly without them), this thread draws them all.
    const bool draws = teller_draws || workers.empty();
    for (size_t i; draws && (i = next++) < calls.size();) {
        draw(calls[i].get());
        for (; told < calls.size() && calls[told]->done.load(std::memory_order_acquire); told++)
            tell(calls[told].get());
    }
    for (; told < calls.size(); told++) {
        wait_until(calls[told]->done, [](bool done) { return done; });
        tell(calls[told].get());
    }
    for (std::thread &worker : workers) worker.join();

    std::printf("%zu frames: %d equal, %d differ, %d golden written, %d written, %d failed\n",
                calls.size(), counts[FRAME_EQUAL], counts[FRAME_DIFFERS],
                counts[FRAME_GOLDEN_WRITTEN], counts[FRAME_WRITTEN], counts[FRAME_FAILED]);
    int status = usage                   ? FRAME_EXIT_USAGE
                 : io                    ? FRAME_EXIT_IO
                 : counts[FRAME_DIFFERS] ? FRAME_EXIT_DIFFERS
                                         : 0;
    if (pictures) {
        const std::string note = options->shards > 1 ? "share " + std::to_string(options->shard) +
                                                           " of " + std::to_string(options->shards)
                                                     : std::string();
        if (!report_write(options->report.c_str(),
                          report_page(report_escaped(options->list), note, sections), &error)) {
            std::fprintf(stderr, "orrelin-frame: %s\n", one_line(error).c_str());
            if (status == 0 || status == FRAME_EXIT_DIFFERS) status = FRAME_EXIT_IO;
        }
    }
    if (std::fflush(stdout) != 0 && status == 0) status = FRAME_EXIT_IO;
    return status;
}
