// Writes the test models into a folder: OBJ and glTF, textured and untextured, with vertex
// colours, polygons, a node hierarchy, triangle strips and fans, data: URIs, a JPEG texture in a
// binary glTF, a wide texture, a torus of 9,216 triangles for the benchmarks, textures under
// each sampler, a texture transform and MTL texture options, and skinned and morphed meshes. The
// files are checked in; run it again only to change them:
//     build/release/tests/models/orrelin-make-models tests/models
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

std::string folder;

// Replaces an existing file of that name. The first failure ends the program with status 1, so the
// callers need no error checks, but files written earlier in the run stay on disk.
void write_file(const std::string &name, const std::string &bytes) {
    const std::string path = folder + "/" + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    // The order of the tests matters: a failed open stops before fwrite gets a null stream. The
    // result of fclose counts too, because buffered bytes may reach the disk only there.
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// The callback that the stb writers call with pieces of an encoded image. The context is the
// caller's string, and since the pieces are appended, an image may arrive in several calls.
void append(void *context, void *data, int size) {
    static_cast<std::string *>(context)->append(static_cast<const char *>(data),
                                                static_cast<size_t>(size));
}

// Expects 3 * w * h bytes, top row first; the last argument of the stb call is the row stride,
// here rows without gaps.
std::string png(const std::vector<unsigned char> &rgb, int w, int h) {
    std::string out;
    stbi_write_png_to_func(append, &out, w, h, 3, rgb.data(), 3 * w);
    return out;
}

std::string png_rgba(const std::vector<unsigned char> &rgba, int w, int h) {
    std::string out;
    stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), 4 * w);
    return out;
}

// Takes the same packed rows as png. The 90 is the encoder's quality on its scale up to 100, so
// decoded texels come close to the input but need not equal it.
std::string jpeg(const std::vector<unsigned char> &rgb, int w, int h) {
    std::string out;
    stbi_write_jpg_to_func(append, &out, w, h, 3, rgb.data(), 90);
    return out;
}

// Turns three bytes, 24 bits, into four digits of six bits, and fills a short last group with '='.
// "Man" is 0x4D616E, whose digits 19, 22, 5 and 46 give "TWFu". Empty input gives an empty string.
std::string base64(const std::string &bytes) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round to a huge number for inputs
    // shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The cast to unsigned char comes first: where char is signed, a byte from 0x80 up would
        // otherwise spread its sign over the higher bits.
        const uint32_t v = uint32_t{static_cast<unsigned char>(bytes[i])} << 16 |
                           uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int k = 3; k >= 0; k--) out.push_back(table[v >> (6 * k) & 63]);
    }
    // One byte left: its eight bits fill one digit and the top two bits of the next, so "M"
    // becomes "TQ==".
    if (i + 1 == bytes.size()) {
        const uint32_t v = uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
        out += {table[v >> 18 & 63], table[v >> 12 & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        // Two bytes left: 16 bits need three digits, the last with two zero bits below, so "Ma"
        // becomes "TWE=".
        const uint32_t v = uint32_t{static_cast<unsigned char>(bytes[i])} << 16 |
                           uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
        out += {table[v >> 18 & 63], table[v >> 12 & 63], table[v >> 6 & 63], '='};
    }
    return out;
}

// Little-endian binary data, as glTF buffers hold it, on any processor.
struct Bytes {
    std::string data;
    void u8(unsigned v) { data.push_back(static_cast<char>(v)); }
    // Built from shifts, so the processor's own byte order plays no part. Bits above the low 16
    // are dropped without notice; callers must keep values within 65,535.
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8(v >> 8 & 0xFF);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000 and is stored as
    // 00 00 80 3F. This relies on float being a four-byte IEEE number.
    void f32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    // Zero bytes up to a multiple of four, none if the size is one already. BufferBuilder calls it
    // after each block, so the next block starts where four-byte floats may lie.
    void pad() {
        while (data.size() % 4) u8(0);
    }
    size_t size() const { return data.size(); }
};

// --- Textures ---

// Planks: warm stripes with darker seams and a frame around the edge.
std::vector<unsigned char> crate_texels(int n) {
    // The cast widens the product before the multiplication, so the size is not computed in int.
    std::vector<unsigned char> rgb(3 * static_cast<size_t>(n) * n);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            unsigned char *p = &rgb[3 * (static_cast<size_t>(y) * n + x)];
            const bool frame = x < 6 || y < 6 || x >= n - 6 || y >= n - 6;
            const bool seam = y % 13 == 0;
            // Runs from 0 to 10, which keeps red within 176 to 206 and green within 122 to 142,
            // inside a byte.
            const int grain = (x * 7 + y * 3) % 11;
            int r = 176 + grain * 3, g = 122 + grain * 2, b = 64;
            if (seam) r = 96, g = 60, b = 30;
            // Tested after the seam so that the frame wins where both hold, as at x = 0, y = 13.
            if (frame) r = 120, g = 78, b = 40;
            p[0] = static_cast<unsigned char>(r);
            p[1] = static_cast<unsigned char>(g);
            p[2] = static_cast<unsigned char>(b);
        }
    return rgb;
}

// Tiles for the JPEG: a 4 x 4 board of soft colours with smooth shading inside each tile.
std::vector<unsigned char> tile_texels(int n) {
    std::vector<unsigned char> rgb(3 * static_cast<size_t>(n) * n);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            unsigned char *p = &rgb[3 * (static_cast<size_t>(y) * n + x)];
            // With n = 128, x = 40 lies in tile 160 / 128 = 1. The tile size n / 4 is a divisor in
            // the next line, so n must be at least 4, and a multiple of 4 for the shading to
            // restart exactly at tile edges.
            const int tx = x * 4 / n, ty = y * 4 / n;
            // From 0 to 62 for n = 128, so the colours below stay within a byte: the largest is
            // 200 and the smallest 40.
            const int shade = (x % (n / 4)) + (y % (n / 4));
            const bool odd = (tx + ty) % 2;
            p[0] = static_cast<unsigned char>(odd ? 40 + shade : 200 - shade / 2);
            p[1] = static_cast<unsigned char>(odd ? 90 + shade : 180 - shade / 2);
            p[2] = static_cast<unsigned char>(odd ? 160 + shade / 2 : 90);
        }
    return rgb;
}

