// orrelin-frame --model and --compare as a user runs them: malformed model files made here, each
// refused with one line naming the file and the problem, exit status 2 and nothing written; a
// missing texture drawn untextured after a warning; the frames of the test models equal to the
// in-process ones, on standard output too; and the comparison with a reference picture.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "png_decode.h"
#include "support/hostile_models.h"
#include "tools/frame.h"
#include "model/png.h"
#include "tool_run.h"

using namespace orrelin;

namespace {

namespace fs = std::filesystem;
using tool_test::listing;
using tool_test::read_all;
using tool_test::ToolRun;
using tool_test::write_all;

// The path ends in a slash, so callers append a bare file name. The two string literals are joined
// at compile time, which means ORRELIN_SOURCE_DIR has to be defined as a quoted literal.
std::string models_folder() {
    return ORRELIN_SOURCE_DIR "/tests/models/";
}

// The pixels of a model's frame drawn in this process, as RGB triples.
std::vector<unsigned char> in_process_rgb(const std::string &path, ModelFrameSettings settings,
                                          bool default_mode) {
    orrelin::Model model;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // one. A failed load is recorded and the rendering still goes on, so read the first failure in
    // the log first.
    EXPECT_TRUE(orrelin::model_load(&model, path.c_str(), &error)) << error;
    // The default mode depends on the loaded model, so it can only be chosen after model_load.
    // settings is a by-value copy, which keeps the -1 in the shared case table untouched.
    if (default_mode) settings.mode = orrelin::model_default_mode(&model);
    Device device;
    orrelin::ModelFrame frame;
    frame_render_model(&device, &frame, &model, &settings);
    // The buffer is sized from the rendered device, and the pixels are copied out before
    // device_release; the returned vector does not depend on the device any more.
    std::vector<unsigned char> rgb(frame_rgb_size(&device));
    frame_pack_rgb(&device, rgb.data());
    device_release(&device);
    return rgb;
}

// Used for pictures that are plain RGB, by the comparison tests. decode_as is the counterpart for
// frames whose colour type matters too.
bool decode(const std::string &png, std::vector<unsigned char> *rgb, int *w, int *h) {
    return png_decode_rgb(std::vector<unsigned char>(png.begin(), png.end()), rgb, w, h);
}

// The colour type of a PNG file image, the tenth byte of its IHDR chunk: 2 RGB, 6 RGBA.
int png_colour_type(const std::string &png) {
    // Eight bytes of signature, eight of chunk length and type, then nine of data: width 4, height
    // 4, bit depth 1. That puts the colour type at offset 25. A shorter file gives -1, which
    // equals no colour type, so a truncated or empty file fails the comparison instead of being
    // read out of bounds.
    constexpr size_t at = 8 + 8 + 9;
    return png.size() > at ? static_cast<unsigned char>(png[at]) : -1;
}

// Decodes RGB or RGBA, the alpha dropped; false unless the colour type is want.
bool decode_as(const std::string &png, int want, std::vector<unsigned char> *rgb, int *w, int *h) {
    std::string error;
    // The colour type is compared first, so a picture of the wrong kind is not decoded at all and
    // leaves the outputs as they were. The decoder's error text is dropped; callers only learn
    // true or false.
    return png_colour_type(png) == want &&
           orrelin::png_decode_to_rgb(std::vector<unsigned char>(png.begin(), png.end()), rgb, w, h,
                                      &error);
}

// The base supplies the work folder and run(). In arguments, OUT ends up as frame.png in that
// folder and a leading WORK/ names the folder itself, which is why tests pass those words but read
// back work / "frame.png".
class ModelTool : public tool_test::ToolFolder {};

// Checks the shape of the tool's standard error: the prefix at the very start, exactly one
// newline, and the given text somewhere within. The ASSERT leaves only this helper, so the calling
// test continues with its other checks.
void expect_one_line(const ToolRun &r, const std::string &says) {
    // rfind with position 0 can match only at the start, so this is a "starts with" test: 0 on a
    // match, npos otherwise.
    EXPECT_EQ(r.err.rfind("orrelin-frame: ", 0), 0u) << r.err;
    // This must come before the newline check. On an empty string size() - 1 wraps round to npos,
    // which is also what find returns when there is no newline, so silence would pass as one line.
    ASSERT_FALSE(r.err.empty());
    // The first newline has to be the last character. For "ab\n" both sides are 2; a second line
    // moves the end further on, and a missing newline gives npos.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not exactly one line: " << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << "expected '" << says << "' in: " << r.err;
}

// --- Malformed files ---

// A valid glTF document around one triangle whose buffer is a data: URI; the table's entries
// change one thing in it.
std::string base64(const std::string &bytes) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Up to three bytes are packed into 24 bits, first byte highest, then cut into four groups
        // of six. The casts to unsigned char matter for bytes from 0x80 up, which a signed char
        // would turn into negative values.
        uint32_t v = uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
        if (i + 1 < bytes.size()) v |= uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        // Missing input bytes become '='. The single byte 0x41 gives v = 0x410000, whose top
        // groups are 16 and 16, so the result is "QQ=="; two bytes end in one '=', three in none.
        out += i + 1 < bytes.size() ? table[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? table[v & 63] : '=';
    }
    return out;
}

std::string floats_le(std::initializer_list<float> values) {
    std::string out;
    for (float f : values) {
        // The float's bits are copied into an integer and then written lowest byte first, so the
        // output does not depend on the machine's byte order. 1.0f has the bits 0x3F800000 and
        // becomes 00 00 80 3F.
        uint32_t v;
        std::memcpy(&v, &f, 4);
        for (int k = 0; k < 4; k++) out.push_back(static_cast<char>(v >> (8 * k) & 0xFF));
    }
    return out;
}

