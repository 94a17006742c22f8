// Golden frames: every frame of the table below is rendered through the tool's own code path and
// its raw pixels hashed; the hashes are kept in tests/golden/frames.txt. Any change of a single bit
// in any frame fails its case. Regenerate the file, after a deliberate change, with
//     ORRELIN_REGENERATE_GOLDEN=1 ctest -R golden
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/file_output.h"
#include "tools/frame.h"

namespace {

struct GoldenCase {
    const char *name;
    int mode;
    const char *angle;    // as given on the tool's command line
    const char *distance; // likewise
    int width;
    int height;
};

const GoldenCase golden_cases[] = {
    // The demo's three modes at its start-up angle and distance.
    {"wireframe", 1, "1.0", "3.5", 960, 720},
    {"texture", 2, "1.0", "3.5", 960, 720},
    {"color", 4, "1.0", "3.5", 960, 720},
    // Raw mode combinations: nothing, lines over fills, texels over colour.
    {"mode0", 0, "1.0", "3.5", 960, 720},
    {"mode3", 3, "1.0", "3.5", 960, 720},
    {"mode5", 5, "1.0", "3.5", 960, 720},
    {"mode6", 6, "1.0", "3.5", 960, 720},
    {"mode7", 7, "1.0", "3.5", 960, 720},
    // Other angles: axis-aligned, negative, far from 0 (never wrapped).
    {"texture_angle_0", 2, "0", "3.5", 960, 720},
    {"mode7_angle_0", 7, "0", "3.5", 960, 720},
    {"color_angle_minus_2_5", 4, "-2.5", "3.5", 960, 720},
    {"mode3_angle_100", 3, "100", "3.5", 960, 720},
    // Distances: near enough that triangles drop out, far, behind the origin, at the centre.
    {"mode7_distance_2_2", 7, "1.0", "2.2", 960, 720},
    {"texture_distance_2_6", 2, "0.3", "2.6", 960, 720},
    {"mode5_distance_6", 5, "1.0", "6", 960, 720},
    {"mode6_distance_minus_3_5", 6, "1.0", "-3.5", 960, 720},
    {"mode7_distance_0", 7, "1.0", "0", 960, 720},
    // Non-finite input: every corner is outside, so only the ramp is left.
    {"mode7_angle_nan", 7, "nan", "3.5", 960, 720},
    {"mode7_distance_inf", 7, "1.0", "inf", 960, 720},
    // Other sizes, odd and tiny ones included.
    {"texture_320x240", 2, "1.0", "3.5", 320, 240},
    {"mode7_97x61", 7, "-2.5", "3.5", 97, 61},
    {"mode5_1920x1080", 5, "0.7", "4", 1920, 1080},
    {"mode7_1x1", 7, "1.0", "3.5", 1, 1},
    {"mode7_2x3", 7, "1.0", "3.5", 2, 3},
    {"mode6_500x3", 6, "1.0", "3.5", 500, 3},
};

const char golden_path[] = ORRELIN_SOURCE_DIR "/tests/golden/frames.txt";

bool regenerating() {
    const char *flag = std::getenv("ORRELIN_REGENERATE_GOLDEN");
    return flag && *flag && std::string(flag) != "0";
}

uint64_t fnv1a64(const std::vector<unsigned char> &bytes) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (unsigned char b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3u;
    }
    return hash;
}

std::string hex64(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

uint64_t render_hash(const GoldenCase &c) {
    FrameSettings settings = {c.mode, std::strtof(c.angle, nullptr),
                              std::strtof(c.distance, nullptr), c.width, c.height};
    Device device;
    frame_render(&device, &settings);
    std::vector<unsigned char> raw(frame_raw_size(&device));
    frame_pack_raw(&device, raw.data());
    device_release(&device);
    return fnv1a64(raw);
}

// The reference line of a case without its hash: name, mode, angle, distance, size.
std::string describe(const GoldenCase &c) {
    std::ostringstream line;
    line << c.name << ' ' << c.mode << ' ' << c.angle << ' ' << c.distance << ' ' << c.width << 'x'
         << c.height;
    return line.str();
}

// Reference lines by name: the describing part and the hash. Comment lines start with '#'.
struct Reference {
    std::string description;
    std::string hash;
};

std::map<std::string, Reference> read_references(std::vector<std::string> *names) {
    std::map<std::string, Reference> refs;
    std::ifstream in(golden_path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t name_end = line.find(' '), hash_start = line.rfind(' ');
        if (name_end == std::string::npos) continue;
        std::string name = line.substr(0, name_end);
        if (names) names->push_back(name);
        refs[name] = {line.substr(0, hash_start), line.substr(hash_start + 1)};
    }
    return refs;
}

void PrintTo(const GoldenCase &c, std::ostream *os) {
    *os << describe(c);
}

class GoldenFrame : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenFrame, MatchesReference) {
    if (regenerating()) GTEST_SKIP() << "references are being regenerated";
    const GoldenCase &c = GetParam();
    auto refs = read_references(nullptr);
    auto ref = refs.find(c.name);
    ASSERT_NE(ref, refs.end()) << "no reference for " << c.name << " in " << golden_path
                               << "; regenerate with ORRELIN_REGENERATE_GOLDEN=1 ctest -R golden";
    EXPECT_EQ(ref->second.description, describe(c)) << "the reference was made for other settings";
    EXPECT_EQ(ref->second.hash, hex64(render_hash(c))) << "frame " << describe(c) << " changed";
}

INSTANTIATE_TEST_SUITE_P(golden, GoldenFrame, testing::ValuesIn(golden_cases),
                         [](const testing::TestParamInfo<GoldenCase> &info) {
                             return std::string(info.param.name);
                         });

// The file holds exactly one line per case; with ORRELIN_REGENERATE_GOLDEN set, this test
// rewrites it from the current build.
TEST(golden_file, OneLinePerFrame) {
    if (regenerating()) {
        std::ostringstream text;
        text << "# Golden frames: 64-bit FNV-1a of each frame's pixels as little-endian 32-bit "
                "words,\n"
                "# row 0 first (what orrelin-frame --raw writes). Columns: name, mode, angle,\n"
                "# distance, size, hash. Regenerate: ORRELIN_REGENERATE_GOLDEN=1 ctest -R golden\n"
                "# Made with: " ORRELIN_BUILD_DESCRIPTION "\n";
        for (const GoldenCase &c : golden_cases)
            text << describe(c) << ' ' << hex64(render_hash(c)) << '\n';
        std::string data = text.str(), error;
        ASSERT_TRUE(file_write_whole(golden_path, data.data(), data.size(), &error)) << error;
        return;
    }
    std::vector<std::string> names;
    auto refs = read_references(&names);
    ASSERT_FALSE(names.empty()) << golden_path << " is missing or empty";
    std::set<std::string> expected;
    for (const GoldenCase &c : golden_cases) expected.insert(c.name);
    EXPECT_EQ(names.size(), refs.size()) << "a name appears twice";
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
}

} // namespace