// 1300 x 52 texels of one-texel stripes: long and thin, minified across but not down.
std::vector<unsigned char> stripe_texels(int w, int h) {
    std::vector<unsigned char> rgb(3 * static_cast<size_t>(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            unsigned char *p = &rgb[3 * (static_cast<size_t>(y) * w + x)];
            // Dividing y by 13 shifts the stripes by one texel after every 13 rows; 52 rows make
            // four bands.
            const bool on = (x + y / 13) % 2 == 0;
            p[0] = static_cast<unsigned char>(on ? 250 : 20);
            p[1] = static_cast<unsigned char>(on ? 200 : 40 + x % 100);
            // Stays within a byte up to y = 67, so a height above 68 would wrap the blue value.
            p[2] = static_cast<unsigned char>(on ? 30 : 120 + y * 2);
        }
    return rgb;
}

// --- OBJ ---

void write_crate() {
    const int n = 64;
    write_file("crate.png", png(crate_texels(n), n, n));
    write_file("crate.mtl", "# The crate's wood and its red roof\n"
                            "newmtl wood\nKd 1 1 1\nmap_Kd crate.png\n\n"
                            "newmtl roof\nKd 0.8 0.25 0.15\n");
    std::string obj = "# A textured crate with normals and an untextured roof without them\n"
                      "mtllib crate.mtl\no crate\n";
    // Corners 1 to 4 lie at z = -1 and 5 to 8 at z = 1. OBJ counts from 1, and the face table
    // below uses these numbers, so the order is fixed.
    const char *positions[] = {"-1 -1 -1", "1 -1 -1", "1 1 -1", "-1 1 -1",
                               "-1 -1 1",  "1 -1 1",  "1 1 1",  "-1 1 1"};
    for (const char *p : positions) obj += std::string("v ") + p + "\n";
    obj += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    // In the same order as the rows of the face table, since face f is written with normal f + 1.
    // Reordering one list without the other would light the faces wrongly.
    obj += "vn 0 0 -1\nvn 0 0 1\nvn -1 0 0\nvn 1 0 0\nvn 0 1 0\nvn 0 -1 0\n";
    obj += "usemtl wood\n";
    // Each face counter-clockwise seen from outside, as v/vt/vn.
    const int faces[6][4] = {{2, 1, 4, 3}, {5, 6, 7, 8}, {1, 5, 8, 4},
                             {6, 2, 3, 7}, {8, 7, 3, 4}, {1, 2, 6, 5}};
    for (int f = 0; f < 6; f++) {
        obj += "f";
        // The corner's place in the face also picks its texture coordinate; the first face becomes
        // "f 2/1/1 1/2/1 4/3/1 3/4/1".
        for (int k = 0; k < 4; k++)
            obj += " " + std::to_string(faces[f][k]) + "/" + std::to_string(k + 1) + "/" +
                   std::to_string(f + 1);
        obj += "\n";
    }
    // A new object does not restart the numbering, so the apex is vertex 9. It must be the last
    // position before the roof's faces, because their negative indices count back from there.
    obj += "o roof\nv 0 1.8 0\nusemtl roof\n";
    // Negative indices: the apex is -1, the crate's top corners -7, -6, -3 and -2.
    obj += "f -2 -3 -1\nf -3 -7 -1\nf -7 -6 -1\nf -6 -2 -1\n";
    write_file("crate.obj", obj);
}

void write_prism() {
    write_file("prism.mtl", "newmtl chalk\nKd 0.9 0.9 0.85\n");
    std::string obj = "# A hexagonal prism: colours after the positions, hexagons and quads as\n"
                      "# polygons, no normals\nmtllib prism.mtl\nusemtl chalk\n";
    char line[160];
    for (int ring = 0; ring < 2; ring++)
        for (int k = 0; k < 6; k++) {
            const double a = k * 3.14159265358979323846 / 3;
            std::snprintf(line, sizeof line, "v %.6f %.6f %.6f %.3f %.3f %.3f\n", 1.2 * std::cos(a),
                          ring ? 0.9 : -0.9, 1.2 * std::sin(a), 0.5 + 0.5 * std::cos(a),
                          0.5 + 0.5 * std::sin(a), ring ? 0.9 : 0.2);
            obj += line;
        }
    obj += "f 6 5 4 3 2 1\nf 7 8 9 10 11 12\n";
    for (int k = 0; k < 6; k++) {
        const int a = k + 1, b = (k + 1) % 6 + 1;
        std::snprintf(line, sizeof line, "f %d %d %d %d\n", a, b, b + 6, a + 6);
        obj += line;
    }
    write_file("prism.obj", obj);
}

// --- glTF ---

struct BufferBuilder {
    // The single binary buffer that the views cut up. Its size is final only after the last block
    // is added, so the writers build their JSON afterwards.
    Bytes bytes;
    std::string views;     // JSON objects, comma-separated
    std::string accessors; // likewise
    // Also the index of the next entry in each JSON array; they must grow together with the two
    // strings, or references would point at the wrong entry.
    int view_count = 0, accessor_count = 0;

    int view(size_t offset, size_t length, int target, size_t stride = 0) {
        if (!views.empty()) views += ",";
        views += "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                 ",\"byteLength\":" + std::to_string(length) +
                 (target ? ",\"target\":" + std::to_string(target) : std::string()) +
                 (stride ? ",\"byteStride\":" + std::to_string(stride) : std::string()) + "}";
        return view_count++;
    }
    // Integers of component type 5120 .. 5123, each element padded to four bytes as glTF
    // aligns vertex attributes.
    int integers(const std::vector<int> &values, int per, int component, const char *type,
                 const std::string &extra) {
        const int size = component <= 5121 ? 1 : 2;
        const size_t element = static_cast<size_t>((per * size + 3) / 4 * 4);
        const size_t offset = bytes.size();
        for (size_t i = 0; i < values.size(); i += static_cast<size_t>(per)) {
            const size_t start = bytes.size();
            for (int k = 0; k < per; k++) {
                const unsigned v = static_cast<unsigned>(values[i + static_cast<size_t>(k)]);
                if (size == 1)
                    bytes.u8(v & 0xFF);
                else
                    bytes.u16(v & 0xFFFF);
            }
            while (bytes.size() - start < element) bytes.u8(0);
        }
        const int v = view(offset, bytes.size() - offset, 34962, element);
        return accessor(v, component, static_cast<int>(values.size()) / per, type, extra);
    }
    int accessor(int view, int component, int count, const char *type, const std::string &extra) {
        if (!accessors.empty()) accessors += ",";
        accessors += "{\"bufferView\":" + std::to_string(view) +
                     ",\"componentType\":" + std::to_string(component) +
                     ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"" + extra +
                     "}";
        return accessor_count++;
    }
    int floats(const std::vector<float> &values, int per, const char *type,
               const std::string &extra = "") {
        const size_t offset = bytes.size();
        for (float f : values) bytes.f32(f);
        const int v = view(offset, bytes.size() - offset, 34962);
        bytes.pad();
        return accessor(v, 5126, static_cast<int>(values.size()) / per, type, extra);
    }
    int indices16(const std::vector<int> &values) {
        const size_t offset = bytes.size();
        for (int i : values) bytes.u16(static_cast<unsigned>(i));
        const int v = view(offset, bytes.size() - offset, 34963);
        bytes.pad();
        return accessor(v, 5123, static_cast<int>(values.size()), "SCALAR", "");
    }
    int raw(const std::string &data) {
        const size_t offset = bytes.size();
        bytes.data += data;
        const int v = view(offset, data.size(), 0);
        bytes.pad();
        return v;
    }
};

// Makes the bounds that glTF requires on POSITION accessors. The list holds x, y, z in turn, so i
// % 3 selects the axis; it must hold at least one point, since the first three values are read at
// once.
std::string minmax(const std::vector<float> &p) {
    float lo[3] = {p[0], p[1], p[2]}, hi[3] = {p[0], p[1], p[2]};
    for (size_t i = 0; i < p.size(); i++) {
        lo[i % 3] = std::fmin(lo[i % 3], p[i]);
        hi[i % 3] = std::fmax(hi[i % 3], p[i]);
    }
    char text[200];
    std::snprintf(text, sizeof text, ",\"min\":[%g,%g,%g],\"max\":[%g,%g,%g]", lo[0], lo[1], lo[2],
                  hi[0], hi[1], hi[2]);
    return text;
}

// A unit cube with a normal per face: 24 vertices, 36 indices.
void cube_mesh(std::vector<float> *pos, std::vector<float> *nrm, std::vector<int> *idx) {
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; f++) {
        // Two axes across the face, so that (u x v) points along the normal.
        float u[3] = {n[f][1], n[f][2], n[f][0]}, v[3];
        // v is the cross product of the normal and u. For the normal (1, 0, 0), u is (0, 0, 1) and
        // v is (0, -1, 0), and u x v gives (1, 0, 0) again.
        v[0] = n[f][1] * u[2] - n[f][2] * u[1];
        v[1] = n[f][2] * u[0] - n[f][0] * u[2];
        v[2] = n[f][0] * u[1] - n[f][1] * u[0];
        // Read before this face adds its corners, so the indices below start at the right vertex:
        // 8 for the third face.
        const int base = static_cast<int>(pos->size() / 3);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto &c : corners)
            for (int k = 0; k < 3; k++) {
                // Half of normal plus or minus both axes puts the corners at 0.5 from the centre
                // on each axis; the first one is (0.5, 0.5, -0.5).
                pos->push_back(0.5f * (n[f][k] + c[0] * u[k] + c[1] * v[k]));
                // After a corner's third coordinate its normal is added once, which keeps both
                // lists the same length.
                if (k == 2)
                    for (int j = 0; j < 3; j++) nrm->push_back(n[f][j]);
            }
        for (int k : {0, 1, 2, 2, 3, 0}) idx->push_back(base + k);
    }
}

// Wraps the JSON and the binary buffer as the two chunks of a GLB file. The JSON is padded with
// spaces, which parsers skip; bin must already be a multiple of four long, as BufferBuilder leaves
// it.
std::string glb(const std::string &json_text, const std::string &bin) {
    std::string json = json_text;
    while (json.size() % 4) json.push_back(' ');
    Bytes out;
    // Counts the file header, the chunk headers and the padded JSON. With 12 bytes of JSON and 8
    // of binary data it is 12 + 8 + 12 + 8 + 8 = 48.
    const size_t total = 12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size());
    // Stored low byte first, this reads "glTF" in the file; the two chunk types below read "JSON"
    // and "BIN" with a zero byte in the same way.
    out.u32(0x46546C67u);
    out.u32(2);
    out.u32(static_cast<uint32_t>(total));
    out.u32(static_cast<uint32_t>(json.size()));
    out.u32(0x4E4F534Au);
    out.data += json;
    if (!bin.empty()) {
        out.u32(static_cast<uint32_t>(bin.size()));
        out.u32(0x004E4942u);
        out.data += bin;
    }
    return out.data;
}