std::string triangle_bytes() {
    std::string b = floats_le({0, 0, 0, 1, 0, 0, 0, 1, 0});
    // The explicit length is needed because the literal holds NUL bytes and would otherwise end at
    // the first one. Nine floats make 36 bytes and three indices 6, the 42 bytes that the default
    // views and byte_length of gltf() describe; change them together.
    b += std::string("\x00\x00\x01\x00\x02\x00", 6); // indices 0 1 2, unsigned short
    return b;
}

// Builds the document by joining strings, without any check, so a case can make it wrong on
// purpose. An empty accessors or views means the valid default, and extra is placed in front of
// "scenes", so it has to bring its own trailing comma.
std::string gltf(const std::string &buffer_uri, const std::string &nodes = "[{\"mesh\":0}]",
                 const std::string &accessors = "", const std::string &views = "",
                 int byte_length = 42, const std::string &extra = "") {
    const std::string a = accessors.empty()
                              ? "[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":"
                                "\"VEC3\"},{\"bufferView\":1,\"componentType\":5123,\"count\":3,"
                                "\"type\":\"SCALAR\"}]"
                              : accessors;
    const std::string v = views.empty() ? "[{\"buffer\":0,\"byteLength\":36},{\"buffer\":0,"
                                          "\"byteOffset\":36,\"byteLength\":6}]"
                                        : views;
    // byte_length is only what the document claims and is not derived from the URI. The
    // length.gltf case relies on this: it declares 400 over the same 42 bytes of data.
    return "{\"asset\":{\"version\":\"2.0\"}," + extra +
           "\"scenes\":[{\"nodes\":[0]}],\"nodes\":" + nodes +
           ",\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"indices\":1}]}],"
           "\"accessors\":" +
           a + ",\"bufferViews\":" + v +
           ",\"buffers\":[{\"byteLength\":" + std::to_string(byte_length) + ",\"uri\":\"" +
           buffer_uri + "\"}]}";
}

std::string data_uri(const std::string &bytes) {
    // The media type and the base64 marker go in front of the encoded bytes, so the buffer travels
    // inside the JSON and a case needs no second file.
    return std::string("data:application/octet-stream;base64,") + base64(bytes);
}

// Wraps a JSON document in a binary container holding just that one chunk; the buffer stays a
// data: URI within the JSON. The last three parameters each spoil one header field and leave the
// rest valid.
std::string glb(const std::string &json, uint32_t version = 2, int length_change = 0,
                uint32_t first_type = 0x4E4F534Au) {
    // The copy is padded with spaces to a multiple of four, the alignment the container asks for;
    // trailing spaces do not change the JSON. 45 bytes become 48.
    std::string j = json;
    while (j.size() % 4) j.push_back(' ');
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; k++) out.push_back(static_cast<char>(v >> (8 * k) & 0xFF));
    };
    u32(0x46546C67u);
    u32(version);
    // 20 is the 12-byte file header plus the 8-byte chunk header, so 48 bytes of JSON give 68. A
    // length_change of 16 makes the header claim 84 while 68 are there, which is the "cut short"
    // case.
    u32(static_cast<uint32_t>(20 + j.size() + length_change));
    u32(static_cast<uint32_t>(j.size()));
    u32(first_type);
    out += j;
    return out;
}

// One input and the complaint it must cause. The bytes are a std::string since several cases
// contain NULs, and named stays null unless the fault lies in a file the model refers to.
struct Malformed {
    const char *what;
    const char *file; // written into the work folder
    std::string bytes;
    const char *says;            // a part of the one line
    const char *named = nullptr; // the file the line names, where it is not the model
};

