// The hostile model files of hostile_models.h, written out byte by byte.
#include "support/hostile_models.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace support {

namespace {

// Writes the top byte first, the order PNG uses for chunk lengths and CRCs and zlib for its
// checksum: 0x7FFFFFF0 becomes 7F FF FF F0.
void put_be32(Bytes *out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<unsigned char>(v >> shift));
}

// The opposite order to put_be32, for the GLB headers and the numbers in a BIN chunk. Shifting,
// not copying memory, makes the bytes the same on a host of either byte order.
void put_le32(Bytes *out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<unsigned char>(v >> shift));
}

// The CRC that PNG puts after each chunk, worked out bit by bit without a table: the register
// starts as all ones, shifts right through the reflected polynomial and is inverted at the end.
// Zero bytes of input give 0.
uint32_t crc32(const unsigned char *p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; i++) {
        crc ^= p[i];
        for (int k = 0; k < 8; k++) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// Appends one PNG chunk: length, type, data, CRC. The type must have at least four characters, and
// data must not be the vector png points to, since the inserts may move its storage.
void put_chunk(Bytes *png, const char *type, const Bytes &data) {
    put_be32(png, static_cast<uint32_t>(data.size()));
    // An offset and not a pointer, because the inserts below may reallocate. It lies after the
    // length, which the CRC leaves out while the data's length leaves out the type.
    const size_t start = png->size();
    png->insert(png->end(), type, type + 4);
    png->insert(png->end(), data.begin(), data.end());
    // The CRC is computed before put_be32 appends anything, so the size here still ends at the
    // data.
    put_be32(png, crc32(png->data() + start, png->size() - start));
}

// Deflate's fixed codes, written least significant bit first with each code's bits reversed.
struct BitWriter {
    Bytes *out;
    uint32_t bits = 0;
    // How many bits of the unfinished byte are filled, 0 to 7 between calls; the eighth sends the
    // byte out.
    int held = 0;
    // Fills each byte from its lowest bit up, as deflate packs header fields. put(1, 1) and then
    // put(1, 2) leave the bits 011, so the held byte is 3.
    void put(uint32_t value, int count) {
        for (int i = 0; i < count; i++) {
            bits |= (value >> i & 1u) << held;
            if (++held == 8) {
                out->push_back(static_cast<unsigned char>(bits));
                bits = 0;
                held = 0;
            }
        }
    }
    // Huffman codes go in from their top bit, the reverse of put's order, so they are handed to
    // put one bit at a time.
    void code(uint32_t code, int length) { // most significant bit first
        for (int i = length - 1; i >= 0; i--) put(code >> i & 1u, 1);
    }
    // The two literal ranges of the fixed table: 0 to 143 take 8 bits from 0x30, and 144 to 255
    // take 9 bits from 0x190, so 255 is 0x1FF.
    void literal(unsigned char v) { v < 144 ? code(0x30u + v, 8) : code(0x190u + (v - 144u), 9); }
    // Pads the last partial byte with zero bits. It has to run before the checksum is appended,
    // which starts on a byte boundary.
    void flush() {
        if (held > 0) out->push_back(static_cast<unsigned char>(bits));
        bits = 0;
        held = 0;
    }
};

// A zlib stream of runs of equal bytes: each run one literal, then copies of 258 bytes from one
// back, then literals for what is left.
Bytes zlib_of_runs(const std::vector<std::pair<unsigned char, size_t>> &runs) {
    // The zlib header: deflate with a 32 KiB window. The two bytes read as one big-endian number,
    // 30721, must be a multiple of 31, and it is 31 * 991.
    Bytes out = {0x78, 0x01};
    BitWriter w{&out};
    w.put(1, 1); // the final block
    w.put(1, 2); // of fixed codes
    // The two sums of Adler-32, which start at 1 and 0 and are taken over the uncompressed bytes.
    uint32_t a = 1, b = 0;
    for (const auto &[value, count] : runs) {
        // An empty run has no first literal, and count - 1 below would wrap around to a huge
        // length.
        if (count == 0) continue;
        // Adler-32: a run of zeros adds a to b once a byte, and leaves a.
        if (value == 0) {
            // Takes one step however long the run is, which matters for images of a hundred
            // million zero bytes. Reducing count first leaves the result the same modulo 65521 and
            // keeps the product small.
            b = static_cast<uint32_t>((b + uint64_t{a} * (count % 65521u)) % 65521u);
        } else {
            // Any other value changes a with every byte, so b has no such shortcut here and the
            // cost grows with the run.
            for (size_t i = 0; i < count; i++) {
                a = (a + value) % 65521u;
                b = (b + a) % 65521u;
            }
        }
        w.literal(value);
        // The first byte is written as a literal, so that the copies have something one byte back
        // to repeat. A run of 600 gives one literal, two copies (516 bytes) and 83 more literals.
        size_t left = count - 1;
        for (; left >= 258; left -= 258) {
            // Symbols 280 to 287 have 8-bit codes from 0xC0, so 285 is 0xC5. It means length 258,
            // the longest there is, and takes no extra bits; with the distance, 258 bytes cost 13
            // bits.
            w.code(0xC0u + (285 - 280), 8); // length 258
            w.code(0, 5);                   // distance 1
        }
        for (; left > 0; left--) w.literal(value);
    }
    // Symbol 256, whose fixed code is seven zero bits.
    w.code(0, 7); // end of block
    w.flush();
    // The checksum is big-endian, with b in the upper half.
    put_be32(&out, b << 16 | a);
    return out;
}

// Wraps the compressed data in a PNG without looking at it, so callers can pass data that does not
// fit the header. With empty_idat_first, a valid IDAT chunk of no data comes before the real one.
Bytes png_of(int w, int h, int depth, const Bytes &idat_data, bool empty_idat_first) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put_be32(&ihdr, static_cast<uint32_t>(w));
    put_be32(&ihdr, static_cast<uint32_t>(h));
    // After the bit depth: colour type 2 (RGB), then the deflate, standard filter and no-interlace
    // settings, all 0.
    ihdr.insert(ihdr.end(), {static_cast<unsigned char>(depth), 2, 0, 0, 0});
    put_chunk(&png, "IHDR", ihdr);
    if (empty_idat_first) put_chunk(&png, "IDAT", {});
    put_chunk(&png, "IDAT", idat_data);
    put_chunk(&png, "IEND", {});
    return png;
}

