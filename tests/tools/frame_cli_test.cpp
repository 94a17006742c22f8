// Runs the built orrelin-frame: its output against the in-process frame, its errors, and the rule
// that every output file is complete or absent, with no temporary left behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "png_decode.h"
#include "scene/scene_mode.h"
#include "tools/frame.h"
#include "tool_run.h"

using namespace orrelin;

namespace {

namespace fs = std::filesystem;
using tool_test::listing;
using tool_test::read_all;
using tool_test::ToolRun;

// Each test's work/ folder holds one subfolder, folder.png/, named as --out wants a file.
class FrameTool : public tool_test::ToolFolder {
  protected:
    void SetUp() override {
        ToolFolder::SetUp();
        fs::create_directories(work / "folder.png");
    }
};

void expect_one_error_line(const ToolRun &r) {
    EXPECT_EQ(r.err.rfind("orrelin-frame: ", 0), 0u) << r.err;
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not exactly one line: " << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(FrameTool, HelpExplainsEveryOptionAndSucceeds) {
    ToolRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Usage: orrelin-frame", 0), 0u);
    for (const char *option :
         {"--mode",      "--angle",   "--distance",     "--size",      "--fill",  "--threads",
          "--out",       "--raw",     "--model",        "--yaw",       "--pitch", "--zoom",
          "--clip",      "--compare", "--diff",         "--filter",    "--fov",   "--background",
          "--antialias", "--camera",  "--update",       "--tolerance", "--batch", "--jobs",
          "--report",    "--shard",   "--merge-reports"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    for (int mode : scene_modes)
        EXPECT_NE(r.out.find(scene_mode_name(mode)), std::string::npos) << scene_mode_name(mode);
    EXPECT_EQ(listing(work), std::set<std::string>{"folder.png"});
}

struct BadCase {
    const char *what;
    std::vector<std::string> args;
    int status;
    const char *says = nullptr; // a part of the message, where the reason is easy to mistake
};

const BadCase bad_cases[] = {
    {"no arguments", {}, 2},
    {"no --out", {"--mode", "texture"}, 2},
    {"empty --out", {"--out", ""}, 2},
    {"unknown option", {"--colour", "OUT"}, 2},
    {"unknown short option", {"-o", "OUT"}, 2},
    {"help with a value", {"--help=yes"}, 2},
    {"stray argument", {"--out", "OUT", "frame2.png"}, 2},
    {"missing value", {"--out", "OUT", "--angle"}, 2},
    {"same file twice", {"--out", "OUT", "--raw", "OUT"}, 2},
    {"mode name", {"--mode", "wire", "--out", "OUT"}, 2},
    {"filter name",
     {"--filter", "linear", "--out", "OUT"},
     2,
     "expected nearest, bilinear or trilinear"},
    {"filter empty", {"--filter=", "--out", "OUT"}, 2, "bad --filter ''"},
    {"background short",
     {"--background", "12345", "--out", "OUT"},
     2,
     "expected ramp, none or a colour RRGGBB of six hexadecimal digits"},
    {"background long", {"--background", "1234567", "--out", "OUT"}, 2, "bad --background"},
    {"background not hex", {"--background", "12345g", "--out", "OUT"}, 2, "bad --background"},
    {"background with a hash", {"--background", "#123456", "--out", "OUT"}, 2, "bad --background"},
    {"background empty", {"--background=", "--out", "OUT"}, 2, "bad --background"},
    {"background in capitals", {"--background", "NONE", "--out", "OUT"}, 2, "bad --background"},
    {"antialias zero", {"--antialias", "0", "--out", "OUT"}, 2, "from 1 to 4"},
    {"antialias five", {"--antialias", "5", "--out", "OUT"}, 2, "from 1 to 4"},
    {"antialias fraction", {"--antialias", "2.5", "--out", "OUT"}, 2, "from 1 to 4"},
    {"antialias past the largest frame",
     {"--antialias", "2", "--size", "8192x4097", "--out", "OUT"},
     2,
     "with --antialias 2 is too large"},
    {"fov without a model", {"--fov", "40", "--out", "OUT"}, 2, "--fov needs --model"},
    {"mode too large", {"--mode", "8", "--out", "OUT"}, 2},
    {"mode negative", {"--mode", "-1", "--out", "OUT"}, 2},
    {"mode empty", {"--mode=", "--out", "OUT"}, 2},
    {"mode fraction", {"--mode", "1.5", "--out", "OUT"}, 2},
    {"mode huge", {"--mode", "99999999999999999999", "--out", "OUT"}, 2},
    {"angle empty", {"--angle", "", "--out", "OUT"}, 2},
    {"angle word", {"--angle", "abc", "--out", "OUT"}, 2},
    {"angle trailing junk", {"--angle", "1.0x", "--out", "OUT"}, 2},
    {"angle trailing blank", {"--angle", "1.0 ", "--out", "OUT"}, 2},
    {"angle leading blank", {"--angle", " 1.0", "--out", "OUT"}, 2},
    {"angle comma", {"--angle", "1,5", "--out", "OUT"}, 2},
    {"angle with a newline", {"--angle", "1\n2", "--out", "OUT"}, 2},
    {"angle overflow", {"--angle", "1e39", "--out", "OUT"}, 2},
    {"distance overflow", {"--distance=-1e39", "--out", "OUT"}, 2},
    {"distance underflow", {"--distance", "1e-50", "--out", "OUT"}, 2},
    {"distance two points", {"--distance", "3.5.", "--out", "OUT"}, 2},
    {"size zero width", {"--size", "0x720", "--out", "OUT"}, 2},
    {"size zero height", {"--size", "960x0", "--out", "OUT"}, 2},
    {"size negative", {"--size", "-960x720", "--out", "OUT"}, 2},
    {"size negative height", {"--size", "960x-720", "--out", "OUT"}, 2},
    {"size plus sign", {"--size", "+960x720", "--out", "OUT"}, 2},
    {"size no height", {"--size", "960x", "--out", "OUT"}, 2},
    {"size no width", {"--size", "x720", "--out", "OUT"}, 2},
    {"size one number", {"--size", "960", "--out", "OUT"}, 2},
    {"size three numbers", {"--size", "960x720x3", "--out", "OUT"}, 2},
    {"size other separator", {"--size", "960*720", "--out", "OUT"}, 2},
    {"size fraction", {"--size", "960.5x720", "--out", "OUT"}, 2},
    {"size beyond int", {"--size", "4294967297x1", "--out", "OUT"}, 2},
    {"size too large", {"--size", "100000x100000", "--out", "OUT"}, 2},
    {"size just too large", {"--size", "8193x8192", "--out", "OUT"}, 2},
    {"fill unknown", {"--fill", "fast", "--out", "OUT"}, 2},
    {"fill empty", {"--fill=", "--out", "OUT"}, 2},
    {"fill in capitals", {"--fill", "REFERENCE", "--out", "OUT"}, 2},
    {"threads zero", {"--threads", "0", "--out", "OUT"}, 2},
    {"threads too many", {"--threads", "65", "--out", "OUT"}, 2},
    {"threads negative", {"--threads", "-2", "--out", "OUT"}, 2},
    {"threads word", {"--threads", "all", "--out", "OUT"}, 2},
    // The PNG's name says PNG, in any case; the raw file's may be anything.
    {"out jpeg", {"--out", "WORK/frame.jpg"}, 2, "does not end in .png"},
    {"out without a suffix", {"--out", "WORK/frame"}, 2, "does not end in .png"},
    {"out png inside the name", {"--out", "WORK/frame.png.tmp"}, 2, "does not end in .png"},
    {"out suffix without the dot", {"--out", "WORK/framepng"}, 2, "does not end in .png"},
    {"out suffix cut short", {"--out", "WORK/frame.pn"}, 2, "does not end in .png"},
    {"out too short for the suffix", {"--out", "png"}, 2, "does not end in .png"},
    {"out ends in a slash", {"--out", "WORK/frame.png/"}, 2, "does not end in .png"},
    // Each option once: a second value is refused, not quietly taken, in either spelling.
    {"mode twice", {"--mode", "texture", "--mode", "color", "--out", "OUT"}, 2, "given twice"},
    {"same mode twice", {"--mode", "texture", "--mode=texture", "--out", "OUT"}, 2, "given twice"},
    {"angle twice", {"--angle=1", "--angle=2", "--out", "OUT"}, 2, "given twice"},
    {"distance twice", {"--distance", "3", "--out", "OUT", "--distance", "4"}, 2, "given twice"},
    {"size twice", {"--size", "2x2", "--size", "3x3", "--out", "OUT"}, 2, "given twice"},
    {"fill twice", {"--fill", "reference", "--fill", "portable", "--out", "OUT"}, 2, "given twice"},
    {"threads twice", {"--threads", "1", "--threads", "2", "--out", "OUT"}, 2, "given twice"},
    {"out twice", {"--out", "OUT", "--out", "WORK/other.png"}, 2, "given twice"},
    {"out twice, the same file", {"--out", "OUT", "--out", "OUT"}, 2, "given twice"},
    {"raw twice", {"--out", "OUT", "--raw", "WORK/a.raw", "--raw", "WORK/b.raw"}, 2, "given twice"},
    {"out folder missing", {"--out", "WORK/missing/frame.png"}, 1},
    {"out is a folder", {"--out", "WORK/folder.png"}, 1},
    {"raw is a folder", {"--out", "OUT", "--raw", "WORK/folder.png"}, 1},
    {"raw ends in a slash", {"--out", "OUT", "--raw", "WORK/frame.raw/"}, 1},
};

// Every bad input: its exit status, one line on stderr, and nothing written or left behind.
TEST_F(FrameTool, RefusesBadInputWithOneLine) {
    for (const BadCase &c : bad_cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        for (std::string &arg : args)
            if (arg.rfind("WORK/", 0) == 0) arg = (work / arg.substr(5)).string();
        ToolRun r = run(args);
        EXPECT_EQ(r.status, c.status);
        expect_one_error_line(r);
        if (c.says) {
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        }
        EXPECT_EQ(listing(work), std::set<std::string>{"folder.png"});
        EXPECT_TRUE(fs::is_empty(work / "folder.png"));
    }
    // The temporary of a failed rename sits beside the target: nothing is left in the system's
    // temporary folder either (the root of this test's files holds only its own two folders).
    EXPECT_EQ(listing(root), (std::set<std::string>{"log", "work"}));
}

struct GoodCase {
    std::vector<std::string> args;
    FrameSettings expected;
};

const GoodCase good_cases[] = {
    {{}, {MODE_WIREFRAME, 1.0f, 3.5f, 960, 720}},
    {{"--mode", "texture", "--angle=-2.5", "--distance", "2.2", "--size", "97x61"},
     {2, -2.5f, 2.2f, 97, 61}},
    {{"--mode=color", "--angle", "0x1p-1", "--distance", "1e1", "--size", "320X240"},
     {4, 0.5f, 10.0f, 320, 240}},
    {{"--mode", "07", "--size", "2x3"}, {7, 1.0f, 3.5f, 2, 3}},
    {{"--mode", "0", "--size=1x1"}, {0, 1.0f, 3.5f, 1, 1}},
    {{"--mode", "6", "--angle", "nan", "--distance", "-inf", "--size", "64x48"},
     {6, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(), 64, 48}},
    // Every path draws what the device's default path draws.
    {{"--fill", "reference", "--mode", "7", "--angle", "-2.5", "--distance", "2.2", "--size",
      "97x61"},
     {7, -2.5f, 2.2f, 97, 61}},
    {{"--fill=portable", "--mode", "6", "--size", "320x240"}, {6, 1.0f, 3.5f, 320, 240}},
    // Every thread count draws what one thread draws (the in-process frame uses one).
    {{"--threads", "7", "--mode", "7", "--angle", "0.3", "--size", "640x480"},
     {7, 0.3f, 3.5f, 640, 480}},
    {{"--threads=64", "--mode", "texture", "--size", "5x300"}, {2, 1.0f, 3.5f, 5, 300}},
    // The checker's filters: nearest is its default; bilinear and trilinear as named.
    {{"--filter", "nearest", "--mode", "texture", "--size", "97x61"}, {2, 1.0f, 3.5f, 97, 61}},
    {{"--filter=bilinear", "--mode", "3", "--size", "160x120"},
     {3, 1.0f, 3.5f, 160, 120, -1, 1, CLIP_REJECT, FILTER_BILINEAR, FILTER_BILINEAR}},
    {{"--filter", "trilinear", "--mode", "texture", "--distance", "9", "--size", "160x120"},
     {2, 1.0f, 9.0f, 160, 120, -1, 1, CLIP_REJECT, FILTER_BILINEAR, FILTER_BILINEAR_MIPMAP_LINEAR}},
};

// --raw writes the in-process frame byte for byte and the PNG decodes to the same pixels; an
// existing file is replaced whole, with permissions from the umask, and no temporary remains.
TEST_F(FrameTool, WritesTheInProcessFrame) {
    mode_t old_mask = umask(027);
    for (const GoodCase &c : good_cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::ofstream(work / "frame.png") << "an older file";
        fs::permissions(work / "frame.png", fs::perms::owner_read | fs::perms::owner_write);
        fs::remove(work / "frame.raw");

        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--out", "OUT", "--raw", (work / "frame.raw").string()});
        ToolRun r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(listing(work), (std::set<std::string>{"frame.png", "frame.raw", "folder.png"}));

        FrameSettings settings = c.expected;
        Device device;
        frame_render(&device, &settings);
        std::vector<unsigned char> raw(frame_raw_size(&device)), rgb(frame_rgb_size(&device));
        frame_pack_raw(&device, raw.data());
        frame_pack_rgb(&device, rgb.data());
        device_release(&device);

        std::string raw_file = read_all(work / "frame.raw");
        EXPECT_TRUE(raw_file == std::string(raw.begin(), raw.end())) << "raw file differs";

        std::string png_file = read_all(work / "frame.png");
        std::vector<unsigned char> decoded;
        int width = 0, height = 0;
        ASSERT_TRUE(png_decode_rgb(std::vector<unsigned char>(png_file.begin(), png_file.end()),
                                   &decoded, &width, &height));
        EXPECT_EQ(width, settings.width);
        EXPECT_EQ(height, settings.height);
        EXPECT_TRUE(decoded == rgb) << "PNG pixels differ";

        for (const char *name : {"frame.png", "frame.raw"})
            EXPECT_EQ(fs::status(work / name).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
                << name;
    }
    umask(old_mask);
}

// The PNG's suffix in any case is a PNG's name; the raw file may be called anything, even what
// would be refused as a PNG's name.
TEST_F(FrameTool, TakesThePngSuffixInAnyCase) {
    for (const char *name : {"FRAME.PNG", "frame.Png", "frame.pNG", "frame.jpg.png"}) {
        SCOPED_TRACE(name);
        ToolRun r = run({"--size", "4x3", "--out", (work / name).string(), "--raw",
                         (work / "frame.jpg").string()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(listing(work), (std::set<std::string>{name, "folder.png", "frame.jpg"}));
        EXPECT_EQ(fs::file_size(work / "frame.jpg"), 4u * 4 * 3);
        fs::remove(work / name);
        fs::remove(work / "frame.jpg");
    }
}

// The raw file is written first; when the PNG then fails, the raw file is complete and the PNG
// target and its temporary are absent.
TEST_F(FrameTool, EachFileIsCompleteOrAbsent) {
    ToolRun r = run({"--size", "40x30", "--raw", (work / "frame.raw").string(), "--out",
                     (work / "folder.png").string()});
    EXPECT_EQ(r.status, 1);
    expect_one_error_line(r);
    EXPECT_EQ(listing(work), (std::set<std::string>{"frame.raw", "folder.png"}));
    EXPECT_TRUE(fs::is_empty(work / "folder.png"));
    EXPECT_EQ(fs::file_size(work / "frame.raw"), 4u * 40 * 30);
}

// Under a tight limit on address space (a small container, a build machine's ulimit) the tool
// draws and writes the frame on every thread count, the same file each time: the workers' stacks
// are small and end before the PNG is encoded.
TEST_F(FrameTool, DrawsOnEveryThreadCountUnderATightAddressSpace) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    std::string first;
    for (const char *threads : {"1", "15", "64"}) {
        SCOPED_TRACE(std::string("--threads ") + threads);
        ToolRun r = run({"--mode", "texture", "--threads", threads, "--out", "OUT"},
                        "ulimit -v 120000 && exec ");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string png = read_all(work / "frame.png");
        if (first.empty())
            first = png;
        else
            EXPECT_TRUE(png == first) << "another PNG than on one thread";
    }
}

// A frame that fits the size limit but not the memory at hand gets a message, not an abort.
TEST_F(FrameTool, ReportsMissingMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
    ToolRun r = run({"--size", "8192x8192", "--out", "OUT"}, "ulimit -v 262144 && exec ");
    EXPECT_EQ(r.status, 1);
    expect_one_error_line(r);
    EXPECT_NE(r.err.find("memory"), std::string::npos) << r.err;
    EXPECT_EQ(listing(work), std::set<std::string>{"folder.png"});
}

} // namespace