std::vector<Malformed> malformed_files() {
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const std::string good = data_uri(triangle_bytes());
    // One face line of 'f' and 32500 corners, 65001 bytes before its newline and so under the
    // 65536-byte line limit. The corners all name vertex 1: the triangles have no area but still
    // count.
    std::string many_corners = tri + "f";
    for (int i = 0; i < 65000 / 2; i++) many_corners += " 1";
    many_corners += "\n";
    std::string too_many = tri;
    // A face of n corners makes n - 2 triangles, here 32498. 32 such faces give 1039936, still
    // within the limit of 1048576, and the 33rd brings 1072434. substr drops the vertex lines, so
    // only the face is repeated.
    for (int i = 0; i < 33; i++) too_many += many_corners.substr(tri.size());
    std::string deep = "{\"asset\":{\"version\":\"2.0\"},\"x\":";
    // The brackets are left open, so the text is also incomplete. The expected message is the one
    // about depth, which means the reader has to stop at its nesting limit before it gets to the
    // end of the input.
    for (int i = 0; i < 100; i++) deep += "[";
    std::string nan_triangle = triangle_bytes();
    // Overwrites the x of the first vertex with the little-endian bytes of 0x7FC00000, a quiet
    // NaN. The length of 4 is passed because the bytes start with NULs; the total size stays 42,
    // so nothing else about the buffer is wrong.
    nan_triangle.replace(0, 4, "\x00\x00\xc0\x7f", 4);
    // Literals with NULs carry their length, and the UTF-16 one is split in two because "\x000"
    // would be read as a single escape. Numbers sit just past what they test: 1e39 exceeds the
    // largest float, about 3.4e38, while 2e15 fits a float but not the position limit; four VEC3
    // floats need 48 bytes of a 36-byte view; a view at 36 of length 60 ends at 96, past the
    // buffer's 42.
    return {
        // Wavefront OBJ.
        {"a face cut short", "cut.obj", tri + "f 1 2", "line 4: a face needs at least 3 corners"},
        {"an index out of range", "range.obj", tri + "f 1 2 9\n",
         "line 4: position index 9 is out of range (3 so far)"},
        {"a negative index out of range", "negative.obj", tri + "f -1 -2 -4\n",
         "position index -4 is out of range"},
        {"a corner that is not one", "corner.obj", tri + "f 1/x 2 3\n",
         "'1/x' is not a face corner"},
        {"a NaN coordinate", "nan.obj", "v nan 0 0\n", "line 1: 'nan' is not a number"},
        {"an infinite coordinate", "inf.obj", "v 0 1e39 0\n", "'1e39' is not a finite float"},
        {"a coordinate past the limit", "far.obj", "v 0 0 2e15\n", "a position beyond 1e15"},
        {"a position with two numbers", "short.obj", "v 0 0\n", "a position needs 3 numbers"},
        {"UTF-16 text", "utf16.obj",
         std::string("\xff\xfev\x00 \x00"
                     "0\x00",
                     8),
         "UTF-16 text"},
        {"a NUL byte", "nul.obj", std::string("v 0 0 0\x00\n", 9), "a NUL byte"},
        {"a very long line", "long.obj", std::string("# ") + std::string(70000, 'x') + "\n" + tri,
         "line 1 is longer than 65536 bytes"},
        {"no triangles at all", "empty.obj", tri + "# no faces\n", "no triangles to draw"},
        {"more triangles than the limit", "huge.obj", too_many, "more than 1048576 triangles"},
        {"a bad number in the MTL", "mtl.obj", std::string("mtllib bad.mtl\n") + tri + "f 1 2 3\n",
         "bad.mtl: line 2: 'red' is not a number", "bad.mtl"},
        {"neither OBJ nor glTF", "model.txt", tri, "not a model this reads"},
        // glTF as JSON.
        {"truncated JSON", "cut.gltf", gltf(good).substr(0, 80), "not valid JSON"},
        {"JSON of the wrong type", "types.gltf", "{\"asset\":{\"version\":2},\"nodes\":[]}",
         "asset.version is not a string"},
        {"an array that is an object", "nodes.gltf",
         "{\"asset\":{\"version\":\"2.0\"},\"nodes\":{}}", "nodes is not an array"},
        {"glTF 1", "old.gltf", "{\"asset\":{\"version\":\"1.0\"}}", "only glTF 2.0 is read"},
        {"a required extension", "draco.gltf",
         gltf(good, "[{\"mesh\":0}]", "", "", 42,
              "\"extensionsRequired\":[\"KHR_draco_mesh_compression\"],"),
         "requires the extension 'KHR_draco_mesh_compression'"},
        {"a count that is a string", "count.gltf",
         gltf(good, "[{\"mesh\":0}]",
              "[{\"bufferView\":0,\"componentType\":5126,\"count\":\"3\",\"type\":\"VEC3\"},"
              "{\"bufferView\":1,\"componentType\":5123,\"count\":3,\"type\":\"SCALAR\"}]"),
         "accessors[0] (POSITION).count is not a whole number"},
        {"an absurd count", "absurd.gltf",
         gltf(good, "[{\"mesh\":0}]",
              "[{\"bufferView\":0,\"componentType\":5126,\"count\":1000000000000,\"type\":"
              "\"VEC3\"},{\"bufferView\":1,\"componentType\":5123,\"count\":3,\"type\":"
              "\"SCALAR\"}]"),
         "count is not a whole number from 1 to 3145728"},
        {"an index out of range", "index.gltf",
         gltf(data_uri(floats_le({0, 0, 0, 1, 0, 0, 0, 1, 0}) +
                       std::string("\x00\x00\x01\x00\x07\x00", 6))),
         "index 7 is out of range (3 vertices)"},
        {"a NaN position", "nan.gltf", gltf(data_uri(nan_triangle)),
         "POSITION 0: a position that is not a finite number"},
        {"a node graph that loops", "loop.gltf",
         gltf(good, "[{\"mesh\":0,\"children\":[1]},{\"children\":[0]}]"),
         "nodes[0] is reached twice"},
        {"a child that is no node", "child.gltf", gltf(good, "[{\"mesh\":0,\"children\":[5]}]"),
         "nodes[0].children[0] is not the index of a node"},
        {"a buffer shorter than its view", "view.gltf",
         gltf(good, "[{\"mesh\":0}]", "",
              "[{\"buffer\":0,\"byteLength\":36},{\"buffer\":0,\"byteOffset\":36,"
              "\"byteLength\":60}]"),
         "bufferViews[1] runs past the end of buffers[0]"},
        {"a buffer shorter than its byteLength", "length.gltf",
         gltf(good, "[{\"mesh\":0}]", "", "", 400), "fewer than its byteLength 400"},
        {"an accessor longer than its view", "accessor.gltf",
         gltf(good, "[{\"mesh\":0}]",
              "[{\"bufferView\":0,\"componentType\":5126,\"count\":4,\"type\":\"VEC3\"},"
              "{\"bufferView\":1,\"componentType\":5123,\"count\":3,\"type\":\"SCALAR\"}]"),
         "needs 48 bytes of bufferViews[0], which has 36"},
        {"a network URI", "network.gltf", gltf("https://example.com/triangle.bin"),
         "'https://example.com/triangle.bin' is refused"},
        {"an absolute path", "absolute.gltf", gltf("/etc/triangle.bin"), "an absolute path"},
        {"a missing buffer file", "missing.gltf", gltf("missing.bin"), "missing.bin: no such file"},
        {"base64 cut short", "base64.gltf", gltf("data:application/octet-stream;base64,AAAAA"),
         "cut short"},
        {"JSON nested too deep", "deep.gltf", deep, "nested too deep"},
        {"lines only", "lines.gltf",
         gltf(good).replace(gltf(good).find("\"indices\":1"), 11, "\"indices\":1,\"mode\":1"),
         "no triangles to draw"},
        // Binary glTF.
        {"a binary file cut short", "cut.glb", glb(gltf(good), 2, 16),
         "cut short: the header says"},
        {"binary glTF 1", "old.glb", glb(gltf(good), 1), "only version 2 is read"},
        {"a first chunk that is not JSON", "bin.glb", glb(gltf(good), 2, 0, 0x004E4942u),
         "the first chunk is not JSON"},
        {"a chunk past the end", "chunk.glb", glb(gltf(good)).substr(0, 40) + "\x10", "cut short"},
    };
}