Bytes text(const std::string &s) {
    return Bytes(s.begin(), s.end());
}

// Joins n pieces with commas, each with its index between before and after. With 3, {"source": and
// } it gives {"source":0},{"source":1},{"source":2}; with n of 0 it gives an empty string.
std::string list_of(int n, const std::string &before, const std::string &after) {
    std::string s;
    for (int i = 0; i < n; i++) s += (i ? "," : "") + before + std::to_string(i) + after;
    return s;
}

// A member without enclosing braces, as triangle_json is, to be joined into a larger object with
// commas.
const char asset[] = "\"asset\":{\"version\":\"2.0\"}";

// Three positions of a triangle in a BIN chunk, and the accessor, view and buffer that read it.
Bytes triangle_bin() {
    Bytes bin;
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (float f : corners) {
        uint32_t u;
        // Copies the float's bits instead of converting its value, so that put_le32 can write them
        // in glTF's byte order.
        std::memcpy(&u, &f, 4);
        put_le32(&bin, u);
    }
    return bin;
}
// The 36 bytes are three corners of three 4-byte floats (component type 5126), as triangle_bin
// writes them. Buffer, view and accessor each have index 0, which the cases' JSON relies on.
const char triangle_json[] =
    "\"buffers\":[{\"byteLength\":36}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],"
    "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"}]";