// A tower of instanced cubes under a rotated root: translation, rotation, scale and a matrix,
// three levels deep, materials by factor, and a pyramid coloured by COLOR_0 without normals.
void write_tower() {
    BufferBuilder b;
    std::vector<float> pos, nrm;
    std::vector<int> idx;
    cube_mesh(&pos, &nrm, &idx);
    const int cube_pos = b.floats(pos, 3, "VEC3", minmax(pos));
    const int cube_nrm = b.floats(nrm, 3, "VEC3");
    const int cube_idx = b.indices16(idx);
    const std::vector<float> pyr = {0,     0.8f, 0, -0.5f, 0,     -0.5f, 0.5f, 0,
                                    -0.5f, 0.5f, 0, 0.5f,  -0.5f, 0,     0.5f};
    const std::vector<float> pyr_col = {1,    1,    1,    1, 0.2f, 0.2f, 0.2f, 1,
                                        0.2f, 0.2f, 0.2f, 1, 1,    1,    0.2f};
    const int pyr_pos = b.floats(pyr, 3, "VEC3", minmax(pyr));
    const int pyr_colour = b.floats(pyr_col, 3, "VEC3");
    const int pyr_idx = b.indices16({0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 1, 2, 3, 1, 3, 4});
    auto cube_prim = [&](int material) {
        return "{\"attributes\":{\"POSITION\":" + std::to_string(cube_pos) +
               ",\"NORMAL\":" + std::to_string(cube_nrm) +
               "},\"indices\":" + std::to_string(cube_idx) +
               ",\"material\":" + std::to_string(material) + "}";
    };
    const std::string json =
        "{\"asset\":{\"version\":\"2.0\",\"generator\":\"orrelin-make-models\"},\"scene\":0,"
        "\"scenes\":[{\"nodes\":[0]}],"
        "\"nodes\":["
        "{\"name\":\"root\",\"rotation\":[0,0.258819,0,0.965926],\"children\":[1,2,3]},"
        "{\"name\":\"base\",\"mesh\":0,\"scale\":[2.4,0.5,2.4]},"
        "{\"name\":\"middle\",\"mesh\":1,\"translation\":[0,0.75,0],\"scale\":[1.2,1,1.2],"
        "\"children\":[4]},"
        "{\"name\":\"side\",\"mesh\":0,\"matrix\":[0.5,0,0,0, 0,0.5,0,0, 0,0,0.5,0, "
        "1.6,0.5,1.6,1]},"
        "{\"name\":\"top\",\"mesh\":2,\"translation\":[0,0.5,0],\"rotation\":[0,0,0.0871557,"
        "0.9961947]}],"
        "\"meshes\":[{\"primitives\":[" +
        cube_prim(0) + "]},{\"primitives\":[" + cube_prim(1) +
        "]},{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(pyr_pos) +
        ",\"COLOR_0\":" + std::to_string(pyr_colour) + "},\"indices\":" + std::to_string(pyr_idx) +
        ",\"material\":2}]}],"
        "\"materials\":["
        "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.85,0.3,0.25,1]}},"
        "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.3,0.45,0.9,1]}},"
        "{\"pbrMetallicRoughness\":{}}],"
        "\"accessors\":[" +
        b.accessors + "],\"bufferViews\":[" + b.views +
        "],\"buffers\":[{\"uri\":\"tower.bin\",\"byteLength\":" + std::to_string(b.bytes.size()) +
        "}]}\n";
    write_file("tower.bin", b.bytes.data);
    write_file("tower.gltf", json);
}

// A JPEG-textured roof as a triangle strip and a green octagon as a fan, in one binary file.
void write_tiles() {
    BufferBuilder b;
    std::vector<float> pos, uv;
    // Five columns of an upper and a lower point, in the zigzag order a strip needs: ten vertices
    // make eight triangles without indices.
    for (int k = 0; k <= 4; k++) {
        const float x = -1.5f + 0.75f * k;
        for (int side = 0; side < 2; side++) {
            pos.insert(pos.end(), {x, side ? 0.2f : 1.0f, side ? 1.2f : 0.0f});
            uv.insert(uv.end(), {k / 4.0f, side ? 1.0f : 0.0f});
        }
    }
    const int strip_pos = b.floats(pos, 3, "VEC3", minmax(pos));
    const int strip_uv = b.floats(uv, 2, "VEC2");
    std::vector<float> disk = {0, -0.3f, 0.4f};
    // The ninth rim point repeats the first so that the fan closes; with the centre that is ten
    // vertices for eight triangles. The negative angle makes the triangles face up.
    for (int k = 0; k <= 8; k++) {
        const double a = -k * 3.14159265358979323846 / 4;
        disk.insert(disk.end(), {static_cast<float>(std::cos(a)), -0.3f,
                                 static_cast<float>(0.4 + std::sin(a))});
    }
    const int fan_pos = b.floats(disk, 3, "VEC3", minmax(disk));
    const int n = 128;
    // Must come before the JSON is built, since the view list and the buffer length have to
    // include the image.
    const int image_view = b.raw(jpeg(tile_texels(n), n, n));
    const std::string json =
        "{\"asset\":{\"version\":\"2.0\"},\"nodes\":[{\"mesh\":0}],"
        "\"meshes\":[{\"primitives\":["
        "{\"attributes\":{\"POSITION\":" +
        std::to_string(strip_pos) + ",\"TEXCOORD_0\":" + std::to_string(strip_uv) +
        "},\"mode\":5,\"material\":0},"
        "{\"attributes\":{\"POSITION\":" +
        std::to_string(fan_pos) +
        "},\"mode\":6,\"material\":1}]}],"
        "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}},"
        "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.3,0.8,0.35,1]}}],"
        "\"textures\":[{\"source\":0}],"
        "\"images\":[{\"bufferView\":" +
        std::to_string(image_view) +
        ",\"mimeType\":\"image/jpeg\"}],"
        "\"accessors\":[" +
        b.accessors + "],\"bufferViews\":[" + b.views +
        "],\"buffers\":[{\"byteLength\":" + std::to_string(b.bytes.size()) + "}]}";
    // The buffer in the JSON has no uri, which in a GLB file means the binary chunk that glb adds.
    write_file("tiles.glb", glb(json, b.bytes.data));
}

// Everything in data: URIs: a banner whose texture is 1300 texels wide.
void write_banner() {
    BufferBuilder b;
    const std::vector<float> pos = {-2, -0.4f, 0, 2, -0.4f, 0, 2, 0.4f, 0, -2, 0.4f, 0};
    const std::vector<float> uv = {0, 1, 1, 1, 1, 0, 0, 0};
    const int p = b.floats(pos, 3, "VEC3", minmax(pos));
    const int t = b.floats(uv, 2, "VEC2");
    const int i = b.indices16({0, 1, 2, 2, 3, 0});
    const std::string image = png(stripe_texels(1300, 52), 1300, 52);
    const std::string json =
        "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
        "\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" +
        std::to_string(p) + ",\"TEXCOORD_0\":" + std::to_string(t) +
        "},\"indices\":" + std::to_string(i) +
        ",\"material\":0}]}],"
        "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}],"
        "\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"data:image/png;base64," +
        base64(image) + "\"}],\"accessors\":[" + b.accessors + "],\"bufferViews\":[" + b.views +
        "],\"buffers\":[{\"byteLength\":" + std::to_string(b.bytes.size()) +
        ",\"uri\":\"data:application/octet-stream;base64," + base64(b.bytes.data) + "\"}]}\n";
    write_file("banner.gltf", json);
}

// The largest: a torus of 96 x 48 quads with normals, 9,216 triangles on 4,608 vertices.
void write_torus() {
    BufferBuilder b;
    const int major = 96, minor = 48;
    std::vector<float> pos, nrm;
    std::vector<int> idx;
    for (int i = 0; i < major; i++)
        for (int j = 0; j < minor; j++) {
            const double u = 2 * 3.14159265358979323846 * i / major;
            const double v = 2 * 3.14159265358979323846 * j / minor;
            const double r = 1.0 + 0.4 * std::cos(v);
            pos.insert(pos.end(),
                       {static_cast<float>(r * std::cos(u)), static_cast<float>(0.4 * std::sin(v)),
                        static_cast<float>(r * std::sin(u))});
            nrm.insert(nrm.end(), {static_cast<float>(std::cos(v) * std::cos(u)),
                                   static_cast<float>(std::sin(v)),
                                   static_cast<float>(std::cos(v) * std::sin(u))});
            const int a = i * minor + j, bb = ((i + 1) % major) * minor + j;
            const int c = ((i + 1) % major) * minor + (j + 1) % minor,
                      d = i * minor + (j + 1) % minor;
            idx.insert(idx.end(), {a, d, c, c, bb, a});
        }
    const int p = b.floats(pos, 3, "VEC3", minmax(pos));
    const int nm = b.floats(nrm, 3, "VEC3");
    const int ix = b.indices16(idx);
    const std::string json =
        "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
        "\"nodes\":[{\"mesh\":0,\"rotation\":[0.3826834,0,0,0.9238795]}],"
        "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" +
        std::to_string(p) + ",\"NORMAL\":" + std::to_string(nm) +
        "},\"indices\":" + std::to_string(ix) +
        ",\"material\":0}]}],"
        "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.95,0.75,0.3,1]}}],"
        "\"accessors\":[" +
        b.accessors + "],\"bufferViews\":[" + b.views +
        "],\"buffers\":[{\"byteLength\":" + std::to_string(b.bytes.size()) + "}]}";
    write_file("torus.glb", glb(json, b.bytes.data));
}

// --- Samplers and texture transforms ---