// Every malformed file: exit status 2, one line naming the file and the problem, no frame.
TEST_F(ModelTool, RefusesMalformedFilesWithOneLine) {
    // Written once before the loop, for the one OBJ case whose mtllib names it. It stays in the
    // folder throughout, so it is part of both listings and does not count as something the tool
    // wrote.
    write_all(work / "bad.mtl", "newmtl m\nKd red 0 0\n");
    for (const Malformed &m : malformed_files()) {
        SCOPED_TRACE(m.what);
        write_all(work / m.file, m.bytes);
        // Taken after the model is written and before the tool runs, so any name that appears
        // later came from the tool, a temporary file left behind included.
        const std::set<std::string> before = listing(work);
        ToolRun r = run({"--model", std::string("WORK/") + m.file, "--out", "OUT"});
        EXPECT_EQ(r.status, 2);
        expect_one_line(r, m.says);
        // When the fault is in a referenced file, that file must be named: for mtl.obj the line
        // has to say bad.mtl, since the model's own name would send the user to the wrong place.
        EXPECT_NE(r.err.find(m.named ? m.named : m.file), std::string::npos)
            << "the file is not named: " << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(listing(work), before) << "something was written";
        // Clears the case's model away so that the next case starts from a folder holding only
        // bad.mtl.
        fs::remove(work / m.file);
    }
}

TEST_F(ModelTool, RefusesAMissingModel) {
    ToolRun r = run({"--model", "WORK/nothing.obj", "--out", "OUT"});
    EXPECT_EQ(r.status, 2);
    // A model that does not exist ends with status 2 like a malformed one; a missing comparison
    // reference, tested further down, ends with 1.
    expect_one_line(r, "nothing.obj: no such file");
    EXPECT_FALSE(fs::exists(work / "frame.png"));
}