// A glTF of n triangles, each of its own material whose base colour texture is its own image,
// with buffers the JSON of the triangle's buffer, view and accessor.
std::string textured_triangles(int n, const std::string &buffers, const std::string &images) {
    // Index i runs through the whole chain: primitive i uses material i, that uses texture i, and
    // that uses image i. The images text must therefore hold at least n entries. All the
    // primitives share position accessor 0 and belong to one mesh under one node.
    return std::string("{") + asset + "," + buffers + ",\"images\":[" + images +
           "],\"textures\":[" + list_of(n, "{\"source\":", "}") + "],\"materials\":[" +
           list_of(n, "{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":", "}}}") +
           "],\"meshes\":[{\"primitives\":[" +
           list_of(n, "{\"attributes\":{\"POSITION\":0},\"material\":", "}") +
           "]}],\"nodes\":[{\"mesh\":0}],\"scenes\":[{\"nodes\":[0]}]}";
}

std::string obj_triangle() {
    return "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
}

// An OBJ whose one material's map is the image named.
MemoryFolder obj_with_texture(const std::string &image_name, const Bytes &image) {
    MemoryFolder folder;
    folder.files["m.obj"] = text("mtllib m.mtl\n" + obj_triangle() + "usemtl a\nf 1 2 3\n");
    folder.files["m.mtl"] = text("newmtl a\nmap_Kd " + image_name + "\n");
    folder.files[image_name] = image;
    return folder;
}

