// Alpha and emission as the model library draws them: texel alpha kept through decoding and
// mipmaps, the cutoff's byte, where opacity comes from, masked, blended and glowing parts drawn,
// a blend over a transparent background, and a table of malformed alpha and emissive inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/frame_resolve.h"
#include "model/model.h"
#include "model/model_draw.h"
#include "model/model_texture.h"
#include "model/model_view.h"
#include "raster/device.h"
#include "raster/mesh.h"
#include "table_files.h"

using namespace orrelin;

namespace {

// --- PNG files written by hand, stored without compression, in any colour type ---

uint32_t crc32(const std::string &bytes) {
    // The CRC-32 that PNG puts on each chunk, worked bit by bit with the reflected polynomial: the
    // register starts as all ones and is complemented at the end.
    uint32_t c = 0xFFFFFFFFu;
    // Reading the bytes as unsigned matters: a negative char would be sign-extended and flip the
    // upper 24 bits of the register.
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// PNG stores its integers with the most significant byte first, so 13 is written as 00 00 00 0D
// whatever the byte order of the machine.
void put_big(std::string *out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>(v >> shift));
}

// The length counts the data alone, while the CRC covers the type and the data. A decoder that
// checks either one refuses the file if the two are mixed up.
std::string chunk(const std::string &type, const std::string &data) {
    std::string out;
    put_big(&out, static_cast<uint32_t>(data.size()));
    out += type + data;
    put_big(&out, crc32(type + data));
    return out;
}

// A w x h PNG of 8-bit samples: colour type 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA;
// rows the samples of each row (without the filter byte), extra the chunks before the data.
std::string png_file(int w, int h, int type, const std::vector<std::string> &rows,
                     const std::string &extra = "") {
    std::string header;
    put_big(&header, static_cast<uint32_t>(w));
    put_big(&header, static_cast<uint32_t>(h));
    // Bit depth 8, the colour type, then compression, filter and interlace methods all 0, which
    // completes the 13 bytes of IHDR. The braces build the string from a list of characters, so
    // the zeros are kept; a string literal would end at the first of them.
    header += std::string{8, static_cast<char>(type), 0, 0, 0};
    std::string raw;
    // Each row starts with its filter byte; 0 means the samples are stored unfiltered.
    for (const std::string &row : rows) raw += '\0' + row;
    // Adler-32 over the uncompressed rows, filter bytes included: a sums the bytes starting from
    // 1, b sums the successive values of a, both modulo 65521. It closes the zlib stream, with b
    // in the upper half.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored deflate block has a 16-bit length and only one block is written, so the rows with
    // their filter bytes must not exceed 65535 bytes. The images here take a few dozen at most.
    const uint16_t n = static_cast<uint16_t>(raw.size());
    // Two bytes of zlib header, then a byte marking the final block as stored, then the length and
    // its ones' complement, both low byte first. For one RGBA row of two pixels, n is 1 + 8 = 9,
    // so the four length bytes are 09 00 F6 FF.
    std::string z = {0x78,
                     0x01,
                     0x01,
                     static_cast<char>(n & 255),
                     static_cast<char>(n >> 8),
                     static_cast<char>(~n & 255),
                     static_cast<char>((~n >> 8) & 255)};
    z += raw;
    put_big(&z, b << 16 | a);
    // The eight-byte PNG signature comes first. The extra chunks sit between IHDR and IDAT because
    // PLTE and tRNS must come before the image data.
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + extra + chunk("IDAT", z) +
           chunk("IEND", "");
}

// Takes sample values from 0 to 255. Those above 127 may turn negative as char but keep their
// eight bits, and zeros stay in the string.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// A texel is packed as 0xAARRGGBB, so the RGBA samples 10, 20, 30, 40 become 0x280A141E. Formats
// without alpha must come out with FF on top.
TEST(ModelAlpha, TexturesKeepEachTexelsAlphaInTheTopByte) {
    struct Case {
        const char *what;
        std::string file;
        std::vector<uint32_t> texels;
    };
    // The palette's tRNS has two entries for three colours, and the third colour stays opaque. The
    // colour key is given in 16-bit samples, so 0, 4, 0, 5, 0, 6 names the colour 4, 5, 6: that
    // pixel gets alpha 0 but keeps its colour.
    const Case cases[] = {
        {"RGBA",
         png_file(2, 1, 6, {bytes({10, 20, 30, 40, 50, 60, 70, 255})}),
         {0x280A141Eu, 0xFF323C46u}},
        {"grey and alpha",
         png_file(2, 1, 4, {bytes({100, 7, 200, 255})}),
         {0x07646464u, 0xFFC8C8C8u}},
        {"a palette with tRNS",
         png_file(3, 1, 3, {bytes({0, 1, 2})},
                  chunk("PLTE", bytes({1, 2, 3, 4, 5, 6, 7, 8, 9})) +
                      chunk("tRNS", bytes({0, 128}))),
         {0x00010203u, 0x80040506u, 0xFF070809u}},
        {"RGB with a tRNS colour key",
         png_file(2, 1, 2, {bytes({1, 2, 3, 4, 5, 6})}, chunk("tRNS", bytes({0, 4, 0, 5, 0, 6}))),
         {0xFF010203u, 0x00040506u}},
        {"RGB", png_file(2, 1, 2, {bytes({1, 2, 3, 4, 5, 6})}), {0xFF010203u, 0xFF040506u}},
        {"grey", png_file(2, 1, 0, {bytes({9, 250})}), {0xFF090909u, 0xFFFAFAFAu}},
    };
    for (const Case &c : cases) {
        ModelTexture t;
        std::string error;
        ASSERT_TRUE(model_texture_decode(reinterpret_cast<const unsigned char *>(c.file.data()),
                                         c.file.size(), &t, &error))
            << c.what << ": " << error;
        EXPECT_EQ(t.texels, c.texels) << c.what;
    }
}

// The upper row is transparent and the lower one opaque, so the single texel of the next level has
// to mix the two. Picking one texel instead of averaging would give 0 or 255.
TEST(ModelAlpha, MipmapsAndReductionAverageAlphaAsAChannel) {
    const std::string file =
        png_file(2, 2, 6, {bytes({0, 0, 0, 0, 0, 0, 0, 0}), bytes({0, 0, 0, 255, 0, 0, 0, 255})});
    ModelTexture t;
    std::string error;
    ASSERT_TRUE(model_texture_decode(reinterpret_cast<const unsigned char *>(file.data()),
                                     file.size(), &t, &error))
        << error;
    // The chain holds only the levels below the full-size image, which for 2 x 2 is one level of
    // one texel.
    ASSERT_EQ(t.chain.size(), 1u);
    EXPECT_EQ(t.chain[0], 0x80000000u); // (0 + 0 + 255 + 255 + 2) >> 2 = 128
    // Reduced by 3 across: the mean of a row of three alphas, (sum + 1) / 3.
    std::vector<uint32_t> big(3 * static_cast<size_t>(MODEL_MAX_TEXTURE_SIDE), 0xFF000000u);
    // Only the first of the three texels that make up the first reduced texel is transparent: (0 +
    // 255 + 255 + 1) / 3 = 170, or 0xAA in the top byte. The next reduced texel is made of texels
    // 3 to 5 and stays opaque.
    big[0] = 0x00000000u;
    ModelTexture reduced;
    model_texture_reduce(big.data(), 3 * MODEL_MAX_TEXTURE_SIDE, 1, &reduced);
    EXPECT_EQ(reduced.texels[0], static_cast<uint32_t>((2 * 255 + 1) / 3) << 24);
    EXPECT_EQ(reduced.texels[1], 0xFF000000u);
}

// The cutoff becomes the smallest alpha byte that still passes, so that drawing can compare whole
// numbers. 256 stands for a cutoff no byte can reach.
TEST(ModelAlpha, TheCutoffsByteDrawsAlphaAtLeastTheCutoff) {
    struct Case {
        float cutoff;
        int byte;
    };
    // 0.3 * 255 is 76.5, so 77 is the first byte to pass; 0.2 falls on 51 exactly. A tiny positive
    // cutoff must still refuse alpha 0, hence 1 for 1e-9, and anything just above 1 must refuse
    // even alpha 255.
    const Case cases[] = {
        {0.0f, 0},
        {0.5f, 128},
        {0.2f, 51},
        {0.3f, 77},
        {1.0f, 255},
        {1e-9f, 1},
        {0.9999f, 255},
        {1.0001f, 256},
        {1e30f, 256},
        {INFINITY, 256},
        {254.0f / 255.0f, 254},
    };
    for (const Case &c : cases) {
        const int a = model_alpha_cutoff_byte(c.cutoff);
        EXPECT_EQ(a, c.byte) << c.cutoff;
        // The rule itself: a passes, a - 1 does not, as alpha / 255 in single precision.
        if (a <= 255) {
            // There is no alpha byte 256, so the passing side is checked only up to 255.
            EXPECT_GE(static_cast<float>(a) / 255.0f, c.cutoff);
        }
        // For a result of 256 this checks that fully opaque 255 fails too. For 0 there is no lower
        // byte to try.
        if (a >= 1) {
            EXPECT_LT(static_cast<float>(a - 1) / 255.0f, c.cutoff);
        }
    }
}

// A glTF of one triangle with positions, coordinates and a four-component COLOR_0 (alpha 0.5 at
// every corner), drawn with material 0; members with a leading comma, t.png a 1 x 1 texture.
bool load_gltf(Model *m, const std::string &material, const std::string &members,
               std::string *error) {
    // The loader finds its files in this table by path: the uri b.bin inside dir/m.gltf is looked
    // up as dir/b.bin. Any other name is a missing file, which one of the warning cases relies on.
    TableFiles table;
    std::string bin;
    // Three positions of 12 bytes, three coordinates of 8 and three colours of 16 make 36 + 24 +
    // 48 = 108 bytes. The offsets 0, 36 and 60 and the byteLength in the JSON below repeat these
    // sizes and must change with them.
    put_floats(&bin, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    put_floats(&bin, {0, 0, 1, 0, 0, 1});
    put_floats(&bin, {1, 1, 1, 0.5f, 1, 1, 1, 0.5f, 1, 1, 1, 0.5f});
    table.files["dir/b.bin"] = bin;
    table.files["dir/t.png"] = png_file(1, 1, 6, {bytes({255, 255, 255, 200})});
    const std::string json =
        "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"uri\":\"b.bin\",\"byteLength\":108}],"
        "\"bufferViews\":[{\"buffer\":0,\"byteLength\":36},{\"buffer\":0,\"byteOffset\":36,"
        "\"byteLength\":24},{\"buffer\":0,\"byteOffset\":60,\"byteLength\":48}],"
        "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"},"
        "{\"bufferView\":1,\"componentType\":5126,\"count\":3,\"type\":\"VEC2\"},"
        "{\"bufferView\":2,\"componentType\":5126,\"count\":3,\"type\":\"VEC4\"}],"
        "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1,"
        "\"COLOR_0\":2},\"material\":0}]}],\"nodes\":[{\"mesh\":0}],\"materials\":[" +
        material + "]" + members + "}";
    const ModelFiles files = {TableFiles::read, &table};
    return model_load_gltf(m, "dir/m.gltf", reinterpret_cast<const unsigned char *>(json.data()),
                           json.size(), &files, error);
}

// Both textures name the same image. Indices 0 and 1 are therefore valid and 2 is the first one
// out of range, which the table of malformed inputs uses.
const std::string two_textures = ",\"textures\":[{\"source\":0},{\"source\":0}],"
                                 "\"images\":[{\"uri\":\"t.png\"}]";

// The glTF product is compared exactly, which works because the expected value is multiplied in
// single precision as well: 0.6f * 0.5f, not the literal 0.3f.
TEST(ModelAlpha, OpacityIsTheFactorsAlphaTimesTheVertexAlpha) {
    Model m;
    std::string error;
    ASSERT_TRUE(load_gltf(&m,
                          "{\"alphaMode\":\"BLEND\",\"pbrMetallicRoughness\":"
                          "{\"baseColorFactor\":[1,1,1,0.6]}}",
                          "", &error))
        << error;
    for (const Vertex &v : m.vertices) EXPECT_EQ(v.color.a, 0.6f * 0.5f);
    // OBJ: d and Tr are the opacity, blended below 1; the last one read counts.
    TableFiles table;
    // The expected opacities are 0.5 for half, 1 for whole, since Tr counts the other way round
    // from d, and 1 for back, where the d 1 after Tr 0.5 wins. Swapping those two lines would make
    // back a blended material.
    table.files["dir/m.mtl"] = "newmtl half\nKd 1 1 1\nd 0.5\nnewmtl whole\nKd 1 0 0\nTr 0\n"
                               "newmtl back\nKd 0 1 0\nTr 0.5\nd 1\n";
    const ModelFiles files = {TableFiles::read, &table};
    const std::string obj = "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                            "usemtl half\nf 1 2 3\nusemtl whole\nf 1 3 2\nusemtl back\nf 2 3 1\n";
    Model o;
    ASSERT_TRUE(model_load_obj(&o, "dir/m.obj", reinterpret_cast<const unsigned char *>(obj.data()),
                               obj.size(), &files, &error))
        << error;
    // The two opaque materials share a part (their colours are the vertices').
    ASSERT_EQ(o.parts.size(), 2u);
    // Part 0 holds the face of half, and part 1 the faces of whole and back.
    const int modes[2] = {MODEL_ALPHA_BLEND, MODEL_ALPHA_OPAQUE};
    const float alphas[2] = {0.5f, 1};
    for (size_t p = 0; p < 2; p++) {
        const ModelPart &part = o.parts[p];
        EXPECT_EQ(part.material.alpha_mode, modes[p]) << p;
        for (int i = 0; i < part.vertex_count; i++)
            EXPECT_EQ(o.vertices[static_cast<size_t>(part.first_vertex + i)].color.a, alphas[p]);
    }
}

// Base colour and emission use different glTF textures over the same image, and only the second
// texture names a sampler. The emissive sampler must therefore come from its own texture even
// though the decoded image is shared.
TEST(ModelAlpha, TheEmissiveTextureIsKeptWithItsSamplerWhereItCanBePlaced) {
    Model m;
    std::string error;
    ASSERT_TRUE(load_gltf(&m,
                          "{\"emissiveFactor\":[1,0.5,0],\"emissiveTexture\":{\"index\":1},"
                          "\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}",
                          ",\"textures\":[{\"source\":0},{\"source\":0,\"sampler\":0}],"
                          "\"samplers\":[{\"wrapS\":33071}],\"images\":[{\"uri\":\"t.png\"}]",
                          &error))
        << error;
    ASSERT_EQ(m.parts.size(), 1u);
    const ModelMaterial &e = m.parts[0].material;
    EXPECT_EQ(e.emissive_texture, 0); // the one image, decoded once
    // 33071 is glTF's number for clamping to the edge.
    EXPECT_EQ(e.emissive_sampler.wrap_u, WRAP_CLAMP);
    EXPECT_TRUE(model_part_glows(&m.parts[0]));
    EXPECT_TRUE(m.warnings.empty());
    // Without a base colour texture, the emissive texture's coordinates are the vertices'.
    Model alone;
    // The second corner has u = 1 in the buffer, and the transform's offset of 0.5 makes it 1.5.
    // The transform is worked into the vertices' coordinates, which is possible here because no
    // base colour texture needs them otherwise.
    ASSERT_TRUE(load_gltf(&alone,
                          "{\"emissiveFactor\":[1,1,1],\"emissiveTexture\":{\"index\":0,"
                          "\"extensions\":{\"KHR_texture_transform\":{\"offset\":[0.5,0]}}}}",
                          two_textures, &error))
        << error;
    EXPECT_EQ(alone.parts[0].texture, -1);
    EXPECT_EQ(alone.parts[0].material.emissive_texture, 0);
    EXPECT_EQ(alone.vertices[1].uv.u, 1.5f);
    // No emission, no pass: glTF's factor defaults to black, which no texel brightens.
    Model dark;
    ASSERT_TRUE(load_gltf(&dark, "{\"emissiveTexture\":{\"index\":0}}", two_textures, &error));
    EXPECT_FALSE(model_part_glows(&dark.parts[0]));
}

// Each refused case names the JSON path of the member at fault, so that a user can find it in the
// file. The loads go through load_gltf with only the material and the trailing members changed.
TEST(ModelAlpha, MalformedAlphaAndEmissiveInputsSayWhatIsWrong) {
    struct Case {
        std::string material, members;
        const char *says;
    };
    // 1e999 is valid JSON but too large for a floating-point number, so it is refused as not
    // finite. Numbers are quoted in messages with six decimals, which is why -0.0001 is expected
    // as -0.000100.
    const Case cases[] = {
        {"{\"emissiveTexture\":1}", "", "materials[0].emissiveTexture is not an object"},
        {"{\"emissiveTexture\":{}}", two_textures, "materials[0].emissiveTexture.index"},
        {"{\"emissiveTexture\":{\"index\":2}}", two_textures,
         "materials[0].emissiveTexture.index is not a whole number from 0 to 1"},
        {"{\"emissiveTexture\":{\"index\":0}}", "",
         "emissiveTexture.index refers to an empty list"},
        {"{\"emissiveTexture\":{\"index\":0,\"texCoord\":-1}}", two_textures,
         "materials[0].emissiveTexture.texCoord"},
        {"{\"emissiveTexture\":{\"index\":0,\"extensions\":{\"KHR_texture_transform\":"
         "{\"scale\":[1]}}}}",
         two_textures, "emissiveTexture.extensions.KHR_texture_transform.scale"},
        {"{\"emissiveTexture\":{\"index\":0}}", ",\"textures\":[{\"source\":3}],\"images\":[{}]",
         "textures[0].source"},
        {"{\"alphaCutoff\":1e999}", "", "materials[0].alphaCutoff is not a finite number"},
        {"{\"alphaCutoff\":[0.5]}", "", "materials[0].alphaCutoff is not a finite number"},
        {"{\"alphaMode\":\"MASK\",\"alphaCutoff\":-0.0001}", "",
         "materials[0].alphaCutoff is -0.000100: negative"},
        {"{\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,1,1,1.5]}}", "",
         "baseColorFactor[3] is 1.500000: not within 0 .. 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.material + c.members);
        Model m;
        std::string error;
        EXPECT_FALSE(load_gltf(&m, c.material, c.members, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // A message has to stay on one line and start with the file's path. rfind with position 0
        // can match only at the start.
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(error.rfind("dir/m.gltf: ", 0), 0u) << error;
    }
    // Where glTF lets a viewer go on: a warning, the emission drawn without the texture.
    const Case warned[] = {
        {"{\"emissiveFactor\":[1,1,1],\"emissiveTexture\":{\"index\":1,\"texCoord\":1},"
         "\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}",
         two_textures,
         "dir/m.gltf: materials[0].emissiveTexture has coordinates of its own, not the base "
         "colour texture's; drawn without it"},
        {"{\"emissiveFactor\":[1,1,1],\"emissiveTexture\":{\"index\":0}}",
         ",\"textures\":[{}],\"images\":[{\"uri\":\"t.png\"}]",
         "dir/m.gltf: textures[0] has no PNG or JPEG source; drawn without it"},
        {"{\"emissiveFactor\":[1,1,1],\"emissiveTexture\":{\"index\":0}}",
         ",\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"none.png\"}]",
         "dir/m.gltf: images[0]: dir/none.png: no such file; drawn untextured"},
    };
    // Here says is the whole warning, not a part of it, and it must be the only one. The load
    // succeeds and emissive_texture is -1, the value for no texture.
    for (const Case &c : warned) {
        SCOPED_TRACE(c.material + c.members);
        Model m;
        std::string error;
        ASSERT_TRUE(load_gltf(&m, c.material, c.members, &error)) << error;
        ASSERT_EQ(m.warnings.size(), 1u);
        EXPECT_EQ(m.warnings[0], c.says);
        EXPECT_EQ(m.parts[0].material.emissive_texture, -1);
    }
}

// --- Drawing ---

// Quads in the z = 0 plane facing +z, each a part of its own material, unlit, coloured; or all
// in part 0 where one_part says so (the first quad's material).
struct QuadShape {
    // Two opposite corners and a height along z, where a larger z is nearer to the front camera.
    // The opacity is given twice, in the colour for the vertices and in the material, and the
    // caller keeps the two in step.
    float x0, y0, x1, y1, z;
    Color colour;
    ModelMaterial material;
};

// The corners run counterclockwise as seen from +z and are split into the triangles 0 1 2 and 2 3
// 0. Vertices and normals are pushed together, so that both arrays share one index.
Model quads(const std::vector<QuadShape> &shapes, bool one_part = false) {
    Model model;
    for (const QuadShape &q : shapes) {
        const int first = static_cast<int>(model.vertices.size());
        const float corners[4][2] = {{q.x0, q.y0}, {q.x1, q.y0}, {q.x1, q.y1}, {q.x0, q.y1}};
        for (const auto &c : corners) {
            model.vertices.push_back({{c[0], c[1], q.z, 1}, {0, 0}, q.colour, 1});
            model.normals.push_back({0, 0, 1, 0});
        }
        // Indices count from the first vertex of their part. A quad with its own part uses 0 to 3;
        // in a shared part, which starts at vertex 0, the second quad must use 4 to 7.
        const int base = one_part ? first : 0;
        for (int k : {0, 1, 2, 2, 3, 0}) model.indices.push_back(base + k);
        // Each earlier part took six indices, so the third part, for example, starts at index 12.
        // With one_part set, this part is kept only for the first quad.
        ModelPart part = {-1, first, 4, 6 * static_cast<int>(model.parts.size()), 2};
        part.material = q.material;
        // Unlit parts keep the colours given to them, so the tests can work out the expected
        // pixels without any lighting.
        part.material.unlit = true;
        if (!one_part || model.parts.empty())
            model.parts.push_back(part);
        else {
            // The later quad's vertices and indices follow directly on those already there, so
            // widening the two counts is enough to take it in.
            model.parts[0].vertex_count += 4;
            model.parts[0].triangle_count += 2;
        }
    }
    // No loader has measured this model, so its radius is set by hand. The farthest corner used in
    // these tests is (2, 1.5, 0.5), about 2.55 from the origin.
    model.radius = 3;
    return model;
}

// Holds its own pixels and depths, so that it can still be compared after the device that drew it
// has been released.
struct Frame {
    std::vector<uint32_t> pixels;
    std::vector<float> depth;
};

constexpr int W = 60, H = 40;

// The model seen straight from the front, over the view's background, on threads threads.
Frame draw(const Model &model, int threads = 1, int background = MODEL_BACKGROUND_COLOR,
           int mode = MODE_COLOR) {
    // The device draws straight into f.pixels, so the vector must have its full size before
    // device_init and must not be resized until the device is released.
    Frame f;
    f.pixels.assign(W * H, 0);
    Device device;
    device_init(&device, W, H, f.pixels.data());
    device_set_threads(&device, threads);
    device_set_clipping(&device, CLIP_CUT);
    ModelFrame frame;
    model_frame_init(&frame, &model);
    ModelView view;
    view.yaw = view.pitch = 0;
    view.background = background;
    view.background_color = 0x000000;
    EXPECT_EQ(model_render_frame(&device, &frame, mode, &view), MESH_OK);
    // Without a background the pixels hold colour and cover, and frame_resolve works on them in
    // place before they are read. The test of a blend over nothing depends on this step.
    if (background == MODEL_BACKGROUND_NONE) frame_resolve(&device, 1, true, &device);
    // Depth belongs to the device and has to be copied before device_release. The copy reads W * H
    // values from the first row on, so it needs the rows to lie one after another in memory.
    f.depth.assign(device.depth_rows[0], device.depth_rows[0] + W * H);
    device_release(&device);
    return f;
}

// Sets up the material only. The alpha that reaches the pixels is also in the vertex colours, so
// callers pair this with with_alpha at the same value.
ModelMaterial blended(float alpha) {
    ModelMaterial m;
    m.alpha_mode = MODEL_ALPHA_BLEND;
    m.alpha = alpha;
    return m;
}

Color with_alpha(Color c, float a) {
    c.a = a;
    return c;
}

// The panes overlap for x from -1 to 1, which includes the middle pixel. Drawing them in list
// order would give a different colour there for each order, because blending is not commutative.
TEST(ModelFrame, BlendedTrianglesDrawFarToNearWhicheverComesFirst) {
    const QuadShape far = {-2, -1.5f, 1, 1.5f, -0.5f, with_alpha({1, 0, 0}, 0.5f), blended(0.5f)};
    const QuadShape near = {-1, -1.5f, 2, 1.5f, 0.5f, with_alpha({0, 0, 1}, 0.5f), blended(0.5f)};
    // With two parts the order has to be settled between parts, with one part between the
    // triangles inside it. Sorting whole parts alone would pass the first round and fail the
    // second.
    for (bool one_part : {false, true}) {
        SCOPED_TRACE(one_part ? "one part" : "two parts");
        const Frame a = draw(quads({far, near}, one_part));
        const Frame b = draw(quads({near, far}, one_part));
        EXPECT_EQ(a.pixels, b.pixels);
        // Where they overlap the near blue lies over the far red: more blue than red.
        const uint32_t middle = a.pixels[H / 2 * W + W / 2];
        // Over black, red at half cover leaves about 127; blue at half cover then adds about 127
        // of its own and halves the red to about 63.
        EXPECT_GT(middle & 255, (middle >> 16) & 255) << std::hex << middle;
        EXPECT_GT((middle >> 16) & 255, 0u) << std::hex << middle;
        // Blended parts write no depth.
        for (float z : a.depth) EXPECT_EQ(z, 0.0f);
    }
}

// The test models' panes, listed near first and far first, from the front and from behind.
TEST(ModelFrame, TheGlassModelsDrawTheSameBitsInEitherOrder) {
    // Both files are loaded once and then drawn from each side, so a difference between frames can
    // come only from the order of the panes.
    Model files[2];
    for (int k = 0; k < 2; k++) {
        const std::string path = std::string(ORRELIN_SOURCE_DIR "/tests/models/") +
                                 (k ? "glass_far_first.gltf" : "glass_near_first.gltf");
        std::string error;
        ASSERT_TRUE(model_load(&files[k], path.c_str(), &error)) << error;
    }
    // The two angles are 3.1 radians apart, nearly half a turn, so the pane that is near in one
    // view is far in the other. A fixed order that happened to suit one side would fail on the
    // other.
    for (float yaw : {0.5f, 3.6f}) {
        std::vector<uint32_t> frames[2];
        for (int k = 0; k < 2; k++) {
            frames[k].assign(W * H, 0);
            Device device;
            device_init(&device, W, H, frames[k].data());
            device_set_clipping(&device, CLIP_CUT);
            ModelFrame frame;
            model_frame_init(&frame, &files[k]);
            ModelView view;
            view.yaw = yaw;
            EXPECT_EQ(model_render_frame(&device, &frame, MODE_TEXTURE, &view), MESH_OK);
            device_release(&device);
        }
        EXPECT_EQ(frames[0], frames[1]) << "yaw " << yaw;
    }
}

// The pane covers the middle of the frame but not its corners, so one frame shows both the cover
// of a blend and a pixel that nothing touched.
TEST(ModelFrame, ABlendOverNothingLeavesItsCoverInTheAlpha) {
    const Frame f =
        draw(quads({{-2, -1.5f, 2, 1.5f, 0, with_alpha({1, 0.5f, 0}, 0.5f), blended(0.5f)}}), 1,
             MODEL_BACKGROUND_NONE);
    const uint32_t middle = f.pixels[H / 2 * W + W / 2];
    // Alpha trunc(0.5 * 255) = 127; the colour straight again under it, within rounding.
    EXPECT_EQ(middle >> 24, 127u);
    // Dividing by an alpha of 127 stretches one step of the covered colour to 255 / 127, about 2,
    // which is where the tolerance comes from.
    EXPECT_NEAR(static_cast<int>((middle >> 16) & 255), 255, 2);
    EXPECT_NEAR(static_cast<int>((middle >> 8) & 255), 128, 2);
    EXPECT_EQ(f.pixels[0], 0u); // nothing there
}

// By the cutoff's byte, 0.6 needs alpha 153 and refuses 127, while 0.45 needs 115 and lets it
// through. A cutoff of 1.5 refuses even opaque pixels, and a cutoff of 0 draws even alpha 0.
TEST(ModelFrame, MaskedPartsDrawWhereAlphaReachesTheCutoff) {
    struct Case {
        float alpha, cutoff;
        bool drawn;
    };
    // Alpha 0.5 reaches the pixel as trunc(0.5 * 255) = 127, or within a step of it.
    for (const Case &c : {Case{0.5f, 0.6f, false}, Case{0.5f, 0.45f, true}, Case{1, 1, true},
                          Case{1, 1.5f, false}, Case{0, 0, true}}) {
        ModelMaterial mask;
        mask.alpha_mode = MODEL_ALPHA_MASK;
        mask.alpha_cutoff = c.cutoff;
        const Frame f =
            draw(quads({{-2, -1.5f, 2, 1.5f, 0, with_alpha({0, 1, 0}, c.alpha), mask}}));
        const size_t middle = H / 2 * W + W / 2;
        // The background is black, so any colour at all means the quad was drawn. With alpha 0 the
        // green must still show, since a masked part is either drawn in full or not at all.
        EXPECT_EQ(f.pixels[middle] != 0, c.drawn) << c.alpha << " at " << c.cutoff;
        // A pixel that fails the cutoff must leave the depth alone too, or it would hide whatever
        // is drawn behind it later.
        EXPECT_EQ(f.depth[middle] != 0.0f, c.drawn) << c.alpha << " at " << c.cutoff;
    }
}

TEST(ModelFrame, TheEmissionPassAddsToEveryPixelItsPartDrew) {
    Model model = quads({{-2, -1.5f, 2, 1.5f, 0, {0.2f, 0.4f, 0.6f}, {}}});
    // The texture is filled in by hand instead of decoded. The mipmaps are made from the texels,
    // so width, height and texels have to be set before model_texture_mipmap is called.
    model.textures.resize(1);
    ModelTexture &t = model.textures[0];
    t.width = 2;
    t.height = 2;
    t.texels = {0xFF808080u, 0xFF404040u, 0xFF202020u, 0xFFFFFFFFu};
    model_texture_mipmap(&t);
    model.parts[0].texture = 0;
    model.parts[0].material.emissive = {1, 0.5f, 0};
    // Texels a little off the corners, so the frame has several colours.
    const float uv[4][2] = {{0.1f, 0.9f}, {0.9f, 0.9f}, {0.9f, 0.1f}, {0.1f, 0.1f}};
    for (int k = 0; k < 4; k++) model.vertices[static_cast<size_t>(k)].uv = {uv[k][0], uv[k][1]};
    const Frame lit = draw(model, 1, MODEL_BACKGROUND_COLOR, MODE_TEXTURE);
    // The second frame differs from the first only in its emissive factor, so any difference
    // between their pixels is what the emission added.
    model.parts[0].material.emissive = {0, 0, 0};
    const Frame base = draw(model, 1, MODEL_BACKGROUND_COLOR, MODE_TEXTURE);
    int drawn = 0;
    for (size_t i = 0; i < base.pixels.size(); i++) {
        // Depth 0 marks a pixel the quad did not reach, where there is nothing to add to.
        if (base.depth[i] == 0.0f) continue;
        drawn++;
        // Red saturates, green gains 127 or 128 (0.5 of 255 through the device's truncation).
        const uint32_t p = lit.pixels[i], q = base.pixels[i];
        EXPECT_EQ((p >> 16) & 255, 255u) << i;
        const uint32_t g = (q >> 8) & 255, sum = g + 127 < 255 ? g + 127 : 255;
        EXPECT_EQ((p >> 8) & 255, sum) << i;
        // The factor's blue is 0, so the blue channel must come through unchanged.
        EXPECT_EQ(p & 255, q & 255) << i;
    }
    // At least 300 of the 2400 pixels must have been compared, or the loop could pass without
    // checking anything.
    EXPECT_GT(drawn, W * H / 8);
    for (int threads : {2, 5}) EXPECT_EQ(draw(model, threads).pixels, draw(model).pixels);
}

TEST(ModelFrame, DrawingLeavesTheDevicesBlendAndAlphaTestAsFound) {
    // One blended and one opaque part, so that drawing the model needs more than one blend state
    // and has something to put back.
    const Model model = quads({{-2, -1.5f, 2, 1.5f, 0, with_alpha({1, 0, 0}, 0.5f), blended(0.5f)},
                               {-1, -1, 1, 1, 0.2f, {0, 1, 0}, {}}});
    std::vector<uint32_t> pixels(W * H);
    Device device;
    device_init(&device, W, H, pixels.data());
    // Values that neither part asks for, so that a draw which left its own state behind would show
    // in the checks below.
    device_set_blend(&device, BLEND_ADD);
    device_set_alpha_test(&device, 7);
    ModelFrame frame;
    model_frame_init(&frame, &model);
    ModelCamera camera;
    EXPECT_EQ(model_render_camera(&device, &frame, MODE_COLOR, &camera), MESH_OK);
    EXPECT_EQ(device.blend, BLEND_ADD);
    EXPECT_EQ(device.alpha_cutoff, 7);
    EXPECT_EQ(device.mode, MODE_COLOR);
    device_release(&device);
}

} // namespace