// A texture that cannot be read is a warning: the model is drawn as if it had none.
TEST_F(ModelTool, DrawsUntexturedWhenTheTextureIsMissing) {
    write_all(work / "box.mtl", "newmtl m\nKd 0.5 0.8 0.3\nmap_Kd missing.png\n");
    const std::string obj = "mtllib box.mtl\nusemtl m\nv -1 -1 0\nv 1 -1 0\nv 0 1 0.5\n"
                            "vt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";
    write_all(work / "box.obj", obj);
    // plain.obj is box.obj from its first "v " onwards behind a new two-line head. Vertices,
    // texture coordinates and the face are therefore identical, and the two materials differ only
    // in the map_Kd line.
    write_all(work / "plain.obj",
              std::string("mtllib plain.mtl\nusemtl m\n") + obj.substr(obj.find("v ")));
    write_all(work / "plain.mtl", "newmtl m\nKd 0.5 0.8 0.3\n");
    ToolRun r = run({"--model", "WORK/box.obj", "--size", "64x48", "--out", "OUT"});
    EXPECT_EQ(r.status, 0);
    expect_one_line(r, std::string("warning: ") + (work / "missing.png").string() +
                           ": no such file; drawn untextured");
    ToolRun plain =
        run({"--model", "WORK/plain.obj", "--size", "64x48", "--out", "WORK/plain.png"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    // Whole files are compared, which is enough because both come from the same encoder.
    // EXPECT_TRUE around == keeps a failure from printing the binary contents, as EXPECT_EQ would.
    EXPECT_TRUE(read_all(work / "frame.png") == read_all(work / "plain.png"));
}

// --- Good frames ---

struct ModelCase {
    // args and expected state the same settings twice, once as the user types them and once as the
    // renderer takes them, so a change to one needs the same change to the other.
    std::vector<std::string> args; // after --model FILE
    const char *file;
    ModelFrameSettings expected; // mode -1: the model's default
};

// The default view's yaw and pitch, as the tool takes them when not given.
constexpr float Y = MODEL_VIEW_YAW, P = MODEL_VIEW_PITCH;

// --threads and --fill appear in args but have no counterpart in expected: they may change how a
// frame is computed, not its pixels. Both spellings, "--pitch 1" and "--pitch=0", are covered.
// Angles of view are given in degrees on the command line and multiplied by MODEL_DEGREE here.
const ModelCase model_cases[] = {
    {{}, "crate.obj", {-1, {Y, P, 1}, 960, 720}},
    {{"--yaw", "0", "--pitch=0", "--size", "97x61", "--threads", "7"},
     "crate.obj",
     {-1, {0, 0, 1}, 97, 61}},
    {{"--mode", "color", "--zoom", "4", "--clip", "reject", "--size", "160x120"},
     "crate.obj",
     {MODE_COLOR, {Y, P, 4}, 160, 120, -1, 1, CLIP_REJECT}},
    {{"--mode", "7", "--yaw", "-1", "--fill", "reference", "--size", "120x90"},
     "tower.gltf",
     {7, {-1, P, 1}, 120, 90}},
    {{"--mode", "wireframe", "--pitch", "1", "--size", "90x120"},
     "tiles.glb",
     {MODE_WIREFRAME, {Y, 1, 1}, 90, 120}},
    {{"--zoom", "2.5", "--fill=portable", "--size", "200x100"},
     "torus.glb",
     {-1, {Y, P, 2.5f}, 200, 100}},
    // --filter overrides what the file says; without it the file's own filters.
    {{"--filter", "nearest", "--pitch", "0.42", "--zoom", "1.6", "--size", "120x90"},
     "floor.gltf",
     {-1, {Y, 0.42f, 1.6f, MODEL_FILTER_NEAREST}, 120, 90}},
    {{"--filter=trilinear", "--size", "100x80"},
     "wraps.gltf",
     {-1, {Y, P, 1, MODEL_FILTER_TRILINEAR}, 100, 80}},
    {{"--filter", "bilinear", "--mode", "7", "--size", "100x80"},
     "clamp.obj",
     {7, {Y, P, 1, MODEL_FILTER_BILINEAR}, 100, 80}},
    {{"--pitch", "0.3", "--zoom", "1.5", "--size", "100x80"},
     "minify.gltf",
     {-1, {Y, 0.3f, 1.5f}, 100, 80}},
    // The lens in degrees, the backgrounds, the samples; transparency's colours under its alpha.
    {{"--fov", "25", "--background", "336699", "--antialias", "2", "--size", "100x80"},
     "crate.obj",
     {-1,
      {Y, P, 1, 0, 25 * MODEL_DEGREE, MODEL_BACKGROUND_COLOR, 0x336699},
      100,
      80,
      -1,
      1,
      CLIP_CUT,
      2}},
    {{"--fov=90", "--background", "none", "--antialias", "4", "--threads", "3", "--size", "64x48"},
     "torus.glb",
     {-1, {Y, P, 1, 0, 90 * MODEL_DEGREE, MODEL_BACKGROUND_NONE}, 64, 48, -1, 1, CLIP_CUT, 4}},
    {{"--background", "ramp", "--antialias", "1", "--size", "64x48"},
     "tower.gltf",
     {-1, {Y, P, 1}, 64, 48}},
};

// A file's trilinear sampler is what --filter trilinear draws.
TEST_F(ModelTool, TrilinearIsTheFloorsOwnFilter) {
    const std::string floor = models_folder() + "floor.gltf";
    // Both runs go through the tool and differ only in --filter, so equal files show that the
    // sampler stored in floor.gltf is read and maps to the same filter. Giving the file another
    // sampler would break this test.
    ToolRun own = run({"--model", floor, "--pitch", "0.42", "--size", "120x90", "--out", "OUT"});
    ToolRun named = run({"--model", floor, "--pitch", "0.42", "--size", "120x90", "--filter",
                         "trilinear", "--out", "WORK/named.png"});
    ASSERT_EQ(own.status, 0) << own.err;
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_TRUE(read_all(work / "frame.png") == read_all(work / "named.png"));
}

TEST_F(ModelTool, WritesTheInProcessFrame) {
    for (const ModelCase &c : model_cases) {
        SCOPED_TRACE(std::string(c.file) + " " + testing::PrintToString(c.args));
        std::vector<std::string> args = {"--model", models_folder() + c.file, "--out", "OUT"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun r = run(args);
        // An ASSERT, because frame.png from the previous case is still in the folder: after a
        // failed run the checks below would be reading the old picture.
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::vector<unsigned char> decoded;
        int w = 0, h = 0;
        // Only a transparent background is written with alpha, so it must be colour type 6 and the
        // others 2. decode_as then drops the alpha, which lets one RGB comparison serve both; the
        // alpha itself is checked in the next test.
        const bool none = c.expected.view.background == MODEL_BACKGROUND_NONE;
        ASSERT_TRUE(decode_as(read_all(work / "frame.png"), none ? 6 : 2, &decoded, &w, &h));
        EXPECT_EQ(w, c.expected.width);
        EXPECT_EQ(h, c.expected.height);
        EXPECT_TRUE(decoded ==
                    in_process_rgb(models_folder() + c.file, c.expected, c.expected.mode < 0))
            << "PNG pixels differ";
    }
}

// Under --background none the raw words carry the alpha: 0 in the corners, where nothing is
// drawn, 255 on the torus's ring, between on its antialiased edge, and each the in-process
// frame's.
TEST_F(ModelTool, WritesTransparencyWhereNothingIsDrawn) {
    // Yaw and pitch 0 show the ring from the front, with its hole at the centre of the picture.
    // The pixel positions probed below hold for this view and this size only; choose them anew if
    // either changes.
    ToolRun r = run({"--model", models_folder() + "torus.glb", "--background", "none",
                     "--antialias", "2", "--yaw", "0", "--pitch", "0", "--size", "80x60", "--raw",
                     "WORK/frame.raw", "--out", "OUT"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(png_colour_type(read_all(work / "frame.png")), 6);
    const std::string raw = read_all(work / "frame.raw");
    // Must hold before alpha() is used, since that indexes the string without a bounds check: 80 x
    // 60 pixels of 4 bytes are 19200.
    ASSERT_EQ(raw.size(), 4u * 80 * 60);
    auto alpha = [&](int x, int y) {
        // Words are stored lowest byte first, so the alpha, the top byte, is the fourth. Pixel
        // (40, 30) is number 2440 and its alpha lies at byte 9763. The cast keeps 255 from reading
        // as -1.
        return static_cast<unsigned char>(raw[4 * (y * 80 + x) + 3]);
    };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(79, 59), 0);
    EXPECT_EQ(alpha(40, 30), 0);   // the hole in the middle
    EXPECT_EQ(alpha(20, 30), 255); // on the ring, seen from the front
    EXPECT_GT(alpha(12, 30), 0);   // its outer edge, partly covered
    EXPECT_LT(alpha(12, 30), 255);
    orrelin::Model model;
    std::string error;
    ASSERT_TRUE(orrelin::model_load(&model, (models_folder() + "torus.glb").c_str(), &error));
    // These settings repeat the command line above by hand: default mode, yaw and pitch 0, zoom 1,
    // 80 x 60, then the background and two samples. The comparison means something only while they
    // agree.
    ModelFrameSettings settings = {orrelin::model_default_mode(&model), {0, 0, 1}, 80, 60};
    settings.view.background = MODEL_BACKGROUND_NONE;
    settings.antialias = 2;
    Device device;
    orrelin::ModelFrame frame;
    frame_render_model(&device, &frame, &model, &settings);
    std::vector<unsigned char> expected(frame_raw_size(&device));
    frame_pack_raw(&device, expected.data());
    device_release(&device);
    EXPECT_TRUE(std::string(expected.begin(), expected.end()) == raw) << "raw words differ";
}

// --antialias 1 and --background ramp are the frame without them, bit for bit, cube and model.
TEST_F(ModelTool, OneSampleAndTheRampAreTheDefaults) {
    // The second list has no --model, so it draws the tool's cube; both drawing paths have to
    // treat the named defaults as no option at all.
    for (std::vector<std::string> extra :
         {std::vector<std::string>{"--model", models_folder() + "crate.obj"},
          std::vector<std::string>{"--mode", "7"}}) {
        std::vector<std::string> plain = extra, named = extra;
        plain.insert(plain.end(), {"--size", "64x48", "--out", "OUT"});
        named.insert(named.end(), {"--size", "64x48", "--antialias", "1", "--background", "ramp",
                                   "--out", "WORK/named.png"});
        ASSERT_EQ(run(plain).status, 0);
        ASSERT_EQ(run(named).status, 0);
        EXPECT_TRUE(read_all(work / "frame.png") == read_all(work / "named.png"));
    }
}

// --out - writes the very PNG that --out FILE writes, to standard output, and nothing else.
TEST_F(ModelTool, WritesThePngToStandardOutput) {
    // The empty second list runs the tool with nothing but a size and an output, which is the cube
    // with its own defaults.
    for (std::vector<std::string> extra :
         {std::vector<std::string>{"--model", models_folder() + "prism.obj"},
          std::vector<std::string>{}}) {
        std::vector<std::string> to_file = extra, to_stdout = extra;
        to_file.insert(to_file.end(), {"--size", "64x48", "--out", "OUT"});
        to_stdout.insert(to_stdout.end(), {"--size", "64x48", "--out", "-"});
        ToolRun file = run(to_file);
        ToolRun out = run(to_stdout);
        ASSERT_EQ(file.status, 0) << file.err;
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(out.err, "");
        EXPECT_TRUE(out.out == read_all(work / "frame.png")) << "standard output differs";
        // The run to standard output must leave no file in the work folder; the one name expected
        // here belongs to the run with --out OUT.
        EXPECT_EQ(listing(work), std::set<std::string>{"frame.png"});
        // Without this the next pass could compare against the picture of the first one if its own
        // run wrote nothing.
        fs::remove(work / "frame.png");
    }
}

struct BadOption {
    std::vector<std::string> args;
    const char *says;
};

TEST_F(ModelTool, RefusesOptionsThatDoNotFit) {
    const std::string crate = models_folder() + "crate.obj";
    // Apart from the option under test the arguments are valid, so the message can have only one
    // cause. 0.99 and 179.5 lie just outside the range of --fov. nan has its own case because it
    // compares false with any number: a check for "below 1 or above 179" would let it through. The
    // --compare cases name a file that does not exist, yet expect a complaint about the options,
    // so options are judged before the reference is opened.
    const BadOption cases[] = {
        {{"--model", crate, "--angle", "1", "--out", "OUT"}, "--angle turns the cube"},
        {{"--model", crate, "--distance", "1", "--out", "OUT"}, "--distance turns the cube"},
        {{"--yaw", "1", "--out", "OUT"}, "--yaw needs --model"},
        {{"--pitch", "1", "--out", "OUT"}, "--pitch needs --model"},
        {{"--zoom", "2", "--out", "OUT"}, "--zoom needs --model"},
        {{"--model", crate, "--zoom", "0", "--out", "OUT"}, "expected a positive number"},
        {{"--model", crate, "--zoom", "-2", "--out", "OUT"}, "expected a positive number"},
        {{"--model", crate, "--zoom", "inf", "--out", "OUT"}, "expected a positive number"},
        {{"--model", crate, "--zoom", "nan", "--out", "OUT"}, "expected a positive number"},
        {{"--model", crate, "--yaw", "x", "--out", "OUT"}, "bad --yaw 'x'"},
        {{"--model", crate, "--fov", "0", "--out", "OUT"},
         "bad --fov '0': expected degrees from 1 to 179"},
        {{"--model", crate, "--fov", "0.99", "--out", "OUT"}, "expected degrees from 1 to 179"},
        {{"--model", crate, "--fov", "179.5", "--out", "OUT"}, "expected degrees from 1 to 179"},
        {{"--model", crate, "--fov", "180", "--out", "OUT"}, "expected degrees from 1 to 179"},
        {{"--model", crate, "--fov", "-40", "--out", "OUT"}, "expected degrees from 1 to 179"},
        {{"--model", crate, "--fov", "nan", "--out", "OUT"}, "expected degrees from 1 to 179"},
        {{"--model", crate, "--fov", "inf", "--out", "OUT"}, "expected degrees from 1 to 179"},
        {{"--model", crate, "--fov", "40deg", "--out", "OUT"}, "bad --fov '40deg'"},
        {{"--model", crate, "--fov", "40", "--fov", "40", "--out", "OUT"}, "given twice"},
        {{"--model", crate, "--clip", "none", "--out", "OUT"}, "expected reject or cut"},
        {{"--clip", "cut", "--clip", "cut", "--out", "OUT"}, "given twice"},
        {{"--model", crate, "--filter", "mipmap", "--out", "OUT"},
         "bad --filter 'mipmap': expected nearest, bilinear or trilinear"},
        {{"--model", crate, "--filter", "nearest", "--filter", "nearest", "--out", "OUT"},
         "given twice"},
        {{"--model", crate, "--model", crate, "--out", "OUT"}, "given twice"},
        {{"--model", "", "--out", "OUT"}, "needs a file name"},
        {{"--model", crate}, "--out FILE.png (or -) is required unless --compare is given"},
        {{"--model", crate, "--out", "OUT", "--diff", "WORK/d.png"}, "--diff needs --compare"},
        {{"--model", crate, "--compare", "OUT", "--diff", "WORK/d.jpg"}, "does not end in .png"},
        {{"--model", crate, "--compare", "OUT", "--diff", "OUT"}, "name the same file"},
    };
    for (const BadOption &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, 2);
        expect_one_line(r, c.says);
        // Nothing in this test writes to the folder, so it must still be empty after each refusal;
        // a frame or a temporary file would show up here.
        EXPECT_TRUE(listing(work).empty());
    }
}

// With --root the tool reads nothing outside it: a texture beside the root is refused with the
// same words as one that does not exist, and a model outside it is not read at all.
TEST_F(ModelTool, ReadsOnlyInsideTheRoot) {
    fs::create_directories(work / "root");
    // A real, readable picture, so that a refusal can only come from where it lies; the run
    // without --root below confirms that it loads.
    const support::Bytes png = support::png_of_black(2, 2, 8, false);
    write_all(work / "secret.png", std::string(png.begin(), png.end()));
    // Two materials, each used by one face, so both textures are asked for: one that exists
    // outside the root and one that does not exist.
    write_all(work / "root" / "m.obj",
              "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\nusemtl b\nf 1 3 2\n");
    write_all(work / "root" / "m.mtl",
              "newmtl a\nmap_Kd ../secret.png\nnewmtl b\nmap_Kd ../missing.png\n");
    ToolRun r =
        run({"--model", "WORK/root/m.obj", "--root", "WORK/root", "--size", "8x8", "--out", "OUT"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string refused =
        std::string(": ") + orrelin::MODEL_ROOT_REFUSED + "; drawn untextured\n";
    // The whole text is compared, not just a part, so the two warnings must be worded alike and
    // come in this order. The paths appear resolved: ../secret.png as seen from root is
    // work/secret.png.
    EXPECT_EQ(r.err, "orrelin-frame: warning: " + (work / "secret.png").string() + refused +
                         "orrelin-frame: warning: " + (work / "missing.png").string() + refused);

    r = run({"--model", "WORK/root/m.obj", "--size", "8x8", "--out", "OUT"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Only secret.png is ruled out here. missing.png is still absent without a root, so standard
    // error is not expected to be empty.
    EXPECT_EQ(r.err.find("secret.png"), std::string::npos) << "read without a root: " << r.err;

    // There is no m.obj in the work folder itself. The expected words are still those of the root
    // and not "no such file", so the location is judged before the file's existence.
    r = run({"--model", "WORK/m.obj", "--root", "WORK/root", "--size", "8x8", "--out", "OUT"});
    EXPECT_EQ(r.status, 2);
    expect_one_line(r, (work / "m.obj").string() + ": " + orrelin::MODEL_ROOT_REFUSED);
    r = run({"--root", "WORK/root", "--out", "OUT"});
    EXPECT_EQ(r.status, 2);
    expect_one_line(r, "--root needs --model");
}

// --- Comparing with a reference ---

class Compare : public ModelTool {
  protected:
    // The reference: the torus's frame at 48 x 36, written by the tool.
    void SetUp() override {
        // Comes first because run() and work belong to the base fixture. If an ASSERT below fails,
        // GoogleTest skips the test body, so tests may rely on reference, w and h being filled.
        ModelTool::SetUp();
        ToolRun r = run(
            {"--model", models_folder() + "torus.glb", "--size", "48x36", "--out", "WORK/ref.png"});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(decode(read_all(work / "ref.png"), &reference, &w, &h));
    }
    // Passes no --out, so the frame is only compared and the folder gains at most diff.png.
    ToolRun compare(const std::string &size, bool diff) {
        std::vector<std::string> args = {
            "--model", models_folder() + "torus.glb", "--size", size, "--compare", "WORK/ref.png"};
        if (diff) args.insert(args.end(), {"--diff", "WORK/diff.png"});
        return run(args);
    }
    // Replaces ref.png with a picture of the same size as the original; rgb must therefore hold 3
    // * w * h bytes. Tests change the reference this way because the tool's frame cannot be
    // altered.
    void write_reference(const std::vector<unsigned char> &rgb) {
        std::vector<unsigned char> png;
        ASSERT_TRUE(png_encode_rgb(rgb.data(), w, h, &png));
        write_all(work / "ref.png", std::string(png.begin(), png.end()));
    }
    std::vector<unsigned char> reference;
    int w = 0, h = 0;
};

TEST_F(Compare, IdenticalFramesPassSilently) {
    ToolRun r = compare("48x36", true);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    // --diff was given, yet no diff.png may appear: the picture is written only when there is
    // something to show.
    EXPECT_EQ(listing(work), std::set<std::string>{"ref.png"}) << "no difference, no picture";
}

TEST_F(Compare, OnePixelOffIsFoundAndShown) {
    std::vector<unsigned char> changed = reference;
    const int x = 31, y = 7;
    // Pixel (31, 7) of a 48-wide picture is number 367, and its green byte is at 1102. Flipping
    // the lowest bit changes the value by exactly one, the smallest difference there is, without
    // any overflow.
    changed[3 * (y * w + x) + 1] ^= 1; // one bit of one channel
    write_reference(changed);
    ToolRun r = compare("48x36", true);
    EXPECT_EQ(r.status, 3);
    // The bounds are inclusive, so a single pixel gives the same number twice, and the wording is
    // singular here.
    expect_one_line(r, std::string("1 pixel differs from ") + (work / "ref.png").string() +
                           ", within x 31..31, y 7..7");
    // The picture: the reference, the frame, and white where they differ, side by side.
    std::vector<unsigned char> diff;
    int dw = 0, dh = 0;
    ASSERT_TRUE(decode(read_all(work / "diff.png"), &diff, &dw, &dh));
    // Three panels of width w: 144 x 36 for this frame.
    ASSERT_EQ(dw, 3 * w);
    ASSERT_EQ(dh, h);
    for (int py = 0; py < h; py++)
        for (int px = 0; px < w; px++) {
            const size_t at = 3 * (py * w + px);
            const unsigned char *row = &diff[3 * static_cast<size_t>(py) * dw];
            // The left panel must be the file as changed, the middle one the frame just drawn,
            // which still equals the unmodified reference. Swapping the two would show at the one
            // changed pixel only.
            ASSERT_EQ(std::memcmp(row + 3 * px, &changed[at], 3), 0) << "golden " << px << "," << py;
            ASSERT_EQ(std::memcmp(row + 3 * (w + px), &reference[at], 3), 0)
                << "frame " << px << "," << py;
            // The right panel is a mask, not a scaled difference: even one bit in one channel
            // turns all three channels to 255. The changed pixel appears there at column 2 * 48 +
            // 31 = 127.
            const unsigned char expected = px == x && py == y ? 255 : 0;
            const unsigned char *p = row + 3 * (2 * w + px);
            ASSERT_TRUE(p[0] == expected && p[1] == expected && p[2] == expected)
                << "diff pixel " << px << "," << py;
        }
}

TEST_F(Compare, CountsAndBoundsEveryDifference) {
    std::vector<unsigned char> changed = reference;
    // The first point sets the lowest x and highest y, the second the highest x and lowest y, so
    // the box fits neither of them alone. (20, 20) lies inside and adds only to the count.
    // Flipping the top bit is sure to change the byte.
    for (auto [x, y] : {std::pair{3, 30}, std::pair{40, 2}, std::pair{20, 20}})
        changed[3 * (y * w + x)] ^= 0x80;
    write_reference(changed);
    ToolRun r = compare("48x36", false);
    EXPECT_EQ(r.status, 3);
    expect_one_line(r, std::string("3 pixels differ from ") + (work / "ref.png").string() +
                           ", within x 3..40, y 2..30");
    EXPECT_FALSE(fs::exists(work / "diff.png"));
}

TEST_F(Compare, ADifferentSizeDiffers) {
    ToolRun r = compare("47x36", true);
    // Another size counts as a difference, status 3, not as an error. No diff picture is made
    // although --diff was given.
    EXPECT_EQ(r.status, 3);
    expect_one_line(r, "ref.png is 48x36, the frame 47x36");
    EXPECT_FALSE(fs::exists(work / "diff.png"));
}

// A reference of another size is told from its header, before it is decoded: an 8192 x 8192
// picture (1.3 MB, 192 MiB of pixels) is refused within an address space it could not be decoded
// in.
TEST_F(Compare, ALargeReferenceIsMeasuredBeforeItIsDecoded) {
    const support::Bytes big = support::png_of_black(8192, 8192, 8, false);
    write_all(work / "ref.png", std::string(big.begin(), big.end()));
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::string limit; // the sanitizers need more address space than the limit leaves
#else
    // The shell counts this limit in KiB, so about 146 MiB, less than the 192 MiB of pixels. exec
    // replaces the shell with the tool, so the status seen by the test is the tool's own. In
    // sanitizer builds only the message and status are checked, not the memory.
    const std::string limit = "ulimit -v 150000 && exec ";
#endif
    ToolRun r = run(
        {"--model", models_folder() + "torus.glb", "--size", "48x36", "--compare", "WORK/ref.png"},
        limit);
    EXPECT_EQ(r.status, 3);
    expect_one_line(r, "ref.png is 8192x8192, the frame 48x36");
}

TEST_F(Compare, AReferenceThatIsNotAPngIsRefused) {
    // No PNG signature at all, which is reported differently from a file that starts with a
    // signature and then breaks off, as the next one does.
    write_all(work / "ref.png", "not a picture\n");
    ToolRun r = compare("48x36", true);
    EXPECT_EQ(r.status, 2);
    expect_one_line(r, "ref.png: not a PNG image");
    write_all(work / "ref.png", std::string("\x89PNG\r\n\x1a\n", 8) + "cut short");
    r = compare("48x36", true);
    EXPECT_EQ(r.status, 2);
    expect_one_line(r, "ref.png: a damaged PNG image");
    // A few bytes whose image chunk claims 1.8 GB: refused before anything is allocated for it.
    const std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x30\0\0\0\x24\x08\x02\0\0\0"
                             "\0\0\0\0",
                             33);
    // The header gives 48 x 36, the frame's own size, so the size check cannot be what stops it.
    // The chunk length is stored highest byte first: 0x70620000 is 1885470720 bytes, of which five
    // follow.
    write_all(work / "ref.png", header + std::string("\x70\x62\0\0IDAT", 8) + "short");
    r = compare("48x36", true);
    EXPECT_EQ(r.status, 2);
    expect_one_line(r, "ref.png: a damaged PNG image");
    fs::remove(work / "ref.png");
    r = compare("48x36", true);
    // The statuses tell the cases apart: 1 for a reference that cannot be found, 2 for one that is
    // not a usable picture, 3 for frames that differ.
    EXPECT_EQ(r.status, 1);
    expect_one_line(r, "ref.png: no such file");
    EXPECT_FALSE(fs::exists(work / "diff.png"));
}

// The frame written with --out is the frame compared: both can be asked for at once.
TEST_F(Compare, WritesTheFrameItCompares) {
    ToolRun r = run({"--model", models_folder() + "torus.glb", "--size", "48x36", "--out", "OUT",
                     "--compare", "WORK/ref.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The reference was written by the same tool with the same settings, so the files match byte
    // for byte.
    EXPECT_TRUE(read_all(work / "frame.png") == read_all(work / "ref.png"));
}

} // namespace