// The reader that model_files hands to the loaders, with the folder as its context. Paths are
// matched exactly, with no tidying of "./", and on failure bytes is left untouched.
bool read_memory(void *context, const std::string &path, size_t limit, Bytes *bytes,
                 std::string *error) {
    MemoryFolder *folder = static_cast<MemoryFolder *>(context);
    // Counted before the lookup, so reads that fail are in the count too.
    folder->reads[path]++;
    const auto found = folder->files.find(path);
    if (found == folder->files.end()) {
        *error = "no such file";
        return false;
    }
    // Checked before the copy, so a file over the limit costs no memory; one of exactly limit
    // bytes is accepted.
    if (found->second.size() > limit) {
        *error = "larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    *bytes = found->second;
    return true;
}

bool ends_with(const std::string &s, const char *tail) {
    const size_t n = std::strlen(tail);
    // The size test comes first, because the subtraction would wrap for a string shorter than the
    // tail.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

// The result holds a bare pointer to this folder, so the folder must outlive it and stay where it
// is; a copy or a moved folder needs a call of its own.
orrelin::ModelFiles MemoryFolder::model_files() {
    return {read_memory, this};
}

Bytes png_of_black(int w, int h, int depth, bool bad_last_filter) {
    // Bytes of pixels in a row: three samples of one or two bytes each, so 4096 pixels at depth 16
    // take 24,576. The filter byte is not included.
    const size_t row = static_cast<size_t>(w) * 3 * static_cast<size_t>(depth / 8);
    // Every row but the last, its filter byte 0 and its black pixels, is one run of zeros; then
    // the last row's filter byte, then its pixels.
    const std::vector<std::pair<unsigned char, size_t>> runs = {
        {0, (row + 1) * static_cast<size_t>(h - 1)},
        {static_cast<unsigned char>(bad_last_filter ? 5 : 0), 1},
        {0, row}};
    // When h is 1 the first run is empty and zlib_of_runs skips it, leaving just the last row.
    return png_of(w, h, depth, zlib_of_runs(runs), false);
}

Bytes glb_of(const std::string &json, const Bytes &bin) {
    Bytes chunks;
    std::string padded = json;
    while (padded.size() % 4) padded += ' ';
    // The length written is that of the padded text. JSON is padded with spaces, which a parser
    // ignores, and the BIN chunk with zeros; GLB chunks must end on a multiple of 4 bytes.
    put_le32(&chunks, static_cast<uint32_t>(padded.size()));
    // The letters JSON as a little-endian number; the other chunk's type is BIN and a zero byte in
    // the same way.
    put_le32(&chunks, 0x4E4F534Au);
    chunks.insert(chunks.end(), padded.begin(), padded.end());
    if (!bin.empty()) {
        Bytes data = bin;
        while (data.size() % 4) data.push_back(0);
        put_le32(&chunks, static_cast<uint32_t>(data.size()));
        put_le32(&chunks, 0x004E4942u);
        chunks.insert(chunks.end(), data.begin(), data.end());
    }
    Bytes glb = {'g', 'l', 'T', 'F'};
    put_le32(&glb, 2);
    // The total counts the 12-byte header itself: magic, version and this length.
    put_le32(&glb, static_cast<uint32_t>(12 + chunks.size()));
    glb.insert(glb.end(), chunks.begin(), chunks.end());
    return glb;
}

namespace {

// Each case's maker, so that one case can be made alone.
using HostileMaker = HostileModel (*)();
// The position in this table is the case's number for hostile_model, so inserting a case renumbers
// those after it. Each lambda captures nothing, which lets it convert to a plain function pointer.
const HostileMaker hostile_makers[] = {
    []() -> HostileModel {
        HostileModel c{"a thousand images of one damaged 16-bit PNG",
                       "m.glb",
                       {},
                       true,
                       "a damaged PNG image",
                       1,
                       2,
                       300};
        // The index goes into the image's name, so there are a thousand separate image entries
        // that all name the same file. The case expects a single warning for them.
        const std::string json = textured_triangles(
            1000, triangle_json, list_of(1000, "{\"uri\":\"t.png\",\"name\":\"", "\"}"));
        c.folder.files["m.glb"] = glb_of(json, triangle_bin());
        // 4096 x 4096 is exactly 16,777,216 texels, the most that the error text of the 8192 x
        // 8192 case allows, so size alone does not rule it out. Its rows unpack to about 100 MB
        // before the bad filter byte.
        c.folder.files["t.png"] = png_of_black(4096, 4096, 16, true);
        return c;
    },
    []() -> HostileModel {
        HostileModel c{"an OBJ naming one damaged PNG 200 ways",
                       "m.obj",
                       {},
                       true,
                       "a damaged PNG image",
                       1,
                       2,
                       300};
        std::string obj = "mtllib m.mtl\n" + obj_triangle(), mtl, spelling = "t.png";
        // The spelling grows by "./" each time: t.png, ./t.png, ././t.png and so on. The folder
        // holds only t.png and read_memory compares paths exactly, so a spelling passed on as it
        // stands would find no file.
        for (int i = 0; i < 200; i++, spelling = "./" + spelling) {
            mtl += "newmtl m" + std::to_string(i) + "\nmap_Kd " + spelling + "\n";
            obj += "usemtl m" + std::to_string(i) + "\nf 1 2 3\n";
        }
        c.folder.files["m.obj"] = text(obj);
        c.folder.files["m.mtl"] = text(mtl);
        c.folder.files["t.png"] = png_of_black(4096, 4096, 16, true);
        return c;
    },
    []() -> HostileModel {
        // Each decode tried counts, failed or not: the 65th image is not decoded at all.
        HostileModel c{"a hundred damaged images, each its own", "m.gltf", {}, true,
                       "more than 64 images to decode",          100,      1,  50};
        // The triangle's buffer as a file beside it, and a buffer with a uri is never the BIN.
        const std::string buffer_file =
            std::string(triangle_json)
                .replace(0, std::strlen("\"buffers\":[{\"byteLength\":36}]"),
                         "\"buffers\":[{\"byteLength\":36,\"uri\":\"t.bin\"}]");
        const std::string with_file =
            textured_triangles(100, buffer_file, list_of(100, "{\"uri\":\"", ".png\"}"));
        c.folder.files["m.gltf"] = text(with_file);
        c.folder.files["t.bin"] = triangle_bin();
        // Heights of 1 to 100 make the files' contents differ as well as their names, so no two
        // could be taken for the same image.
        for (int i = 0; i < 100; i++)
            c.folder.files[std::to_string(i) + ".png"] = png_of_black(256, 1 + i, 8, true);
        return c;
    },
    []() -> HostileModel {
        // 3,145,728 positions that glTF lets a file leave out (all zeros), under a thousand nodes.
        HostileModel c{"a thousand nodes of one mesh of 3,145,728 positions without data",
                       "m.glb",
                       {},
                       false,
                       "more than 3145728 vertices to draw",
                       0,
                       2,
                       250};
        Bytes bin;
        // The indices 0, 1 and 2 as 32-bit integers (component type 5125), the 12 bytes that
        // accessor 1 reads.
        for (uint32_t i = 0; i < 3; i++) put_le32(&bin, i);
        const std::string json =
            std::string("{") + asset +
            ",\"buffers\":[{\"byteLength\":12}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":12}],"
            "\"accessors\":[{\"componentType\":5126,\"count\":3145728,\"type\":\"VEC3\"},"
            "{\"bufferView\":0,\"componentType\":5125,\"count\":3,\"type\":\"SCALAR\"}],"
            "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"indices\":1}]}],"
            "\"nodes\":[" +
            list_of(1000, "{\"mesh\":0,\"name\":\"", "\"}") + "],\"scenes\":[{\"nodes\":[" +
            list_of(1000, "", "") + "]}]}";
        // One node already draws 3,145,728 vertices, the full allowance in the expected error, so
        // a second node is enough to pass it.
        c.folder.files["m.glb"] = glb_of(json, bin);
        return c;
    },
    []() -> HostileModel {
        // Exactly at the vertex bound that the case above exceeds, so this one must load without a
        // warning. With no indices, each three positions form a triangle.
        HostileModel c{
            "3,145,728 positions without data and no indices", "m.glb", {}, true, "", 0, 3, 500};
        const std::string json =
            std::string("{") + asset +
            ",\"accessors\":[{\"componentType\":5126,\"count\":3145728,\"type\":\"VEC3\"}],"
            "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],"
            "\"nodes\":[{\"mesh\":0}]}";
        // Nothing in the JSON refers to a buffer, so the empty bin leaves the BIN chunk out.
        c.folder.files["m.glb"] = glb_of(json, {});
        return c;
    },
    []() -> HostileModel {
        HostileModel c{"ten buffers naming one 100 MiB file", "m.gltf", {}, true, "", 0, 2, 250};
        // Buffer, view, accessor and primitive i form a chain of their own, so all ten buffers are
        // in use. The limit of 250 megabytes leaves no room for ten copies of the file.
        const std::string json =
            std::string("{") + asset + ",\"buffers\":[" +
            list_of(10, "{\"uri\":\"big.bin\",\"byteLength\":104857600,\"name\":\"", "\"}") +
            "],\"bufferViews\":[" + list_of(10, "{\"byteLength\":36,\"buffer\":", "}") +
            "],\"accessors\":[" +
            list_of(10,
                    "{\"componentType\":5126,\"count\":3,\"type\":\"VEC3\",\"bufferView\":", "}") +
            "],\"meshes\":[{\"primitives\":[" +
            list_of(10, "{\"attributes\":{\"POSITION\":", "}}") + "]}],\"nodes\":[{\"mesh\":0}]}";
        c.folder.files["m.gltf"] = text(json);
        // 100 * 2^20 is the 104,857,600 that each buffer gives as its byteLength.
        c.folder.files["big.bin"] = Bytes(size_t{100} << 20, 0);
        return c;
    },
    []() -> HostileModel {
        // 53 bytes whose image data claims 0x7FFFFFF0 bytes.
        Bytes png = png_of(1, 1, 8, {}, false);
        // Keeps the 8-byte signature and the 25-byte IHDR chunk (13 of data, 12 of length, type
        // and CRC) and drops the rest.
        png.resize(33);
        put_be32(&png, 0x7FFFFFF0u);
        png.insert(png.end(), {'I', 'D', 'A', 'T'});
        // The claimed length and the type end at byte 41, so just 12 zero bytes follow where the
        // chunk promises nearly 2 GiB.
        png.resize(53, 0);
        HostileModel c{"a PNG whose image data claims 2 GiB",
                       "m.obj",
                       obj_with_texture("claim.png", png),
                       true,
                       "a damaged PNG image",
                       1,
                       1,
                       50};
        return c;
    },
    []() -> HostileModel {
        // The four zeros are one filter byte and one RGB pixel, so the image data itself is
        // complete; the empty chunk ahead of it is the only oddity.
        const Bytes png = png_of(1, 1, 8, zlib_of_runs({{0, 4}}), true);
        HostileModel c{"a PNG whose first image data chunk is empty",
                       "m.obj",
                       obj_with_texture("empty.png", png),
                       true,
                       "a damaged PNG image",
                       1,
                       1,
                       50};
        return c;
    },
    []() -> HostileModel {
        // The PNG is well formed and has 67,108,864 texels, four times the bound. Its pixels would
        // take about 200 MB, so the 50 megabyte limit holds only if it is refused before it is
        // unpacked.
        HostileModel c{"an image of 8192 x 8192 texels",
                       "m.obj",
                       obj_with_texture("big.png", png_of_black(8192, 8192, 8, false)),
                       true,
                       "an image of 8192x8192 texels, more than 16777216 in all",
                       1,
                       1,
                       50};
        return c;
    },
    []() -> HostileModel {
        HostileModel c{"two nodes in a loop and no scene",
                       "m.glb",
                       {},
                       false,
                       "nodes[0] is reached from no root: the node graph loops",
                       0,
                       1,
                       50};
        // Each node is the other's child, so neither is a root, and there is no scene to name one.
        const std::string json =
            std::string("{") + asset + "," + triangle_json +
            ",\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],"
            "\"nodes\":[{\"mesh\":0,\"children\":[1]},{\"children\":[0]}]}";
        c.folder.files["m.glb"] = glb_of(json, triangle_bin());
        return c;
    },
    []() -> HostileModel {
        HostileModel c{"a face corner of four fields",           "m.obj", {}, false,
                       "line 4: '1/1/1/1' is not a face corner", 0,       1,  50};
        c.folder.files["m.obj"] = text(obj_triangle() + "f 1/1/1/1 2 3\n");
        return c;
    },
    []() -> HostileModel {
        // Each a comb of 1,024 corners, whose ears lie at its far end: clipping one tests every
        // corner for every corner, until the load's corner tests run out and the rest are fans.
        HostileModel c{"eighty concave faces of 1,024 corners",
                       "m.obj",
                       {},
                       true,
                       "past the corner tests of a load's ear clipping",
                       1,
                       1,
                       50};
        std::string obj, face = "f";
        const int teeth = 511;
        // Corners 0 to 1021 zigzag between y 2 and y 1 from left to right. The two vertices added
        // after the loop run back along y 0 and close the outline, which makes 2 * 511 + 2 =
        // 1,024.
        for (int k = 0; k < 2 * teeth; k++) {
            obj.append("v ").append(std::to_string(k));
            obj.append(k % 2 ? " 1 0\n" : " 2 0\n");
        }
        obj.append("v ").append(std::to_string(2 * teeth)).append(" 0 0\nv 0 0 0\n");
        // OBJ counts vertices from 1, so the corners are 1 to 1024. All eighty faces repeat this
        // one line over the same vertices.
        for (int k = 1; k <= 2 * teeth + 2; k++) face.append(" ").append(std::to_string(k));
        face.push_back('\n');
        for (int i = 0; i < 80; i++) obj += face;
        c.folder.files["m.obj"] = text(obj);
        return c;
    },
    []() -> HostileModel {
        HostileModel c{"COLOR_0 of unsigned bytes, not normalized",
                       "m.glb",
                       {},
                       false,
                       "COLOR_0 holds unsigned bytes without \"normalized\": true",
                       0,
                       1,
                       50};
        Bytes bin = triangle_bin();
        // Three RGBA colours of one byte a channel, right after the 36 bytes of positions; hence
        // the second view's byteOffset of 36 and the buffer's 48 bytes.
        for (int i = 0; i < 12; i++) bin.push_back(200);
        const std::string json =
            std::string("{") + asset +
            ",\"buffers\":[{\"byteLength\":48}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":36},"
            "{\"buffer\":0,\"byteOffset\":36,\"byteLength\":12}],"
            "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"}"
            ","
            "{\"bufferView\":1,\"componentType\":5121,\"count\":3,\"type\":\"VEC4\"}],"
            "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"COLOR_0\":1}}]}],"
            "\"nodes\":[{\"mesh\":0}]}";
        c.folder.files["m.glb"] = glb_of(json, bin);
        return c;
    },
    []() -> HostileModel {
        // The joints' matrices are made once for the skin, not once for each node that draws it.
        HostileModel c{
            "a skin of 200,000 joints drawn by a thousand nodes", "m.glb", {}, true, "", 0, 1, 100};
        std::string joints = "0";
        // Every joint is node 0, the empty node at the head of the list; the thousand nodes that
        // draw the mesh are 1 to 1000. Matrices made per node would come to 200 million.
        for (int i = 1; i < 200000; i++) joints += ",0";
        const std::string json =
            std::string("{") + asset +
            ",\"buffers\":[{\"byteLength\":36}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],"
            "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":"
            "\"VEC3\"},{\"componentType\":5121,\"count\":3,\"type\":\"VEC4\"},"
            "{\"componentType\":5126,\"count\":3,\"type\":\"VEC4\"}],"
            "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"JOINTS_0\":1,"
            "\"WEIGHTS_0\":2}}]}],\"skins\":[{\"joints\":[" +
            joints + "]}],\"nodes\":[{}," +
            list_of(1000, "{\"mesh\":0,\"skin\":0,\"name\":\"", "\"}") + "]}";
        c.folder.files["m.glb"] = glb_of(json, triangle_bin());
        return c;
    },
    []() -> HostileModel {
        // Each instance visits every target of its mesh, of weight 0 or not.
        HostileModel c{"a mesh of 100,000 morph targets under a hundred nodes", "m.glb", {}, false,
                       "more than 1048576 morph weights and targets to apply",  0,       1,  100};
        // The targets alone come to 100,000 for each node, so the eleventh node passes 1,048,576,
        // long before all hundred are visited.
        const std::string json =
            std::string("{") + asset + "," + triangle_json +
            ",\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"targets\":[" +
            list_of(100000, "{\"n\":", "}") + "]}]}],\"nodes\":[" +
            list_of(100, "{\"mesh\":0,\"name\":\"", "\"}") + "]}";
        c.folder.files["m.glb"] = glb_of(json, triangle_bin());
        return c;
    },
};

} // namespace