// An n x n ramp, red across and green down, with a blue checker of single texels on it: the
// direction of each axis shows, so clamped, repeated and mirrored copies tell apart.
std::vector<unsigned char> ramp_texels(int n) {
    std::vector<unsigned char> rgb(3 * static_cast<size_t>(n) * n);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            unsigned char *p = &rgb[3 * (static_cast<size_t>(y) * n + x)];
            p[0] = static_cast<unsigned char>(40 + 215 * x / (n - 1));
            p[1] = static_cast<unsigned char>(40 + 215 * y / (n - 1));
            p[2] = static_cast<unsigned char>((x + y) % 2 ? 200 : 60);
        }
    return rgb;
}

// Tiles of 16 x 16 texels in two stones with one-texel grout, n x n texels: fine detail that
// aliases when minified without mipmaps.
std::vector<unsigned char> floor_texels(int n) {
    std::vector<unsigned char> rgb(3 * static_cast<size_t>(n) * n);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            unsigned char *p = &rgb[3 * (static_cast<size_t>(y) * n + x)];
            const bool grout = x % 16 == 0 || y % 16 == 0;
            const bool dark = (x / 16 + y / 16) % 2;
            const int speck = (x * 13 + y * 7) % 5;
            int r = dark ? 70 : 225, g = dark ? 80 : 210, b = dark ? 110 : 170;
            if (grout) r = 30, g = 28, b = 26;
            p[0] = static_cast<unsigned char>(r + (grout ? 0 : speck * 4));
            p[1] = static_cast<unsigned char>(g + (grout ? 0 : speck * 3));
            p[2] = static_cast<unsigned char>(b + (grout ? 0 : speck * 2));
        }
    return rgb;
}

std::string png_data_uri(const std::vector<unsigned char> &rgb, int w, int h) {
    return "data:image/png;base64," + base64(png(rgb, w, h));
}

// A quad of four corners (counter-clockwise seen from +z), their coordinates, the material it is
// drawn with, and, where given, a second set of coordinates.
struct Quad {
    float p[4][3];
    float uv[4][2];
    int material;
    std::vector<float> uv1;
};

// A glTF of quads, each its own primitive of one mesh, everything in data: URIs; the rest of the
// document (materials, textures, samplers, images, extensions) is given as JSON members.
std::string quads_gltf(const std::vector<Quad> &quads, const std::string &members) {
    BufferBuilder b;
    const int idx = b.indices16({0, 1, 2, 2, 3, 0});
    std::string prims;
    for (const Quad &q : quads) {
        std::vector<float> pos, uv;
        for (int k = 0; k < 4; k++) {
            pos.insert(pos.end(), {q.p[k][0], q.p[k][1], q.p[k][2]});
            uv.insert(uv.end(), {q.uv[k][0], q.uv[k][1]});
        }
        const int p = b.floats(pos, 3, "VEC3", minmax(pos));
        const int t = b.floats(uv, 2, "VEC2");
        std::string attributes =
            "\"POSITION\":" + std::to_string(p) + ",\"TEXCOORD_0\":" + std::to_string(t);
        if (!q.uv1.empty())
            attributes += ",\"TEXCOORD_1\":" + std::to_string(b.floats(q.uv1, 2, "VEC2"));
        if (!prims.empty()) prims += ",";
        prims += "{\"attributes\":{" + attributes + "},\"indices\":" + std::to_string(idx) +
                 ",\"material\":" + std::to_string(q.material) + "}";
    }
    return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
           "\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[" +
           prims + "]}]," + members + ",\"accessors\":[" + b.accessors + "],\"bufferViews\":[" +
           b.views + "],\"buffers\":[{\"byteLength\":" + std::to_string(b.bytes.size()) +
           ",\"uri\":\"data:application/octet-stream;base64," + base64(b.bytes.data) + "\"}]}\n";
}

// A quad in the z = 0 plane from (x0, y0) to (x1, y1), its coordinates from (u0, v0) at the top
// left to (u1, v1) at the bottom right.
Quad flat_quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
               int material) {
    return {{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}},
            {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}},
            material,
            {}};
}

// Materials 0 .. n-1, material k drawing texture k.
std::string textured_materials(int n) {
    std::string out = "\"materials\":[";
    for (int k = 0; k < n; k++)
        out += std::string(k ? "," : "") +
               "{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":" + std::to_string(k) +
               "}}}";
    return out + "]";
}

// Textures 0 .. n-1 of image 0, texture k sampled by sampler k.
std::string sampled_textures(int n) {
    std::string out = "\"textures\":[";
    for (int k = 0; k < n; k++)
        out += std::string(k ? "," : "") + "{\"source\":0,\"sampler\":" + std::to_string(k) + "}";
    return out + "]";
}

// Four quads of one 8 x 8 texture, coordinates from -1 to 2, each wrapped its own way: clamped,
// repeated, mirrored, and repeated across but mirrored down; nearest, so each texel shows.
void write_wraps() {
    const std::vector<Quad> quads = {
        flat_quad(-2.1f, 0.1f, -0.1f, 2.1f, -1, -1, 2, 2, 0),
        flat_quad(0.1f, 0.1f, 2.1f, 2.1f, -1, -1, 2, 2, 1),
        flat_quad(-2.1f, -2.1f, -0.1f, -0.1f, -1, -1, 2, 2, 2),
        flat_quad(0.1f, -2.1f, 2.1f, -0.1f, -1, -1, 2, 2, 3),
    };
    const std::string nearest = "\"magFilter\":9728,\"minFilter\":9728";
    const std::string members =
        textured_materials(4) + "," + sampled_textures(4) + ",\"samplers\":[{" + nearest +
        ",\"wrapS\":33071,\"wrapT\":33071},{" + nearest + ",\"wrapS\":10497,\"wrapT\":10497},{" +
        nearest + ",\"wrapS\":33648,\"wrapT\":33648},{" + nearest +
        ",\"wrapS\":10497,\"wrapT\":33648}],\"images\":[{\"uri\":\"" +
        png_data_uri(ramp_texels(8), 8, 8) + "\"}]";
    write_file("wraps.gltf", quads_gltf(quads, members));
}

// One 4 x 4 texture magnified on two quads: nearest on the left, linear on the right.
void write_magnify() {
    const std::vector<Quad> quads = {
        flat_quad(-2.1f, -1, -0.1f, 1, 0, 0, 1, 1, 0),
        flat_quad(0.1f, -1, 2.1f, 1, 0, 0, 1, 1, 1),
    };
    const std::string members = textured_materials(2) + "," + sampled_textures(2) +
                                ",\"samplers\":[{\"magFilter\":9728},{\"magFilter\":9729}],"
                                "\"images\":[{\"uri\":\"" +
                                png_data_uri(ramp_texels(4), 4, 4) + "\"}]";
    write_file("magnify.gltf", quads_gltf(quads, members));
}

// Four strips of fine tiles leaning away into the distance, minified under the four mipmapped
// filters, 9984 to 9987, left to right.
void write_minify() {
    std::vector<Quad> quads;
    for (int k = 0; k < 4; k++) {
        const float x0 = -4.2f + 2.1f * k, x1 = x0 + 2.0f;
        quads.push_back({{{x0, 0, 4}, {x1, 0, 4}, {x1, 0, -12}, {x0, 0, -12}},
                         {{0, 16}, {2, 16}, {2, 0}, {0, 0}},
                         k,
                         {}});
    }
    std::string samplers = "\"samplers\":[";
    for (int k = 0; k < 4; k++)
        samplers += std::string(k ? "," : "") +
                    "{\"magFilter\":9729,\"minFilter\":" + std::to_string(9984 + k) + "}";
    const std::string members = textured_materials(4) + "," + sampled_textures(4) + "," + samplers +
                                "],\"images\":[{\"uri\":\"" +
                                png_data_uri(floor_texels(64), 64, 64) + "\"}]";
    write_file("minify.gltf", quads_gltf(quads, members));
}

// A quad whose texture is placed by KHR_texture_transform (offset, rotation, scale) on its
// second coordinate set; the first set is all zeros, so drawing the wrong one shows.
void write_transform() {
    Quad q = flat_quad(-1.5f, -1.5f, 1.5f, 1.5f, 0, 0, 0, 0, 0);
    q.uv1 = {0, 1, 1, 1, 1, 0, 0, 0};
    const std::string members =
        "\"extensionsUsed\":[\"KHR_texture_transform\"],"
        "\"extensionsRequired\":[\"KHR_texture_transform\"],"
        "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,0.9,0.8,1],"
        "\"baseColorTexture\":{\"index\":0,\"extensions\":{\"KHR_texture_transform\":"
        "{\"offset\":[0.25,-0.5],\"rotation\":0.4,\"scale\":[2,1.5],\"texCoord\":1}}}}}],"
        "\"textures\":[{\"source\":0,\"sampler\":0}],"
        "\"samplers\":[{\"magFilter\":9728,\"minFilter\":9728}],"
        "\"images\":[{\"uri\":\"" +
        png_data_uri(ramp_texels(8), 8, 8) + "\"}]";
    write_file("transform.gltf", quads_gltf({q}, members));
}

