// orrelin-frame --batch: a list's lines read as a shell's simple words, its calls run several at
// a time and told in the list's order, the exit status of the whole, the shares of --shard, and
// the --report page and its merge.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/png.h"
#include "png_decode.h"
#include "tool_run.h"
#include "tools/frame_batch.h"
#include "tools/frame_report.h"

namespace {

namespace fs = std::filesystem;
using tool_test::read_all;
using tool_test::ToolRun;
using tool_test::write_all;

// Checks batch mode at two levels. The plain tests call the word splitter, the shard parser and
// the name escaper directly, while the tests on the Batch fixture run the tool on a list and judge
// its exit status, output lines and files. Those tests first draw goldens with single calls, then
// hand the batch a list that names them, so a golden has to exist before its list runs. A golden
// drawn with other options than its list line makes that line differ on purpose.
const std::string models = ORRELIN_SOURCE_DIR "/tests/models/";

TEST(BatchWords, SplitLikeAShellWithoutExpanding) {
    struct Case {
        const char *line;
        std::vector<std::string> words; // empty with error: refused
        const char *error;
    };
    // The C++ literals add their own layer of backslashes. Inside double quotes a backslash is
    // dropped before a quote but kept before n, so "a\nb" stays four characters. Adjoining pieces
    // form one word: x, 'y z' and "w" give xy zw. A # opens a comment only at the start of a word,
    // so a#b.png is whole, and '' yields an empty word rather than none.
    const Case cases[] = {
        {"", {}, nullptr},
        {"   \t ", {}, nullptr},
        {"# a comment", {}, nullptr},
        {"--model a.obj  --size\t8x8", {"--model", "a.obj", "--size", "8x8"}, nullptr},
        {"--out 'my frame.png'", {"--out", "my frame.png"}, nullptr},
        {"--out \"my \\\"frame\\\".png\"", {"--out", "my \"frame\".png"}, nullptr},
        {"--out \"a\\nb\"", {"--out", "a\\nb"}, nullptr},
        {"--out a\\ b.png", {"--out", "a b.png"}, nullptr},
        {"--out '$HOME/*.png' `x`", {"--out", "$HOME/*.png", "`x`"}, nullptr},
        {"--out x'y z'\"w\"", {"--out", "xy zw"}, nullptr},
        {"--size 8x8 # the rest", {"--size", "8x8"}, nullptr},
        {"--out a#b.png", {"--out", "a#b.png"}, nullptr},
        {"--out ''", {"--out", ""}, nullptr},
        {"--out 'open", {}, "' quote is not closed"},
        {"--out \"open", {}, "\" quote is not closed"},
        {"--out end\\", {}, "backslash ends the line"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> words;
        std::string error;
        const bool ok = batch_split_words(c.line, &words, &error);
        EXPECT_EQ(ok, c.error == nullptr) << c.line;
        if (ok) {
            EXPECT_EQ(words, c.words) << c.line;
        } else {
            // The table holds only a part of each message, so the words around it are free: the
            // mixed list below sees this same refusal as "a ' quote is not closed".
            EXPECT_NE(error.find(c.error), std::string::npos) << c.line << ": " << error;
        }
    }
}

TEST(BatchWords, ShardsAreKOfN) {
    struct Case {
        const char *text;
        int k, n; // 0: refused
    };
    // The accepted rows show 1 <= k <= n with both ends allowed. 0/3 and 4/3 fall just outside
    // that range, 1/0 has no shares at all, and the others lack a number or have one too many.
    const Case cases[] = {{"1/1", 1, 1}, {"2/3", 2, 3}, {"3/3", 3, 3}, {"0/3", 0, 0},
                          {"4/3", 0, 0}, {"1/0", 0, 0}, {"1", 0, 0},   {"1/2/3", 0, 0},
                          {"/2", 0, 0},  {"a/b", 0, 0}, {"1/", 0, 0}};
    for (const Case &c : cases) {
        int k = 0, n = 0;
        std::string error;
        EXPECT_EQ(batch_parse_shard(c.text, &k, &n, &error), c.k != 0) << c.text;
        // The parsed numbers are compared for accepted texts alone; what a refused text leaves in
        // k and n is not tested.
        if (c.k) {
            EXPECT_TRUE(k == c.k && n == c.n) << c.text;
        }
    }
}

// Both kinds of quote are replaced as well as the angle brackets and the ampersand, so a name can
// stand in a quoted attribute as well as in text. The newline becomes a question mark.
TEST(BatchReport, NamesAreEscaped) {
    EXPECT_EQ(report_escaped("a<b>&\"c'\n"), "a&lt;b&gt;&amp;&quot;c&#39;?");
}

// Gives each test its own models, golden and out folders under work. Arguments passed to run name
// them with a WORK/ prefix, while the lists use paths relative to that folder.
class Batch : public tool_test::ToolFolder {
  protected:
    // The base class goes first because everything here is made beneath work. crate.mtl and
    // crate.png are copied beside crate.obj although the lists name only the .obj.
    void SetUp() override {
        ToolFolder::SetUp();
        fs::create_directories(work / "models");
        fs::create_directories(work / "golden");
        fs::create_directories(work / "out");
        for (const char *name : {"torus.glb", "crate.obj", "crate.mtl", "crate.png"})
            fs::copy_file(models + name, work / "models" / name);
    }
    // The frame one call of the tool writes, as a golden.
    void golden_of(const std::vector<std::string> &args, const std::string &name) {
        std::vector<std::string> call = args;
        call.insert(call.end(), {"--out", "WORK/golden/" + name});
        // ASSERT_EQ needs a function returning void, and a failure ends this helper alone: the
        // test that called it carries on with its next statement.
        ASSERT_EQ(run(call).status, 0);
    }
    // Replaces list.txt on each call and leaves it there, so a test can run the tool on the last
    // list again with other options. The result comes back unjudged, since many callers expect a
    // failing status.
    ToolRun batch(const std::string &list, std::vector<std::string> more = {}) {
        write_all(work / "list.txt", list);
        std::vector<std::string> args = {"--batch", "WORK/list.txt"};
        args.insert(args.end(), more.begin(), more.end());
        return run(args);
    }
    // The lines of standard output.
    static std::vector<std::string> lines(const std::string &out) {
        std::vector<std::string> all;
        // Only text ended by a newline counts as a line: "a\nb\nc" gives a and b, and empty output
        // gives no lines.
        for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
            all.push_back(out.substr(at, end - at));
        return all;
    }
    // The tool's messages are expected to name files by this full path, so WORK/none.txt in the
    // arguments is matched as at("none.txt") in the output.
    std::string at(const std::string &name) { return (work / name).string(); }
};

// Good, changed, missing and broken models in one list: a line for each in the list's order, the
// rest run past a bad one, and the status of the worst.
TEST_F(Batch, MixedLinesEachGetALine) {
    golden_of({"--model", "WORK/models/torus.glb", "--size", "48x36"}, "torus.png");
    // Drawn with --yaw 1, which the list's crate line leaves out, so that comparison must differ.
    golden_of({"--model", "WORK/models/crate.obj", "--size", "40x30", "--yaw", "1"}, "crate.png");
    const std::string list = "# goldens of two models\n"
                             "\n"
                             "--model models/torus.glb --size 48x36 --compare golden/torus.png\n"
                             "--model models/crate.obj --size 40x30 --compare golden/crate.png "
                             "--diff out/crate-diff.png\n"
                             "--model 'models/no such.obj' --size 8x8 --out out/x.png\n"
                             "--model models/torus.glb --size 8x8 --bogus\n"
                             "--model models/torus.glb --size 16x12 --out 'out/a frame.png'\r\n"
                             "--model models/torus.glb --out 'open\n"
                             "--model models/torus.glb --size 16x12 --out out/a\\ frame.png\n"
                             "--model models/torus.glb --size 8x8 --out -\n";
    ToolRun r = batch(list, {"--jobs", "3"});
    // Lines that are wrong in themselves, such as the unknown option, give 2, which outranks both
    // the missing model and the differing frame.
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    const std::vector<std::string> expected = {
        "line 3: equal to " + at("golden/torus.png"),
        "line 4: differs: ",
        "line 5: error: " + at("models/no such.obj"),
        "line 6: error: unknown option '--bogus' (try --help)",
        "line 7: wrote " + at("out/a frame.png"),
        "line 8: error: a ' quote is not closed",
        "line 9: error: " + at("out/a frame.png") + " is written by line 7 too",
        "line 10: error: --out - would mix the PNG with the run's lines",
        "8 frames: 1 equal, 1 differ, 0 golden written, 1 written, 5 failed",
    };
    const std::vector<std::string> got = lines(r.out);
    // Stops the test on a wrong count, which keeps expected[i] in range in the loop below.
    ASSERT_EQ(got.size(), expected.size()) << r.out;
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_EQ(got[i].rfind(expected[i], 0), 0u) << "got " << got[i] << "\nnot " << expected[i];
    EXPECT_TRUE(fs::exists(work / "out/crate-diff.png"));
    EXPECT_TRUE(fs::exists(work / "out/a frame.png"));
}

// Exit status: 2 if a line is bad, else 1 if a file failed, else 3 if a frame differs, else 0.
TEST_F(Batch, TheStatusIsTheWorstLines) {
    golden_of({"--model", "WORK/models/torus.glb", "--size", "24x18"}, "torus.png");
    const std::string equal = "--model models/torus.glb --size 24x18 --compare golden/torus.png\n";
    const std::string differs = "--model models/torus.glb --size 24x18 --yaw 1 --compare "
                                "golden/torus.png\n";
    const std::string missing = "--model models/torus.glb --size 24x18 --compare golden/none.png\n";
    const std::string bad = "--size 0x0 --out out/bad.png\n";
    struct Case {
        std::string list;
        int status;
    };
    // The ranking is not numeric: a missing golden (1) beats a difference (3). In the fourth row
    // the bad line stands between the others, so neither the first nor the last line decides. A
    // list without calls succeeds.
    const Case cases[] = {{equal, 0},
                          {equal + differs, 3},
                          {differs + missing, 1},
                          {missing + bad + differs, 2},
                          {"# nothing\n", 0}};
    for (const Case &c : cases) {
        ToolRun r = batch(c.list);
        EXPECT_EQ(r.status, c.status) << c.list << r.out;
    }
    ToolRun r = run({"--batch", "WORK/none.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "orrelin-frame: " + at("none.txt") + ": no such file\n");
    // list.txt still exists from the last batch above, so these refusals come from the options:
    // one that does not go with --batch, a count of 0, a share beyond N, a repeated option and a
    // missing list name.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--batch", "WORK/list.txt", "--size", "8x8"},
          {"--batch", "WORK/list.txt", "--jobs", "0"},
          {"--batch", "WORK/list.txt", "--shard", "3/2"},
          {"--batch", "WORK/list.txt", "--jobs", "2", "--jobs", "3"},
          {"--batch"}}) {
        r = run(args);
        EXPECT_EQ(r.status, 2) << args.back();
        // A message of several lines fails here, because its first newline comes before its end.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

// Many frames at a time, each the bits of its own call, told in the list's order: one drawing
// thread beside the teller, a few, and more than there are processors (where the teller draws).
TEST_F(Batch, FramesAreTheSingleCallsInTheListsOrder) {
    std::string list;
    const int count = 24;
    auto model = [](int i) { return std::string(i % 2 ? "crate.obj" : "torus.glb"); };
    // Widths fall while heights rise, from 128x6 for the first frame to 13x75 for the last, so no
    // two frames have the same size and a swapped frame cannot match by chance.
    auto size = [](int i) {
        return std::to_string(8 + 5 * (count - i)) + "x" + std::to_string(6 + 3 * i);
    };
    for (int i = 0; i < count; i++)
        list += "--model models/" + model(i) + " --size " + size(i) + " --yaw " +
                std::to_string(i) + " --out out/" + std::to_string(i) + ".png\n";
    std::vector<std::string> singles; // a few against the single call
    // Takes frames 0, 7, 14 and 21, stored at index i / 7. The odd step makes the samples
    // alternate between the two models.
    for (int i = 0; i < count; i += 7) {
        ASSERT_EQ(run({"--model", "WORK/models/" + model(i), "--size", size(i), "--yaw",
                       std::to_string(i), "--out", "OUT"})
                      .status,
                  0);
        // Every single call writes the same frame.png, so its bytes are read before the next call
        // replaces them.
        singles.push_back(read_all(work / "frame.png"));
    }
    for (const char *jobs : {"1", "5", "256"}) {
        // Emptied for each job count, or a file left by the previous run could pass for one this
        // run failed to write.
        fs::remove_all(work / "out");
        fs::create_directories(work / "out");
        ToolRun r = batch(list, {"--jobs", jobs});
        ASSERT_EQ(r.status, 0) << jobs << r.out << r.err;
        const std::vector<std::string> got = lines(r.out);
        // One line for each frame and the closing total.
        ASSERT_EQ(got.size(), count + 1u) << jobs;
        for (int i = 0; i < count; i++)
            EXPECT_EQ(got[i], "line " + std::to_string(i + 1) + ": wrote " +
                                  at("out/" + std::to_string(i) + ".png"))
                << jobs;
        for (int i = 0; i < count; i += 7)
            EXPECT_TRUE(singles[i / 7] == read_all(work / "out" / (std::to_string(i) + ".png")))
                << "--jobs " << jobs << ", line " << i + 1;
    }
}

// --update records missing and changed goldens and leaves equal ones; then all pass.
TEST_F(Batch, UpdateRecordsTheGoldens) {
    golden_of({"--model", "WORK/models/torus.glb", "--size", "24x18"}, "same.png");
    // Yaw 2 makes this golden stale for the second list line, same.png matches the first, and
    // new.png is left out so that the third finds none.
    golden_of({"--model", "WORK/models/torus.glb", "--size", "24x18", "--yaw", "2"}, "old.png");
    const std::string same = read_all(work / "golden/same.png");
    const std::string list = "--model models/torus.glb --size 24x18 --compare golden/same.png\n"
                             "--model models/torus.glb --size 24x18 --compare golden/old.png\n"
                             "--model models/crate.obj --size 24x18 --compare golden/new.png\n";
    ToolRun r = batch(list, {"--update"});
    // A changed or absent golden is no failure once it has been recorded, hence 0 where a run
    // without --update would give 3 or 1.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<std::string> got = lines(r.out);
    ASSERT_EQ(got.size(), 4u) << r.out;
    EXPECT_EQ(got[0], "line 1: equal to " + at("golden/same.png"));
    EXPECT_EQ(got[1].rfind("line 2: wrote " + at("golden/old.png") + ": ", 0), 0u) << got[1];
    EXPECT_EQ(got[2], "line 3: wrote " + at("golden/new.png") + ": there was none");
    // Recorded goldens are counted apart from "written", which is for frames made with --out.
    EXPECT_EQ(got[3], "3 frames: 1 equal, 0 differ, 2 golden written, 0 written, 0 failed");
    EXPECT_TRUE(read_all(work / "golden/same.png") == same);
    r = batch(list);
    EXPECT_EQ(r.status, 0) << r.out;
}

// The run's --tolerance applies to each line that gives none of its own.
TEST_F(Batch, ToleranceForEveryLine) {
    golden_of({"--model", "WORK/models/torus.glb", "--size", "24x18"}, "torus.png");
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(png_decode_file(at("golden/torus.png"), &rgb, &w, &h));
    // Flips the lowest bit of the red value of the pixel at column 5, row 5. With a width of 24
    // that is byte 3 * (5 * 24 + 5) = 375. One channel of one pixel is now off by exactly 1, the
    // smallest difference there can be.
    rgb[3 * (5 * w + 5)] ^= 1;
    std::vector<unsigned char> png;
    ASSERT_TRUE(orrelin::png_encode_rgb(rgb.data(), w, h, &png));
    write_all(work / "golden/torus.png", std::string(png.begin(), png.end()));
    const std::string line = "--model models/torus.glb --size 24x18 --compare golden/torus.png";
    EXPECT_EQ(batch(line + "\n").status, 3);
    ToolRun r = batch(line + "\n", {"--tolerance", "1"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(lines(r.out)[0], "line 1: equal to " + at("golden/torus.png"));
    // Here no channel may be off, but one pixel may break that rule. The frame passes with a note,
    // whereas under "1" the pixel was within bounds and no note appeared.
    r = batch(line + "\n", {"--tolerance", "0,1"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(lines(r.out)[0], "line 1: equal to " + at("golden/torus.png") +
                                   " within the tolerance, 1 pixel differs");
    // The line's own stricter value wins over the run's, so the altered pixel counts again.
    EXPECT_EQ(batch(line + " --tolerance 0\n", {"--tolerance", "1"}).status, 3);
}

// The page's result sections, each from "<section" to its "</section>" line.
std::vector<std::string> sections_of(const std::string &page) {
    std::vector<std::string> all;
    const std::string end = "</section>\n";
    for (size_t at = 0; (at = page.find("<section", at)) != std::string::npos;) {
        const size_t close = page.find(end, at);
        if (close == std::string::npos) break;
        all.push_back(page.substr(at, close + end.size() - at));
        // Continuing from the closing tag cannot find the same section twice, since "</section"
        // does not contain "<section".
        at = close;
    }
    return all;
}

// The K-th share holds calls K-1, K-1+N, ... (counting lines with a call), and the shares'
// pages merge into the whole run's.
TEST_F(Batch, ShardsSplitByCallAndTheirReportsMerge) {
    golden_of({"--model", "WORK/models/torus.glb", "--size", "20x15"}, "torus.png");
    std::string list = "# five calls\n";
    for (int i = 0; i < 5; i++) {
        // Calls 0, 2 and 4 use yaw 1.5 and differ from the golden; calls 1 and 3 use 0.5, which
        // gives the golden's picture. That is the 2 equal and 3 differ expected of the merged
        // page.
        list += "--model models/torus.glb --size 20x15 --compare golden/torus.png --yaw " +
                std::to_string(i % 2 ? 0.5 : 1.5) + "\n";
        if (i == 2) list += "\n   # between\n";
    }
    // Lines of the calls: 2, 3, 4, 7, 8.
    ToolRun whole = batch(list, {"--report", "WORK/whole.html"});
    EXPECT_EQ(whole.status, 3);
    write_all(work / "list.txt", list);
    const std::vector<std::vector<int>> shares = {{2, 4, 8}, {3, 7}};
    for (int k = 1; k <= 2; k++) {
        ToolRun r = run({"--batch", "WORK/list.txt", "--shard", std::to_string(k) + "/2",
                         "--report", "WORK/share" + std::to_string(k) + ".html"});
        std::vector<std::string> got = lines(r.out);
        ASSERT_EQ(got.size(), shares[k - 1].size() + 1) << r.out;
        for (size_t i = 0; i < shares[k - 1].size(); i++)
            EXPECT_EQ(got[i].rfind("line " + std::to_string(shares[k - 1][i]) + ":", 0), 0u)
                << got[i];
    }
    // The shares are passed in reverse, so equal sections below mean that the merge restores the
    // list's order by itself.
    ToolRun merged =
        run({"--merge-reports", "WORK/merged.html", "WORK/share2.html", "WORK/share1.html"});
    // Merging succeeds with 0 even though frames in the pages differ; the status tells of the
    // merge, not of the frames.
    ASSERT_EQ(merged.status, 0) << merged.err;
    const std::string page = read_all(work / "merged.html");
    EXPECT_EQ(sections_of(page), sections_of(read_all(work / "whole.html")));
    EXPECT_EQ(sections_of(page).size(), 5u);
    EXPECT_NE(page.find("5 frames: 2 equal, 3 differ"), std::string::npos);
    write_all(work / "junk.html", "<html>");
    merged = run({"--merge-reports", "WORK/merged.html", "WORK/junk.html"});
    EXPECT_EQ(merged.status, 1);
    EXPECT_NE(merged.err.find("not a page of orrelin-frame --report"), std::string::npos);
}

// A file name can put no markup into the page: every name is escaped.
TEST_F(Batch, ReportEscapesFileNames) {
    const std::string hostile = "<img src=x onerror=alert(1)>&\"'.png";
    golden_of({"--model", "WORK/models/torus.glb", "--size", "20x15"}, "torus.png");
    fs::copy_file(work / "golden/torus.png", work / "golden" / hostile);
    // Within the list's double quotes the name's own double quote needs a backslash, while its
    // single quote stands as it is.
    const std::string list = "--model models/torus.glb --size 20x15 --compare \"golden/" +
                             std::string("<img src=x onerror=alert(1)>&\\\"'.png\" --yaw 1\n");
    ToolRun r = batch(list, {"--report", "WORK/report.html"});
    // Status 3 also shows that the name was read correctly: a golden that was not found would give
    // 1.
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    const std::string page = read_all(work / "report.html");
    EXPECT_EQ(page.find("<img src=x"), std::string::npos);
    EXPECT_EQ(page.find("onerror=alert(1)>"), std::string::npos);
    // The two checks above would also pass on a page that left the name out, so the escaped form
    // has to be present.
    EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt;&amp;&quot;&#39;.png"),
              std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

} // namespace