int hostile_model_count() {
    return static_cast<int>(std::size(hostile_makers));
}

// Builds the case afresh on each call, so its read counts start empty. i must lie in 0 to
// hostile_model_count() - 1, as it indexes the table directly.
HostileModel hostile_model(int i) {
    return hostile_makers[i]();
}

// Holds all the cases in memory together, in the order of their numbers; hostile_model keeps the
// cost to one.
std::vector<HostileModel> hostile_models() {
    std::vector<HostileModel> cases;
    for (HostileMaker make : hostile_makers) cases.push_back(make());
    return cases;
}

// The loader reaches the other files through c's folder, so c must stay in place during the call.
// Read counts add up over repeated loads of the same case.
bool hostile_load(HostileModel *c, orrelin::Model *model, std::string *error) {
    const orrelin::ModelFiles files = c->folder.model_files();
    // Taken straight from the map, so the model file itself does not appear in reads. at throws if
    // the folder lacks it.
    const Bytes &bytes = c->folder.files.at(c->model);
    if (ends_with(c->model, ".obj"))
        return orrelin::model_load_obj(model, c->model, bytes.data(), bytes.size(), &files, error);
    if (ends_with(c->model, ".glb"))
        return orrelin::model_load_glb(model, c->model, bytes.data(), bytes.size(), &files, error);
    // Any other ending is taken as glTF JSON text.
    return orrelin::model_load_gltf(model, c->model, bytes.data(), bytes.size(), &files, error);
}

} // namespace support