// The floor of the README's pictures: a plane of 20 x 20 units with 256 x 256 texels of tiles
// repeated 6 times each way, sampled as viewers do by default (bilinear, trilinear, repeat).
void write_floor() {
    const Quad q = {{{-10, 0, 10}, {10, 0, 10}, {10, 0, -10}, {-10, 0, -10}},
                    {{0, 6}, {6, 6}, {6, 0}, {0, 0}},
                    0,
                    {}};
    const std::string members =
        "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}],"
        "\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"" +
        png_data_uri(floor_texels(256), 256, 256) + "\"}]";
    write_file("floor.gltf", quads_gltf({q}, members));
}

// An OBJ of two quads, one texture: clamped and placed by -o and -s on the left, repeated three
// times across and twice down on the right.
void write_clamp() {
    write_file("ramp.png", png(ramp_texels(8), 8, 8));
    write_file("clamp.mtl",
               "# map_Kd options: -clamp, -o, -s, and -bm skipped with its value\n"
               "newmtl clamped\nKd 1 1 1\nmap_Kd -clamp on -o -0.5 -0.5 -s 2 2 ramp.png\n\n"
               "newmtl repeated\nKd 0.9 1 0.9\nmap_Kd -bm 1 -s 3 2 1 -o 0.25 0 ramp.png\n");
    write_file("clamp.obj", "# Two quads of one texture under different map_Kd options\n"
                            "mtllib clamp.mtl\n"
                            "v -2.1 -1 0\nv -0.1 -1 0\nv -0.1 1 0\nv -2.1 1 0\n"
                            "v 0.1 -1 0\nv 2.1 -1 0\nv 2.1 1 0\nv 0.1 1 0\n"
                            "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                            "usemtl clamped\nf 1/1 2/2 3/3 4/4\n"
                            "usemtl repeated\nf 5/1 6/2 7/3 8/4\n");
}

// --- Materials, lights and geometry as files mean them ---

// A glTF of one mesh of the given primitives (JSON), its nodes and the other members given.
std::string scene_gltf(const BufferBuilder &b, const std::string &nodes, const std::string &prims,
                       const std::string &members) {
    return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[" + nodes +
           "]}]," + members + ",\"meshes\":[{\"primitives\":[" + prims + "]}],\"accessors\":[" +
           b.accessors + "],\"bufferViews\":[" + b.views +
           "],\"buffers\":[{\"byteLength\":" + std::to_string(b.bytes.size()) +
           ",\"uri\":\"data:application/octet-stream;base64," + base64(b.bytes.data) + "\"}]}\n";
}

// A quad of flat_quad's corners wound the other way: its front faces -z.
Quad turned_quad(float x0, float y0, float x1, float y1, int material) {
    Quad q = flat_quad(x0, y0, x1, y1, 0, 0, 1, 1, material);
    std::swap(q.p[1], q.p[3]);
    std::swap(q.uv[1], q.uv[3]);
    return q;
}

// Faces: top left single-sided facing the viewer, top right single-sided facing away (seen from
// the front, nothing), bottom left double-sided facing away, bottom right double-sided facing
// the viewer. From behind, the top two swap.
void write_sides() {
    const std::vector<Quad> quads = {
        flat_quad(-2.1f, 0.1f, -0.1f, 2.1f, 0, 0, 1, 1, 0),
        turned_quad(0.1f, 0.1f, 2.1f, 2.1f, 0),
        turned_quad(-2.1f, -2.1f, -0.1f, -0.1f, 1),
        flat_quad(0.1f, -2.1f, 2.1f, -0.1f, 0, 0, 1, 1, 1),
    };
    write_file("sides.gltf",
               quads_gltf(quads,
                          "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":"
                          "[0.9,0.5,0.2,1]}},{\"doubleSided\":true,"
                          "\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.2,0.6,0.9,1]}}]"));
}

// Two quads of one colour, tilted so the light of the eye dims them: shaded on the left, unlit
// (KHR_materials_unlit, which the file requires) on the right.
void write_unlit() {
    std::vector<Quad> quads = {flat_quad(-2.1f, -1, -0.1f, 1, 0, 0, 1, 1, 0),
                               flat_quad(0.1f, -1, 2.1f, 1, 0, 0, 1, 1, 1)};
    for (Quad &q : quads)
        for (auto &p : q.p) p[2] = p[0] * 0.6f; // turned about the vertical axis
    write_file("unlit.gltf",
               quads_gltf(quads, "\"extensionsUsed\":[\"KHR_materials_unlit\"],"
                                 "\"extensionsRequired\":[\"KHR_materials_unlit\"],"
                                 "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":"
                                 "[0.3,0.7,0.4,1]}},{\"pbrMetallicRoughness\":{\"baseColorFactor\":"
                                 "[0.3,0.7,0.4,1]},\"extensions\":{\"KHR_materials_unlit\":{}}}]"));
}

// Three quads of one dark colour: without emission, glowing red, and glowing white at full.
void write_emissive() {
    const std::vector<Quad> quads = {flat_quad(-3.1f, -1, -1.1f, 1, 0, 0, 1, 1, 0),
                                     flat_quad(-1, -1, 1, 1, 0, 0, 1, 1, 1),
                                     flat_quad(1.1f, -1, 3.1f, 1, 0, 0, 1, 1, 2)};
    const std::string base = "\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.2,0.2,0.3,1]}";
    write_file("emissive.gltf", quads_gltf(quads, "\"materials\":[{" + base + "},{" + base +
                                                      ",\"emissiveFactor\":[0.6,0.1,0]},{" + base +
                                                      ",\"emissiveFactor\":[1,1,1]}]"));
}

// A floor of 12 x 12 cells and a cube on it, lit by the one light the file gives: directional,
// point or spot.
void write_lit(const char *name, const std::string &light, const std::string &light_node) {
    BufferBuilder b;
    std::vector<float> floor_pos, floor_nrm, cube_pos, cube_nrm;
    std::vector<int> floor_idx, cube_idx;
    const int cells = 12;
    for (int z = 0; z <= cells; z++)
        for (int x = 0; x <= cells; x++) {
            floor_pos.insert(floor_pos.end(),
                             {-2.5f + 5.0f * x / cells, 0, 2.5f - 5.0f * z / cells});
            floor_nrm.insert(floor_nrm.end(), {0, 1, 0});
        }
    for (int z = 0; z < cells; z++)
        for (int x = 0; x < cells; x++) {
            const int a = z * (cells + 1) + x, c = a + cells + 1;
            floor_idx.insert(floor_idx.end(), {a, a + 1, c + 1, c + 1, c, a});
        }
    cube_mesh(&cube_pos, &cube_nrm, &cube_idx);
    for (size_t i = 1; i < cube_pos.size(); i += 3) cube_pos[i] += 0.5f;
    const int fp = b.floats(floor_pos, 3, "VEC3", minmax(floor_pos));
    const int fn = b.floats(floor_nrm, 3, "VEC3");
    const int fi = b.indices16(floor_idx);
    const int cp = b.floats(cube_pos, 3, "VEC3", minmax(cube_pos));
    const int cn = b.floats(cube_nrm, 3, "VEC3");
    const int ci = b.indices16(cube_idx);
    auto prim = [](int p, int n, int i, int m) {
        return "{\"attributes\":{\"POSITION\":" + std::to_string(p) +
               ",\"NORMAL\":" + std::to_string(n) + "},\"indices\":" + std::to_string(i) +
               ",\"material\":" + std::to_string(m) + "}";
    };
    const std::string members =
        "\"extensionsUsed\":[\"KHR_lights_punctual\"],"
        "\"extensionsRequired\":[\"KHR_lights_punctual\"],"
        "\"extensions\":{\"KHR_lights_punctual\":{\"lights\":[" +
        light +
        "]}},"
        "\"nodes\":[{\"mesh\":0},{" +
        light_node +
        ",\"extensions\":{\"KHR_lights_punctual\":{\"light\":0}}}],"
        "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.8,0.8,0.8,1]}},"
        "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.9,0.4,0.3,1]}}]";
    write_file(name,
               scene_gltf(b, "0,1", prim(fp, fn, fi, 0) + "," + prim(cp, cn, ci, 1), members));
}

void write_lights() {
    // Shining down and away from the viewer, 60 degrees below the horizon.
    write_lit("light_directional.gltf",
              "{\"type\":\"directional\",\"color\":[1,0.95,0.8],\"intensity\":1.5}",
              "\"rotation\":[-0.5,0,0,0.8660254]");
    write_lit("light_point.gltf",
              "{\"type\":\"point\",\"color\":[1,0.8,0.6],\"intensity\":6,\"range\":6}",
              "\"translation\":[1.2,1.6,1.2]");
    // Straight down from above the cube's front left corner.
    write_lit("light_spot.gltf",
              "{\"type\":\"spot\",\"intensity\":14,\"spot\":{\"innerConeAngle\":0.35,"
              "\"outerConeAngle\":0.6}}",
              "\"translation\":[-0.6,3,0.6],\"rotation\":[-0.7071068,0,0,0.7071068]");
}

// KHR_mesh_quantization: a cube of signed short positions (not normalized, scaled back by its
// node), signed byte normals (normalized) and unsigned byte coordinates (normalized), textured,
// and beside it a wedge of normalized signed byte positions.
void write_quantized() {
    BufferBuilder b;
    std::vector<float> pos, nrm;
    std::vector<int> idx;
    cube_mesh(&pos, &nrm, &idx);
    std::vector<int> qpos, qnrm, quv;
    for (float f : pos) qpos.push_back(static_cast<int>(std::lround(f * 200.0f)));
    for (float f : nrm) qnrm.push_back(static_cast<int>(std::lround(f * 127.0f)));
    for (size_t i = 0; i < pos.size() / 3; i++) {
        const int corner = static_cast<int>(i % 4);
        quv.push_back(corner == 1 || corner == 2 ? 255 : 0);
        quv.push_back(corner >= 2 ? 0 : 255);
    }
    const int p =
        b.integers(qpos, 3, 5122, "VEC3", ",\"min\":[-100,-100,-100],\"max\":[100,100,100]");
    const int n = b.integers(qnrm, 3, 5120, "VEC3", ",\"normalized\":true");
    const int t = b.integers(quv, 2, 5121, "VEC2", ",\"normalized\":true");
    const int i = b.indices16(idx);
    const std::vector<int> wedge = {-127, -127, 0, 127, -127, 0, 0, 127, 0};
    const int w = b.integers(wedge, 3, 5120, "VEC3",
                             ",\"normalized\":true,\"min\":[-127,-127,0],\"max\":[127,127,0]");
    const int wi = b.indices16({0, 1, 2});
    const std::string prims = "{\"attributes\":{\"POSITION\":" + std::to_string(p) +
                              ",\"NORMAL\":" + std::to_string(n) +
                              ",\"TEXCOORD_0\":" + std::to_string(t) +
                              "},\"indices\":" + std::to_string(i) + ",\"material\":0}";
    const std::string members =
        "\"extensionsUsed\":[\"KHR_mesh_quantization\"],"
        "\"extensionsRequired\":[\"KHR_mesh_quantization\"],"
        "\"nodes\":[{\"mesh\":0,\"scale\":[0.005,0.005,0.005],\"translation\":[-0.8,0,0]},"
        "{\"mesh\":1,\"translation\":[1.2,0,0],\"scale\":[0.8,0.8,0.8]}],"
        "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}},"
        "{\"doubleSided\":true,\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.9,0.8,0.2,1]}}],"
        "\"textures\":[{\"source\":0,\"sampler\":0}],"
        "\"samplers\":[{\"magFilter\":9728,\"minFilter\":9728}],"
        "\"images\":[{\"uri\":\"" +
        png_data_uri(ramp_texels(4), 4, 4) + "\"}]";
    std::string json = scene_gltf(b, "0,1", prims, members);
    // The wedge is a second mesh.
    const std::string wedge_mesh =
        "]},{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(w) +
        "},\"indices\":" + std::to_string(wi) + ",\"material\":1}";
    const size_t end_of_prims = json.find("]}],\"accessors\"");
    json.insert(end_of_prims, wedge_mesh);
    write_file("quantized.gltf", json);
}

// Concave faces in one OBJ: an arrow, an L and a comb, each one face that a fan from its first
// corner would draw across its own notches.
void write_concave() {
    write_file("concave.obj",
               "# Concave faces: an arrow, an L and a comb\n"
               "v -3 0 0\nv -1.5 1.5 0\nv -1.5 0.5 0\nv -0.5 0.5 0\nv -0.5 -0.5 0\n"
               "v -1.5 -0.5 0\nv -1.5 -1.5 0\n"
               "f 5 4 3 2 1 7 6\n"
               "v 0 1.5 0\nv 0 -1.5 0\nv 2 -1.5 0\nv 2 -0.8 0\nv 0.7 -0.8 0\nv 0.7 1.5 0\n"
               "f 13 8 9 10 11 12\n"
               "v 2.5 -1.5 0\nv 4 -1.5 0\nv 4 1.5 0\nv 3.5 1.5 0\nv 3.5 -0.5 0\nv 3.25 -0.5 0\n"
               "v 3.25 1.5 0\nv 2.75 1.5 0\nv 2.75 -0.5 0\nv 2.5 -0.5 0\n"
               "f 14 15 16 17 18 19 20 21 22 23\n");
}

// An OBJ as some exporters write it: a material with an empty name, a usemtl of one never
// defined, and opacities by d and Tr (drawn blended).
void write_unnamed() {
    write_file("unnamed.mtl", "newmtl\nKd 0.3 0.6 0.9\nd 0.5\n\n"
                              "newmtl glass\nKd 0.9 0.9 0.6\nTr 0.25\n");
    write_file("unnamed.obj", "# An empty material name and a material never defined\n"
                              "mtllib unnamed.mtl\n"
                              "v -2.1 -1 0\nv -0.1 -1 0\nv -0.1 1 0\nv -2.1 1 0\n"
                              "v 0.1 -1 0\nv 2.1 -1 0\nv 2.1 1 0\nv 0.1 1 0\n"
                              "v -1 1.2 0\nv 1 1.2 0\nv 0 2.2 0\n"
                              "usemtl\nf 1 2 3 4\n"
                              "usemtl glass\nf 5 6 7 8\n"
                              "usemtl nowhere\nf 9 10 11\n");
}

// --- Skins and morph targets at rest ---

// A glTF of the given meshes (the JSON of each, comma-separated), scene roots and other members.
std::string meshes_gltf(const BufferBuilder &b, const std::string &roots, const std::string &meshes,
                        const std::string &members) {
    return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[" + roots +
           "]}]," + members + ",\"meshes\":[" + meshes + "],\"accessors\":[" + b.accessors +
           "],\"bufferViews\":[" + b.views +
           "],\"buffers\":[{\"byteLength\":" + std::to_string(b.bytes.size()) +
           ",\"uri\":\"data:application/octet-stream;base64," + base64(b.bytes.data) + "\"}]}\n";
}

std::string skinned_prim(int p, int n, int i, int joints, int weights, int material) {
    return "{\"attributes\":{\"POSITION\":" + std::to_string(p) +
           ",\"NORMAL\":" + std::to_string(n) + ",\"JOINTS_0\":" + std::to_string(joints) +
           ",\"WEIGHTS_0\":" + std::to_string(weights) + "},\"indices\":" + std::to_string(i) +
           ",\"material\":" + std::to_string(material) + "}";
}

// An arm of two bones, bound straight up and posed bent: a square column 2 high in four segments,
// its lower half on the shoulder joint, its upper half on the elbow joint (turned 50 degrees
// about z), the ring between them half on each. The arm's own node is moved aside, which a skin
// ignores.
void write_skin() {
    BufferBuilder b;
    std::vector<float> pos, nrm, weights;
    std::vector<int> idx, joints;
    const float h = 0.25f;
    auto weigh = [&](float y) {
        const float upper = y < 0.75f ? 0.0f : y > 1.25f ? 1.0f : 0.5f;
        joints.insert(joints.end(), {0, 1, 0, 0});
        weights.insert(weights.end(), {1.0f - upper, upper, 0, 0});
    };
    // The four sides, each its own vertices and normal, bottom to top.
    const float side[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    for (const auto &n : side) {
        const int base = static_cast<int>(pos.size() / 3);
        // Across the side, counter-clockwise seen from outside: (n.z, -n.x) runs to its right.
        const float ax = n[1], az = -n[0];
        for (int level = 0; level <= 4; level++) {
            const float y = 0.5f * static_cast<float>(level);
            for (float t : {-1.0f, 1.0f}) {
                pos.insert(pos.end(), {h * (n[0] + t * ax), y, h * (n[1] + t * az)});
                nrm.insert(nrm.end(), {n[0], 0, n[1]});
                weigh(y);
            }
        }
        for (int level = 0; level < 4; level++) {
            const int a = base + 2 * level;
            idx.insert(idx.end(), {a, a + 1, a + 3, a + 3, a + 2, a});
        }
    }
    for (float y : {0.0f, 2.0f}) { // the caps
        const int base = static_cast<int>(pos.size() / 3);
        const float up = y > 0 ? 1.0f : -1.0f;
        for (const auto &c : {std::pair{-1.0f, -1.0f}, std::pair{1.0f, -1.0f},
                              std::pair{1.0f, 1.0f}, std::pair{-1.0f, 1.0f}}) {
            pos.insert(pos.end(), {h * c.first, y, h * c.second * -up});
            nrm.insert(nrm.end(), {0, up, 0});
            weigh(y);
        }
        idx.insert(idx.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
    }
    const int p = b.floats(pos, 3, "VEC3", minmax(pos));
    const int n = b.floats(nrm, 3, "VEC3");
    const int i = b.indices16(idx);
    const int j = b.integers(joints, 4, 5121, "VEC4", "");
    const int w = b.floats(weights, 4, "VEC4");
    // The elbow's bind matrix is a translation by 1 up; its inverse, column-major, moves down.
    const int ibm = b.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,
                              1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1},
                             16, "MAT4");
    const std::string members =
        "\"nodes\":[{\"name\":\"arm\",\"mesh\":0,\"skin\":0,\"translation\":[3,0,0]},"
        "{\"name\":\"shoulder\",\"children\":[2]},"
        "{\"name\":\"elbow\",\"translation\":[0,1,0],\"rotation\":[0,0,-0.4226183,0.9063078]}],"
        "\"skins\":[{\"joints\":[1,2],\"inverseBindMatrices\":" +
        std::to_string(ibm) +
        ",\"skeleton\":1}],"
        "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.85,0.65,0.3,1]}}]";
    write_file("skin.gltf",
               meshes_gltf(b, "0,1", "{\"primitives\":[" + skinned_prim(p, n, i, j, w, 0) + "]}",
                           members));
}

// A car whose wheels are one skinned mesh made at the origin, each wheel bound whole to its own
// joint at an axle (a skin without inverse bind matrices); the wheels' node lies far above,
// ignored, so that without the skin they would float there. Joints in unsigned shorts, weights in
// normalized unsigned bytes.
void write_wheels() {
    BufferBuilder b;
    std::vector<float> body_pos, body_nrm;
    std::vector<int> body_idx;
    cube_mesh(&body_pos, &body_nrm, &body_idx);
    const float size[3] = {2.4f, 0.5f, 1.0f};
    for (size_t k = 0; k < body_pos.size(); k++) body_pos[k] *= size[k % 3];
    std::vector<float> pos, nrm;
    std::vector<int> idx, joints, weights;
    const float pi = 3.14159265f, r = 0.32f, half = 0.12f;
    for (int wheel = 0; wheel < 4; wheel++) {
        auto corner = [&](float x, float y, float z, float nx, float ny, float nz) {
            pos.insert(pos.end(), {x, y, z});
            nrm.insert(nrm.end(), {nx, ny, nz});
            joints.insert(joints.end(), {wheel, 0, 0, 0});
            weights.insert(weights.end(), {255, 0, 0, 0});
        };
        for (float face : {1.0f, -1.0f}) { // the two sides, fans of eight
            const int base = static_cast<int>(pos.size() / 3);
            for (int k = 0; k < 8; k++) {
                const float a = 2 * pi * static_cast<float>(k) / 8;
                corner(r * std::cos(a), r * std::sin(a), face * half, 0, 0, face);
            }
            for (int k = 1; k < 7; k++)
                if (face > 0)
                    idx.insert(idx.end(), {base, base + k, base + k + 1});
                else
                    idx.insert(idx.end(), {base, base + k + 1, base + k});
        }
        for (int k = 0; k < 8; k++) { // the tread
            const float a0 = 2 * pi * static_cast<float>(k) / 8,
                        a1 = 2 * pi * static_cast<float>(k + 1) / 8, am = (a0 + a1) / 2;
            const int base = static_cast<int>(pos.size() / 3);
            for (const auto &[a, z] : {std::pair{a0, -half}, std::pair{a1, -half},
                                       std::pair{a1, half}, std::pair{a0, half}})
                corner(r * std::cos(a), r * std::sin(a), z, std::cos(am), std::sin(am), 0);
            idx.insert(idx.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
        }
    }
    const int bp = b.floats(body_pos, 3, "VEC3", minmax(body_pos));
    const int bn = b.floats(body_nrm, 3, "VEC3");
    const int bi = b.indices16(body_idx);
    const int p = b.floats(pos, 3, "VEC3", minmax(pos));
    const int n = b.floats(nrm, 3, "VEC3");
    const int i = b.indices16(idx);
    const int j = b.integers(joints, 4, 5123, "VEC4", "");
    const int w = b.integers(weights, 4, 5121, "VEC4", ",\"normalized\":true");
    const std::string members =
        "\"nodes\":[{\"name\":\"car\",\"rotation\":[0,0.0871557,0,0.9961947],"
        "\"children\":[1,2,3,4,5]},"
        "{\"name\":\"body\",\"mesh\":0,\"translation\":[0,0.62,0]},"
        "{\"name\":\"front left\",\"translation\":[-0.8,0.32,0.56]},"
        "{\"name\":\"front right\",\"translation\":[-0.8,0.32,-0.56]},"
        "{\"name\":\"rear left\",\"translation\":[0.8,0.32,0.56]},"
        "{\"name\":\"rear right\",\"translation\":[0.8,0.32,-0.56]},"
        "{\"name\":\"wheels\",\"mesh\":1,\"skin\":0,\"translation\":[0,5,0]}],"
        "\"skins\":[{\"joints\":[2,3,4,5]}],"
        "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.8,0.2,0.15,1]}},"
        "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.25,0.25,0.3,1]}}]";
    const std::string body =
        "{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(bp) +
        ",\"NORMAL\":" + std::to_string(bn) + "},\"indices\":" + std::to_string(bi) +
        ",\"material\":0}]}";
    write_file("wheels.gltf",
               meshes_gltf(b, "0,6",
                           body + ",{\"primitives\":[" + skinned_prim(p, n, i, j, w, 1) + "]}",
                           members));
}

// A flat square of 16 x 16 cells with two morph targets, each moving its positions up and its
// normals with them: a bump in the middle and a wave across. Drawn twice: on the left at the
// mesh's weights (the bump alone), on the right at its node's, which win (half the bump and
// the whole wave).
void write_morph() {
    BufferBuilder b;
    const int cells = 16;
    std::vector<float> pos, nrm, bump, bump_nrm, wave, wave_nrm;
    std::vector<int> idx;
    auto delta_normal = [](std::vector<float> *out, float fx, float fz) {
        const float inv = 1.0f / std::sqrt(fx * fx + 1 + fz * fz);
        out->insert(out->end(), {-fx * inv, inv - 1, -fz * inv});
    };
    for (int zi = 0; zi <= cells; zi++)
        for (int xi = 0; xi <= cells; xi++) {
            const float x = -1 + 2.0f * static_cast<float>(xi) / cells,
                        z = 1 - 2.0f * static_cast<float>(zi) / cells;
            pos.insert(pos.end(), {x, 0, z});
            nrm.insert(nrm.end(), {0, 1, 0});
            const float e = 0.6f * std::exp(-4 * (x * x + z * z));
            bump.insert(bump.end(), {0, e, 0});
            delta_normal(&bump_nrm, -8 * x * e, -8 * z * e);
            wave.insert(wave.end(), {0, 0.25f * std::sin(3 * x), 0});
            delta_normal(&wave_nrm, 0.75f * std::cos(3 * x), 0);
        }
    for (int zi = 0; zi < cells; zi++)
        for (int xi = 0; xi < cells; xi++) {
            const int a = zi * (cells + 1) + xi, c = a + cells + 1;
            idx.insert(idx.end(), {a, a + 1, c + 1, c + 1, c, a});
        }
    const int p = b.floats(pos, 3, "VEC3", minmax(pos));
    const int n = b.floats(nrm, 3, "VEC3");
    const int i = b.indices16(idx);
    const int t0 = b.floats(bump, 3, "VEC3", minmax(bump));
    const int t0n = b.floats(bump_nrm, 3, "VEC3");
    const int t1 = b.floats(wave, 3, "VEC3", minmax(wave));
    const int t1n = b.floats(wave_nrm, 3, "VEC3");
    auto target = [](int position, int normal) {
        return "{\"POSITION\":" + std::to_string(position) +
               ",\"NORMAL\":" + std::to_string(normal) + "}";
    };
    const std::string mesh = "{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(p) +
                             ",\"NORMAL\":" + std::to_string(n) +
                             "},\"indices\":" + std::to_string(i) +
                             ",\"material\":0,\"targets\":[" + target(t0, t0n) + "," +
                             target(t1, t1n) + "]}],\"weights\":[1,0]}";
    const std::string members = "\"nodes\":[{\"mesh\":0,\"translation\":[-1.2,0,0]},"
                                "{\"mesh\":0,\"translation\":[1.2,0,0],\"weights\":[0.5,1]}],"
                                "\"materials\":[{\"doubleSided\":true,"
                                "\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.4,0.75,0.5,1]}}]";
    write_file("morph.gltf", meshes_gltf(b, "0,1", mesh, members));
}

// --- Alpha and emission ---

std::string png_rgba_data_uri(const std::vector<unsigned char> &rgba, int w, int h) {
    return "data:image/png;base64," + base64(png_rgba(rgba, w, h));
}

// A leaf on an n x n card: opaque inside an ellipse, its alpha falling to 0 over a rim of n / 8
// texels outside it (so the cutoff decides where the edge lies), a darker vein down the middle.
std::vector<unsigned char> leaf_texels(int n) {
    std::vector<unsigned char> rgba(4 * static_cast<size_t>(n) * n);
    const float c = 0.5f * static_cast<float>(n - 1), rim = static_cast<float>(n) / 8;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            unsigned char *p = &rgba[4 * (static_cast<size_t>(y) * n + x)];
            const float dx = (static_cast<float>(x) - c) / (0.32f * n);
            const float dy = (static_cast<float>(y) - c) / (0.48f * n);
            const float outside = (std::sqrt(dx * dx + dy * dy) - 1) * (0.4f * n) / rim;
            const float a = outside <= 0 ? 1 : (outside >= 1 ? 0 : 1 - outside);
            const bool vein = x == n / 2 || x == n / 2 - 1;
            p[0] = static_cast<unsigned char>(vein ? 40 : 60 + (x * 3 + y) % 30);
            p[1] = static_cast<unsigned char>(vein ? 110 : 150 + (x + 2 * y) % 40);
            p[2] = static_cast<unsigned char>(vein ? 30 : 50);
            p[3] = static_cast<unsigned char>(a * 255 + 0.5f);
        }
    return rgba;
}

// Two leaf cards (alphaMode MASK) before an opaque wall: the left cut at the default 0.5, the
// right at 0.1, so more of its rim stays; the wall shows through where the leaves are cut.
void write_mask() {
    const std::vector<Quad> quads = {
        {{{-3, -2.2f, -1}, {3, -2.2f, -1}, {3, 2.2f, -1}, {-3, 2.2f, -1}},
         {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
         0,
         {}},
        flat_quad(-2.6f, -2, -0.2f, 2, 0, 0, 1, 1, 1),
        flat_quad(0.2f, -2, 2.6f, 2, 0, 0, 1, 1, 2),
    };
    const std::string leaf = "\"baseColorTexture\":{\"index\":0}";
    write_file(
        "mask.gltf",
        quads_gltf(quads,
                   "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":"
                   "[0.8,0.6,0.5,1]}},{\"alphaMode\":\"MASK\",\"doubleSided\":true,"
                   "\"pbrMetallicRoughness\":{" +
                       leaf +
                       "}},{\"alphaMode\":\"MASK\","
                       "\"alphaCutoff\":0.1,\"doubleSided\":true,\"pbrMetallicRoughness\":{" +
                       leaf + "}}],\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"" +
                       png_rgba_data_uri(leaf_texels(32), 32, 32) + "\"}]"));
}

// A window pane's alpha: clear in the middle, opaque at its frame, n x n texels.
std::vector<unsigned char> pane_texels(int n) {
    std::vector<unsigned char> rgba(4 * static_cast<size_t>(n) * n);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            unsigned char *p = &rgba[4 * (static_cast<size_t>(y) * n + x)];
            const bool frame = x < 2 || y < 2 || x >= n - 2 || y >= n - 2 || x == n / 2;
            p[0] = static_cast<unsigned char>(frame ? 90 : 200);
            p[1] = static_cast<unsigned char>(frame ? 60 : 230);
            p[2] = static_cast<unsigned char>(frame ? 40 : 255);
            p[3] = static_cast<unsigned char>(frame ? 255 : 40 + 4 * y);
        }
    return rgba;
}

// An opaque wall and three blended panes before it at three depths, overlapping: red (alpha
// 0.5), blue (0.6) nearer, and nearest a framed window whose texels carry the alpha (times
// 0.9). The file lists the panes near first or far first: both draw the same bits.
void write_glass(const char *name, bool near_first) {
    std::vector<Quad> panes = {
        {{{-2.4f, -1.6f, 0}, {0.6f, -1.6f, 0}, {0.6f, 1.4f, 0}, {-2.4f, 1.4f, 0}},
         {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
         1,
         {}},
        {{{-1, -1, 0.8f}, {2, -1, 0.8f}, {2, 2, 0.8f}, {-1, 2, 0.8f}},
         {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
         2,
         {}},
        {{{-0.6f, -2.2f, 1.6f}, {1.4f, -2.2f, 1.6f}, {1.4f, 0.2f, 1.6f}, {-0.6f, 0.2f, 1.6f}},
         {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
         3,
         {}},
    };
    if (near_first) std::reverse(panes.begin(), panes.end());
    std::vector<Quad> quads = {
        {{{-3, -2.4f, -0.8f}, {3, -2.4f, -0.8f}, {3, 2.4f, -0.8f}, {-3, 2.4f, -0.8f}},
         {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
         0,
         {}}};
    quads.insert(quads.end(), panes.begin(), panes.end());
    const std::string blend = "\"alphaMode\":\"BLEND\",\"doubleSided\":true,";
    write_file(
        name,
        quads_gltf(quads, "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":"
                          "[0.9,0.85,0.7,1]}},{" +
                              blend +
                              "\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.9,0.2,0.1,0.5]}},"
                              "{" +
                              blend +
                              "\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.1,0.3,0.9,0.6]}},"
                              "{" +
                              blend +
                              "\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,1,1,0.9],"
                              "\"baseColorTexture\":{\"index\":0}}}],\"textures\":[{\"source\":0}],"
                              "\"images\":[{\"uri\":\"" +
                              png_rgba_data_uri(pane_texels(16), 16, 16) + "\"}]"));
}

// Lamps: an emissive pattern of rings, n x n texels, black between them.
std::vector<unsigned char> lamp_texels(int n) {
    std::vector<unsigned char> rgb(3 * static_cast<size_t>(n) * n);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            unsigned char *p = &rgb[3 * (static_cast<size_t>(y) * n + x)];
            const int dx = 2 * x - (n - 1), dy = 2 * y - (n - 1);
            const int ring = static_cast<int>(std::sqrt(static_cast<float>(dx * dx + dy * dy))) / 4;
            const bool on = ring % 2 == 0 && ring < n / 4;
            p[0] = static_cast<unsigned char>(on ? 255 : 0);
            p[1] = static_cast<unsigned char>(on ? 200 : 0);
            p[2] = static_cast<unsigned char>(on ? 120 : 0);
        }
    return rgb;
}

// Three quads, a little dim: a textured one with an emissive texture of rings (factor 1, 0.8,
// 0.6), a textured one glowing by its factor alone (0.4, 0, 0), and an untextured one with the
// emissive texture (factor 0, 0.6, 1).
void write_glow() {
    const std::vector<Quad> quads = {flat_quad(-3.1f, -1, -1.1f, 1, 0, 0, 1, 1, 0),
                                     flat_quad(-1, -1, 1, 1, 0, 0, 1, 1, 1),
                                     flat_quad(1.1f, -1, 3.1f, 1, 0, 0, 1, 1, 2)};
    const std::string dim = "\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.5,0.5,0.5,1]";
    const std::string textured = dim + ",\"baseColorTexture\":{\"index\":0}}";
    write_file("glow.gltf",
               quads_gltf(quads, "\"materials\":[{" + textured +
                                     ",\"emissiveFactor\":[1,0.8,0.6],\"emissiveTexture\":{"
                                     "\"index\":1}},{" +
                                     textured + ",\"emissiveFactor\":[0.4,0,0]},{" + dim +
                                     "},\"emissiveFactor\":[0,0.6,1],\"emissiveTexture\":{"
                                     "\"index\":1}}],\"textures\":[{\"source\":0},{\"source\":1}],"
                                     "\"images\":[{\"uri\":\"" +
                                     png_data_uri(ramp_texels(8), 8, 8) + "\"},{\"uri\":\"" +
                                     png_data_uri(lamp_texels(32), 32, 32) + "\"}]"));
}

// An OBJ box behind a pane of dissolve d 0.5 and one of Tr 0.75 (d 0.25).
void write_glass_obj() {
    write_file("glass.mtl", "newmtl box\nKd 0.8 0.5 0.3\n\n"
                            "newmtl half\nKd 0.3 0.7 1\nd 0.5\n\n"
                            "newmtl faint\nKd 1 1 0.4\nTr 0.75\n");
    write_file("glass.obj", "# A box behind two panes, half and a quarter opaque\n"
                            "mtllib glass.mtl\n"
                            "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                            "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                            "v -2.2 -1.5 1.6\nv 0.4 -1.5 1.6\nv 0.4 1.5 1.6\nv -2.2 1.5 1.6\n"
                            "v -0.4 -1.2 2.2\nv 2.2 -1.2 2.2\nv 2.2 0.8 2.2\nv -0.4 0.8 2.2\n"
                            "usemtl box\n"
                            "f 5 6 7 8\nf 2 1 4 3\nf 1 5 8 4\nf 6 2 3 7\nf 8 7 3 4\nf 1 2 6 5\n"
                            "usemtl half\nf 9 10 11 12\n"
                            "usemtl faint\nf 13 14 15 16\n");
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orrelin-make-models FOLDER\n");
        return 2;
    }
    folder = argv[1];
    write_crate();
    write_prism();
    write_tower();
    write_tiles();
    write_banner();
    write_torus();
    write_wraps();
    write_magnify();
    write_minify();
    write_transform();
    write_floor();
    write_clamp();
    write_sides();
    write_unlit();
    write_emissive();
    write_lights();
    write_quantized();
    write_concave();
    write_unnamed();
    write_skin();
    write_wheels();
    write_morph();
    write_mask();
    write_glass("glass_near_first.gltf", true);
    write_glass("glass_far_first.gltf", false);
    write_glow();
    write_glass_obj();
    return 0;
}
