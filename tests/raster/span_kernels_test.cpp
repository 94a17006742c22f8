// The chunk kernels of every set this build and processor can run (portable, and AVX2 where the
// processor has it), pinned to the per-pixel arithmetic of raster/stages/pixel.h itself: the depth test
// pixel_passes, the colour pixel_color and the nearest texel pixel_texel_index, bit for bit, and
// the sampled kernels to texel_sample_at under every sampler, and the alpha kernel to
// pixel_alpha_word and pixel_alpha_write (over and added light over every byte triple), and the
// one-pass alpha kernel of texels alone to the nearest texel through those rules. The
// values reach the awkward corners of single precision: NaN, infinities, signed zeros,
// subnormals, negatives, channels just below and above 255, coordinates at and around the last
// texel, and values far beyond any int32. The sums walk is checked against one add at a time.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "raster/stages/pixel.h"
#include "raster/kernels/span_kernels.h"
#include "raster/device.h"
#include "raster/stages/texel_sample.h"
#include "support/seeded_random.h"
#include "tests/support/float_bits.h"

using namespace orrelin;

namespace {

using support::Rng;
using test_support::bits_of;
using test_support::float_from_bits;

// Every kernel set this build and processor can run, named.
std::vector<std::pair<const char *, const SpanKernels *>> kernel_sets() {
    std::vector<std::pair<const char *, const SpanKernels *>> sets = {
        {"portable", &span_kernels_portable}};
    if (span_kernels_avx2()) sets.push_back({"avx2", span_kernels_avx2()});
    return sets;
}

const float inf = std::numeric_limits<float>::infinity();
const float nan_value = std::numeric_limits<float>::quiet_NaN();

// Start values and steps that round in every way a sum can: signed zeros, subnormals, binade
// crossings, sums that cancel to zero, steps too small to move the sum, infinities and NaN.
const float awkward[] = {
    0.0f,    -0.0f,     1e-45f,      -3e-44f, 1.17549435e-38f, 0.25f,    0.999f,  -1.0f,
    3.0e-8f, 1e7f,      16777216.0f, 0.1f,    -0.3f,           1.0f / 3, 2.0e-4f, inf,
    -inf,    nan_value, 5e-39f,      -1e-39f, 0.0078125f,      4.5f};

float any_float(Rng *r) {
    return float_from_bits(static_cast<uint32_t>(r->next()));
}

TEST(SpanSumsWalk, EachLaneIsTheSerialSum) {
    constexpr int lanes = 32;
    Rng r(1);
    for (const auto &[name, set] : kernel_sets()) {
        SCOPED_TRACE(name);
        for (int round = 0; round < 200; round++) {
            float s[lanes], d[lanes], expect[lanes];
            for (int k = 0; k < lanes; k++) {
                const int pick = (round + k) % 4;
                s[k] = pick == 0 ? awkward[(round * 7 + k) % std::size(awkward)] : r.uniform(-2, 2);
                d[k] = pick == 1 ? awkward[(round * 5 + k * 3) % std::size(awkward)]
                                 : (pick == 2 ? any_float(&r) : r.uniform(-0.01f, 0.01f));
                expect[k] = s[k];
            }
            alignas(32) float out[lanes][span_chunk];
            const int n = 8 * (1 + round % 8);
            set->walk(out, lanes, n, s, d);
            for (int k = 0; k < lanes; k++) {
                for (int i = 0; i < n; i++) {
                    ASSERT_EQ(bits_of(out[k][i]), bits_of(expect[k]))
                        << "lane " << k << " step " << i;
                    expect[k] += d[k];
                }
                ASSERT_EQ(bits_of(s[k]), bits_of(expect[k])) << "lane " << k << " after the walk";
            }
        }
    }
}

// One chunk's memory and inputs: the frame and depth rows, with guard words after each row's
// pixels, and per pixel its rhw z and its premultiplied attributes a, b, c (u, v for a texture;
// r, g, b for a colour). Copies compare word for word.
struct Chunk {
    static constexpr int guard = 16;
    int rows = 0;
    int n[span_rows] = {};
    uint32_t frame[span_rows][span_chunk + guard];
    float depth[span_rows][span_chunk + guard];
    alignas(32) float z[span_rows][span_chunk];
    alignas(32) float a[span_rows][span_chunk], b[span_rows][span_chunk];
    alignas(32) float c[span_rows][span_chunk];

    explicit Chunk(Rng *r) {
        for (int j = 0; j < span_rows; j++) {
            for (int i = 0; i < span_chunk + guard; i++) {
                frame[j][i] = static_cast<uint32_t>(r->next()) & 0xFFFFFF;
                depth[j][i] = i % 5 == 0 ? 0.0f : r->uniform(0, 1);
            }
            for (int i = 0; i < span_chunk; i++) z[j][i] = a[j][i] = b[j][i] = c[j][i] = 1.0f;
        }
    }
    SpanChunk view() {
        SpanChunk s;
        s.rows = rows;
        for (int j = 0; j < rows; j++) {
            s.frame[j] = frame[j];
            s.depth[j] = depth[j];
            s.n[j] = n[j];
        }
        return s;
    }
};

// Chunks of random rows: every row length from 0 to a whole chunk, chunks of fewer rows, mostly
// ordinary values, some awkward or random bit patterns, and z sometimes equal to the depth already
// stored (the test passes on equality).
std::vector<Chunk> random_chunks(Rng *r, int count) {
    std::vector<Chunk> chunks;
    for (int round = 0; round < count; round++) {
        Chunk &k = chunks.emplace_back(r);
        k.rows = 1 + round % span_rows;
        for (int j = 0; j < k.rows; j++) {
            k.n[j] = (round * 7 + j * 13) % (span_chunk + 1);
            for (int i = 0; i < span_chunk; i++) {
                const bool odd = r->next() % 8 == 0;
                const float z = odd ? awkward[r->next() % std::size(awkward)]
                                    : (i % 7 == 0 ? k.depth[j][i] : r->uniform(0, 1));
                k.z[j][i] = z;
                k.a[j][i] = odd ? any_float(r) : r->uniform(-0.2f, 1.2f) * z;
                k.b[j][i] =
                    odd ? awkward[r->next() % std::size(awkward)] : r->uniform(-0.2f, 1.2f) * z;
                k.c[j][i] = r->uniform(-0.1f, 1.1f) * z;
            }
        }
    }
    return chunks;
}

// One pixel of an edge case: its rhw, the depth stored before it, its attributes.
struct Pixel {
    float z, stored, a, b, c;
};

// Pixels packed row after row into as many chunks as they need.
std::vector<Chunk> chunks_of(const std::vector<Pixel> &pixels, Rng *r) {
    std::vector<Chunk> chunks;
    for (size_t k = 0; k < pixels.size(); k++) {
        const size_t slot = k % (span_rows * span_chunk);
        if (slot == 0) chunks.emplace_back(r);
        Chunk &chunk = chunks.back();
        const int j = static_cast<int>(slot / span_chunk), i = static_cast<int>(slot % span_chunk);
        const Pixel &p = pixels[k];
        chunk.rows = j + 1;
        chunk.n[j] = i + 1;
        chunk.z[j][i] = p.z;
        chunk.depth[j][i] = p.stored;
        chunk.a[j][i] = p.a;
        chunk.b[j][i] = p.b;
        chunk.c[j][i] = p.c;
    }
    return chunks;
}

// x and its neighbouring floats on both sides.
void add_with_neighbours(std::vector<float> *out, float x) {
    out->push_back(std::nextafter(x, -inf));
    out->push_back(x);
    out->push_back(std::nextafter(x, inf));
}

// Depths: ordinary, equal to stored ones, signed zeros, negative, subnormal (1 / z overflows),
// huge (1 / z underflows), infinite and NaN.
const float edge_z[] = {1.0f, 0.5f, 3.0f,   1.0f / 255, 0.0f,  -0.0f,    -1.0f,
                        inf,  -inf, 1e-45f, 1e-38f,     1e30f, nan_value};
const float edge_stored[] = {0.0f, -0.0f, 0.5f, 1.0f, -inf, inf, nan_value};

// Premultiplied channels whose value times 255 lands on, below and above the clamp bounds 0 and
// 255, on whole numbers, beyond int32, and on the non-finite values.
std::vector<float> channel_edges() {
    std::vector<float> out = {nan_value, -nan_value, inf, -inf, 0.0f, -0.0f, 1e-45f, -1e-45f};
    const float targets[] = {-1e30f, -3e9f,  -1.0f,         1.0f, 127.5f, 254.0f,
                             255.0f, 256.0f, 2147483648.0f, 3e9f, 1e30f};
    for (float t : targets) add_with_neighbours(&out, t / 255.0f);
    return out;
}

// Texture coordinates that land on, below and above the first index step, the last texel and
// the clamp at its right edge (for a texture of max + 1 texels), beyond int32, and on the
// non-finite values.
std::vector<float> coordinate_edges(float max) {
    std::vector<float> out = {nan_value, -inf,    inf,   -1e30f, 1e30f,  -3e9f, 3e9f,
                              -1.0f,     -1e-45f, -0.0f, 0.0f,   1e-45f, 0.5f,  2.0f};
    add_with_neighbours(&out, 1.0f);
    if (max > 0.0f)
        for (float c : {1.0f, max, max + 0.5f, max + 1.0f})
            add_with_neighbours(&out, (c - 0.5f) / max);
    return out;
}

// Every value in every place: each attribute edge with z = 1 (so inv = 1 exactly), each with
// every edge z, and every edge z against every stored depth.
std::vector<Pixel> edge_pixels(const std::vector<float> &a, const std::vector<float> &b) {
    std::vector<Pixel> out;
    for (size_t i = 0; i < a.size(); i++)
        for (size_t k = 0; k < b.size(); k++)
            out.push_back({1.0f, 0.0f, a[i], b[k], a[(i + k) % a.size()]});
    for (float z : edge_z)
        for (size_t i = 0; i < a.size(); i++)
            out.push_back({z, -inf, a[i], b[i % b.size()], a[(i + 1) % a.size()]});
    for (float z : edge_z)
        for (float stored : edge_stored) out.push_back({z, stored, 0.5f * z, 0.25f, -0.5f});
    return out;
}

// What a colour kernel must leave: for each pixel that passes the depth test its depth and
// pixel_color's colour, every other word as it was.
void expect_color(Chunk *k) {
    for (int j = 0; j < k->rows; j++)
        for (int i = 0; i < k->n[j]; i++) {
            const float z = k->z[j][i];
            if (!pixel_passes(z, k->depth[j][i])) continue;
            k->depth[j][i] = z;
            k->frame[j][i] = pixel_color(k->a[j][i], k->b[j][i], k->c[j][i], 1.0f / z);
        }
}

// Likewise for a texture kernel: the texel that pixel_texel_index picks from coordinate *
// (size - 1) + 0.5 on each axis, the coordinate being the attribute times 1 / z.
void expect_texture(Chunk *k, const TexelSource &t) {
    for (int j = 0; j < k->rows; j++)
        for (int i = 0; i < k->n[j]; i++) {
            const float z = k->z[j][i];
            if (!pixel_passes(z, k->depth[j][i])) continue;
            const float inv = 1.0f / z;
            const int32_t x = pixel_texel_index((k->a[j][i] * inv) * t.max_u + 0.5f, t.max_u);
            const int32_t y = pixel_texel_index((k->b[j][i] * inv) * t.max_v + 0.5f, t.max_v);
            k->depth[j][i] = z;
            k->frame[j][i] = t.rows[y][x];
        }
}

// Every frame and depth word of got equals want's, guards included; the first difference is
// described with the pixel's inputs.
::testing::AssertionResult same_words(const Chunk &got, const Chunk &want, const Chunk &input) {
    for (int j = 0; j < span_rows; j++)
        for (int i = 0; i < span_chunk + Chunk::guard; i++) {
            const bool frame_ok = got.frame[j][i] == want.frame[j][i];
            const bool depth_ok = bits_of(got.depth[j][i]) == bits_of(want.depth[j][i]);
            if (frame_ok && depth_ok) continue;
            auto failure = ::testing::AssertionFailure()
                           << "row " << j << " pixel " << i << " (row length " << input.n[j]
                           << "): frame " << std::hex << got.frame[j][i] << " want "
                           << want.frame[j][i] << ", depth bits " << bits_of(got.depth[j][i])
                           << " want " << bits_of(want.depth[j][i]) << std::dec;
            if (i < span_chunk)
                failure << "; z " << input.z[j][i] << " stored " << input.depth[j][i]
                        << " attributes " << input.a[j][i] << ", " << input.b[j][i] << ", "
                        << input.c[j][i];
            return failure;
        }
    return ::testing::AssertionSuccess();
}

TEST(SpanKernels, ColorIsPixelColorWhereThePixelPasses) {
    Rng r(2);
    std::vector<Chunk> chunks = random_chunks(&r, 100);
    const std::vector<float> channels = channel_edges();
    for (Chunk &k : chunks_of(edge_pixels(channels, channels), &r)) chunks.push_back(k);
    for (const auto &[name, set] : kernel_sets()) {
        SCOPED_TRACE(name);
        for (size_t n = 0; n < chunks.size(); n++) {
            Chunk want = chunks[n], got = chunks[n];
            expect_color(&want);
            const SpanChunk view = got.view();
            set->color(&view, got.z, got.a, got.b, got.c);
            ASSERT_TRUE(same_words(got, want, chunks[n])) << "chunk " << n;
        }
    }
}

// A texture of w x h texels, row y at texels + y * pitch (a negative pitch runs bottom-up), as
// the kernels see it flat and through its row table.
struct Texture {
    const char *what;
    int w, h, pitch;
    std::vector<uint32_t> texels;
    std::vector<uint32_t *> rows;
    TexelSource flat, table;

    Texture(const char *what_, int w_, int h_, int pitch_, Rng *r)
        : what(what_), w(w_), h(h_), pitch(pitch_),
          texels(static_cast<size_t>(std::abs(pitch_)) * h_) {
        for (auto &t : texels) t = static_cast<uint32_t>(r->next()) & 0xFFFFFF;
        uint32_t *first = pitch < 0 ? texels.data() + (h - 1) * -pitch : texels.data();
        for (int y = 0; y < h; y++) rows.push_back(first + y * pitch);
        const float max_u = w - 1.0f, max_v = h - 1.0f;
        table = {nullptr, 0, rows.data(), max_u, max_v};
        flat = table;
        flat.base = first;
        flat.pitch = pitch;
    }
};

TEST(SpanKernels, TextureIsTheNearestTexelWhereThePixelPasses) {
    Rng r(3);
    const std::vector<Chunk> random = random_chunks(&r, 60);
    const Texture textures[] = {
        {"dense", 37, 23, 37, &r},           {"padded", 37, 23, 42, &r},
        {"bottom-up", 37, 23, -42, &r},      {"one texel", 1, 1, 1, &r},
        {"1024 columns", 1024, 3, 1024, &r},
    };
    for (const Texture &tex : textures) {
        std::vector<Chunk> chunks = random;
        const std::vector<Pixel> edges =
            edge_pixels(coordinate_edges(tex.w - 1.0f), coordinate_edges(tex.h - 1.0f));
        for (Chunk &k : chunks_of(edges, &r)) chunks.push_back(k);
        for (const auto &[name, set] : kernel_sets())
            for (const TexelSource *source : {&tex.flat, &tex.table}) {
                SCOPED_TRACE(::testing::Message() << name << ", " << tex.what << " texture "
                                                  << (source->base ? "flat" : "by rows"));
                for (size_t n = 0; n < chunks.size(); n++) {
                    Chunk want = chunks[n], got = chunks[n];
                    expect_texture(&want, tex.table);
                    const SpanChunk view = got.view();
                    set->texture(source, &view, got.z, got.a, got.b);
                    ASSERT_TRUE(same_words(got, want, chunks[n])) << "chunk " << n;
                }
            }
    }
}

// The one-pass alpha kernel of texels alone: the texture kernel's texel for each pixel that passes
// the depth test, then pixel_alpha_word and pixel_alpha_write, under every blend, a cutoff of
// none, half and a random one, carried or not, over the texture kernel's chunks and textures with
// random alpha bytes.
void expect_alpha_texture(Chunk *k, const TexelSource &t, const SpanAlpha &alpha) {
    for (int j = 0; j < k->rows; j++)
        for (int i = 0; i < k->n[j]; i++) {
            const float z = k->z[j][i];
            if (!pixel_passes(z, k->depth[j][i])) continue;
            const float inv = 1.0f / z;
            const int32_t x = pixel_texel_index((k->a[j][i] * inv) * t.max_u + 0.5f, t.max_u);
            const int32_t y = pixel_texel_index((k->b[j][i] * inv) * t.max_v + 0.5f, t.max_v);
            const uint32_t word = pixel_alpha_word(ALPHA_SHADE_TEXEL, alpha.carried, t.rows[y][x],
                                                   0.0f, 0.0f, 0.0f, 0.0f, inv);
            pixel_alpha_write(alpha.blend, alpha.cutoff, word, z, &k->frame[j][i], &k->depth[j][i]);
        }
}

TEST(SpanKernels, AlphaTextureIsTheNearestTexelThroughTheAlphaRules) {
    Rng r(11);
    const std::vector<Chunk> random = random_chunks(&r, 30);
    Texture textures[] = {
        {"dense", 37, 23, 37, &r},
        {"bottom-up", 37, 23, -42, &r},
        {"one texel", 1, 1, 1, &r},
    };
    for (Texture &tex : textures) {
        for (uint32_t &t : tex.texels) t |= static_cast<uint32_t>(r.next()) << 24;
        std::vector<Chunk> chunks = random;
        const std::vector<Pixel> edges =
            edge_pixels(coordinate_edges(tex.w - 1.0f), coordinate_edges(tex.h - 1.0f));
        for (Chunk &k : chunks_of(edges, &r)) chunks.push_back(k);
        for (const auto &[name, set] : kernel_sets())
            for (const TexelSource *source : {&tex.flat, &tex.table})
                for (int blend : {BLEND_REPLACE, BLEND_OVER, BLEND_ADD}) {
                    SCOPED_TRACE(::testing::Message()
                                 << name << ", " << tex.what << " texture "
                                 << (source->base ? "flat" : "by rows") << ", blend " << blend);
                    for (size_t n = 0; n < chunks.size(); n++) {
                        const uint32_t cutoffs[] = {0u, 128u,
                                                    static_cast<uint32_t>(r.next() % 256)};
                        const SpanAlpha alpha = {blend, cutoffs[n % 3], n % 2 == 0,
                                                 ALPHA_SHADE_TEXEL};
                        Chunk want = chunks[n], got = chunks[n];
                        expect_alpha_texture(&want, tex.table, alpha);
                        const SpanChunk view = got.view();
                        set->alpha_texture(&alpha, source, &view, got.z, got.a, got.b);
                        ASSERT_TRUE(same_words(got, want, chunks[n]))
                            << "chunk " << n << ", cutoff " << alpha.cutoff << ", carried "
                            << alpha.carried;
                    }
                }
    }
}

// Every sampler the sampled kernels take: each wrap, both magnification filters, the six
// minification filters, modulated or not.
struct SamplerCase {
    int wrap_u, wrap_v, magnify, minify;
    bool modulate;
    bool linear; // modulated in linear light (MODE_LINEAR)
};

std::vector<SamplerCase> sampler_cases() {
    std::vector<SamplerCase> out;
    for (int wrap = WRAP_CLAMP; wrap <= WRAP_MIRROR; wrap++)
        for (int magnify : {FILTER_NEAREST, FILTER_BILINEAR})
            for (int minify = FILTER_NEAREST; minify <= FILTER_BILINEAR_MIPMAP_LINEAR; minify++)
                out.push_back({wrap, (wrap + minify) % 3, magnify, minify, (minify + wrap) % 2 == 1,
                               (minify + wrap) % 4 == 1});
    return out;
}

// A step across or a rate down whose footprint, for coordinates near 0..1, lands anywhere from
// far below one texel to past the last level, and now and then an awkward value.
float footprint_rate(Rng *r) {
    if (r->next() % 16 == 0) return awkward[r->next() % std::size(awkward)];
    return r->uniform(-1, 1) * std::pow(10.0f, r->uniform(-4, 0));
}

// What a sampled kernel must leave: for each pixel that passes the depth test its depth and
// texel_shade's colour (r, g, b all the third attribute), every other word as it was.
void expect_sampled(Chunk *k, const SpanChunk &view, const SpanSampler &s) {
    for (int j = 0; j < k->rows; j++)
        for (int i = 0; i < k->n[j]; i++) {
            const float z = k->z[j][i];
            if (!pixel_passes(z, k->depth[j][i])) continue;
            const float c = k->c[j][i];
            k->depth[j][i] = z;
            k->frame[j][i] = texel_shade(s.device, k->a[j][i], k->b[j][i], 1.0f / z,
                                         &view.across[j], &s.down, c, c, c);
        }
}

TEST(SpanKernels, SampledIsTexelSampleAtWhereThePixelPasses) {
    Rng r(4);
    std::vector<Chunk> chunks = random_chunks(&r, 40);
    const std::vector<Pixel> edges = edge_pixels(coordinate_edges(36.0f), coordinate_edges(22.0f));
    for (Chunk &k : chunks_of(edges, &r)) chunks.push_back(k);
    const struct {
        const char *what;
        int w, h;
    } sizes[] = {{"37 x 23", 37, 23}, {"256 x 64", 256, 64}, {"one texel", 1, 1}};
    for (const auto &size : sizes) {
        std::vector<uint32_t> texels(static_cast<size_t>(size.w) * size.h);
        for (auto &t : texels) t = static_cast<uint32_t>(r.next());
        for (const SamplerCase &c : sampler_cases())
            for (bool flat : {true, false}) {
                Device d;
                device_init(&d, 4, 4, nullptr);
                ASSERT_TRUE(device_set_filter(&d, c.magnify, c.minify));
                ASSERT_TRUE(device_set_wrap(&d, c.wrap_u, c.wrap_v));
                ASSERT_TRUE(device_set_texture(&d, texels.data(), 4 * size.w, size.w, size.h));
                if (!flat) d.tex_base = nullptr;
                d.mode = MODE_TEXTURE | (c.modulate ? MODE_MODULATE : 0) | (c.linear ? MODE_LINEAR : 0);
                for (const auto &[name, set] : kernel_sets()) {
                    SCOPED_TRACE(::testing::Message()
                                 << name << ", " << size.what << ", wraps " << c.wrap_u << "/"
                                 << c.wrap_v << ", filters " << c.magnify << "/" << c.minify
                                 << (c.modulate ? ", modulated" : "") << (c.linear ? " in linear light" : "")
                                 << (flat ? "" : ", by rows"));
                    for (size_t n = 0; n < chunks.size(); n++) {
                        Chunk want = chunks[n], got = chunks[n];
                        SpanChunk view = got.view();
                        for (int j = 0; j < view.rows; j++)
                            view.across[j] = {footprint_rate(&r), footprint_rate(&r),
                                              footprint_rate(&r) * 0.01f};
                        const SpanSampler s = {&d, d.tex_base != nullptr, c.modulate, c.linear,
                                               {footprint_rate(&r), footprint_rate(&r),
                                                footprint_rate(&r) * 0.01f}};
                        expect_sampled(&want, view, s);
                        set->sampled(&s, &view, got.z, got.a, got.b, got.c, got.c, got.c);
                        ASSERT_TRUE(same_words(got, want, chunks[n])) << "chunk " << n;
                    }
                }
                device_release(&d);
            }
    }
}

// The queued pixels of short spans: every lane its own step across, rates down and frame word,
// from one pixel to eight, the same texel_shade colours written in lane order (two lanes on one
// word leave the later one's).
TEST(SpanKernels, QueuedPixelsAreTexelSampleAtInLaneOrder) {
    Rng r(5);
    std::vector<uint32_t> texels(static_cast<size_t>(61) * 45);
    for (auto &t : texels) t = static_cast<uint32_t>(r.next());
    for (const SamplerCase &c : sampler_cases()) {
        Device d;
        device_init(&d, 4, 4, nullptr);
        ASSERT_TRUE(device_set_filter(&d, c.magnify, c.minify));
        ASSERT_TRUE(device_set_wrap(&d, c.wrap_u, c.wrap_v));
        ASSERT_TRUE(device_set_texture(&d, texels.data(), 4 * 61, 61, 45));
        d.mode = MODE_TEXTURE | (c.modulate ? MODE_MODULATE : 0) | (c.linear ? MODE_LINEAR : 0);
        const SpanSampler s = {&d, true, c.modulate, c.linear, {nan_value, nan_value, nan_value}};
        for (const auto &[name, set] : kernel_sets()) {
            SCOPED_TRACE(::testing::Message() << name << ", wraps " << c.wrap_u << "/" << c.wrap_v
                                              << ", filters " << c.magnify << "/" << c.minify
                                              << (c.modulate ? ", modulated" : "") << (c.linear ? " in linear light" : ""));
            for (int round = 0; round < 300; round++) {
                uint32_t got[6], want[6];
                for (int w = 0; w < 6; w++) got[w] = want[w] = static_cast<uint32_t>(r.next());
                SampledPixels p;
                p.count = 1 + round % 8;
                for (int k = 0; k < 8; k++) {
                    const bool odd = r.next() % 16 == 0;
                    const int lane = k < p.count ? k : 0;
                    const float z = odd ? awkward[r.next() % std::size(awkward)] : r.uniform(0.1f, 1);
                    p.z[k] = k < p.count ? z : p.z[lane];
                    p.u[k] = k < p.count ? r.uniform(-2, 3) * z : p.u[lane];
                    p.v[k] = k < p.count ? (odd ? any_float(&r) : r.uniform(-2, 3) * z) : p.v[lane];
                    p.r[k] = p.g[k] = p.b[k] = k < p.count ? r.uniform(-0.1f, 1.1f) * z : p.r[lane];
                    p.across_u[k] = k < p.count ? footprint_rate(&r) : p.across_u[lane];
                    p.across_v[k] = k < p.count ? footprint_rate(&r) : p.across_v[lane];
                    p.across_rhw[k] = k < p.count ? footprint_rate(&r) * 0.01f : p.across_rhw[lane];
                    p.down_u[k] = k < p.count ? footprint_rate(&r) : p.down_u[lane];
                    p.down_v[k] = k < p.count ? footprint_rate(&r) : p.down_v[lane];
                    p.down_rhw[k] = k < p.count ? footprint_rate(&r) * 0.01f : p.down_rhw[lane];
                    const int word = static_cast<int>(r.next() % 6);
                    p.frame[k] = got + word;
                    if (k >= p.count) continue;
                    const TexelRates across = {p.across_u[k], p.across_v[k], p.across_rhw[k]};
                    const TexelRates down = {p.down_u[k], p.down_v[k], p.down_rhw[k]};
                    want[word] = texel_shade(&d, p.u[k], p.v[k], 1.0f / p.z[k], &across, &down,
                                             p.r[k], p.g[k], p.b[k]);
                }
                set->pixels(&s, &p);
                for (int w = 0; w < 6; w++)
                    ASSERT_EQ(got[w], want[w]) << "round " << round << ", word " << w;
            }
        }
        device_release(&d);
    }
}

// Binding a texture records whether its rows form one flat array; device_set_texture reads no
// texel, so synthetic addresses show each case.
TEST(TextureLayout, FlatOnlyWhereEveryRowIsAWholeNumberOfTexelsApart) {
    struct Case {
        const char *what;
        intptr_t first, pitch; // bytes
        int width, height;
        int32_t texels; // expected texels per row, or 0 for the row table
    };
    // Far from any real memory; a 32-bit address space has less room (and no case whose index
    // passes int32, which is left out there below).
    const intptr_t at = intptr_t{1} << (sizeof(intptr_t) >= 8 ? 40 : 28);
    const Case cases[] = {
        {"dense", at, 1024, 256, 256, 256},
        {"padded", at, 1040, 256, 256, 260},
        {"bottom-up", at, -1024, 256, 256, -256},
        {"one row", at, 12345, 7, 1, 0},
        {"pitch not whole texels", at, 1026, 256, 256, 0},
        {"rows not aligned to a texel", at + 2, 1024, 256, 256, 0},
        {"index beyond int32", at, intptr_t{1} << 24, 1024, 1024, 0},
    };
    Device d;
    device_init(&d, 4, 4, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (sizeof(intptr_t) < 8 && int64_t{c.height} * c.pitch > INT32_MAX) continue;
        device_set_texture(&d, reinterpret_cast<const void *>(c.first), static_cast<int>(c.pitch),
                           c.width, c.height);
        if (c.texels != 0 || c.height == 1) {
            EXPECT_EQ(d.tex_base, reinterpret_cast<const uint32_t *>(c.first));
            EXPECT_EQ(d.tex_pitch, c.texels);
        } else {
            EXPECT_EQ(d.tex_base, nullptr);
        }
    }
    device_release(&d);
}

} // namespace

// The alpha kernel of every set against pixel_alpha_word and pixel_alpha_write pixel by pixel:
// over and added light for every texel alpha, texel byte and frame byte, then random colours,
// texels, depths and cutoffs under every shade and blend, carried or not.
struct AlphaChunk {
    alignas(32) float z[span_rows][span_chunk];
    alignas(32) float r[span_rows][span_chunk], g[span_rows][span_chunk];
    alignas(32) float b[span_rows][span_chunk], a[span_rows][span_chunk];
    alignas(32) uint32_t texels[span_rows][span_chunk];
    uint32_t frame[span_rows][span_chunk];
    float depth[span_rows][span_chunk];
    int n[span_rows];

    SpanChunk view() {
        SpanChunk c{};
        c.rows = span_rows;
        for (int j = 0; j < span_rows; j++) {
            c.frame[j] = frame[j];
            c.depth[j] = depth[j];
            c.n[j] = n[j];
        }
        return c;
    }
};

void run_alpha(const SpanKernels *set, const SpanAlpha *alpha, AlphaChunk *k) {
    const SpanChunk view = k->view();
    const bool colored = alpha->shade != ALPHA_SHADE_TEXEL;
    set->alpha(alpha, &view, k->z, alpha->shade == ALPHA_SHADE_COLOR ? nullptr : k->texels,
               colored ? k->r : nullptr, colored ? k->g : nullptr, colored ? k->b : nullptr,
               colored && alpha->carried ? k->a : nullptr);
}

void expect_alpha(const SpanAlpha *alpha, AlphaChunk *k) {
    for (int j = 0; j < span_rows; j++)
        for (int i = 0; i < k->n[j]; i++) {
            const float z = k->z[j][i];
            if (!pixel_passes(z, k->depth[j][i])) continue;
            const uint32_t word =
                pixel_alpha_word(alpha->shade, alpha->carried, k->texels[j][i], k->r[j][i],
                                 k->g[j][i], k->b[j][i], k->a[j][i], 1.0f / z);
            pixel_alpha_write(alpha->blend, alpha->cutoff, word, z, &k->frame[j][i],
                              &k->depth[j][i]);
        }
}

::testing::AssertionResult same_alpha(const AlphaChunk &got, const AlphaChunk &want) {
    for (int j = 0; j < span_rows; j++)
        for (int i = 0; i < span_chunk; i++)
            if (got.frame[j][i] != want.frame[j][i] ||
                bits_of(got.depth[j][i]) != bits_of(want.depth[j][i]))
                return ::testing::AssertionFailure()
                       << "row " << j << " pixel " << i << ": frame " << std::hex
                       << got.frame[j][i] << " want " << want.frame[j][i] << ", texel "
                       << got.texels[j][i];
    return ::testing::AssertionSuccess();
}

TEST(SpanKernels, AlphaBlendsEveryByteTripleAsTheRules) {
    constexpr int per_chunk = span_rows * span_chunk;
    for (const auto &[name, set] : kernel_sets()) {
        SCOPED_TRACE(name);
        for (int blend : {BLEND_OVER, BLEND_ADD}) {
            const SpanAlpha alpha = {blend, 0, true, ALPHA_SHADE_TEXEL};
            AlphaChunk k{};
            for (int j = 0; j < span_rows; j++) k.n[j] = span_chunk;
            for (uint32_t first = 0; first < (1u << 24); first += per_chunk) {
                for (int p = 0; p < per_chunk; p++) {
                    const uint32_t t = first + static_cast<uint32_t>(p); // a, s, d
                    const uint32_t a = t >> 16, s = (t >> 8) & 255u, d = t & 255u;
                    const int j = p / span_chunk, i = p % span_chunk;
                    k.z[j][i] = 1.0f;
                    k.depth[j][i] = 0.5f;
                    k.texels[j][i] = a << 24 | s << 16 | (255u - s) << 8 | (s ^ 0x5Au);
                    k.frame[j][i] = d << 24 | (d ^ 0xA5u) << 16 | d << 8 | (255u - d);
                }
                AlphaChunk want = k;
                expect_alpha(&alpha, &want);
                run_alpha(set, &alpha, &k);
                ASSERT_TRUE(same_alpha(k, want)) << "blend " << blend << ", from " << first;
            }
        }
    }
}

TEST(SpanKernels, AlphaIsTheWordAndTheWriteWhereThePixelPasses) {
    Rng r(7);
    const float channel[] = {0.0f, -0.0f, 0.25f, 0.5f, 0.999f, 1.0f, 1.5f, -0.2f, inf, nan_value};
    for (const auto &[name, set] : kernel_sets()) {
        SCOPED_TRACE(name);
        for (int round = 0; round < 300; round++)
            for (int shade : {ALPHA_SHADE_COLOR, ALPHA_SHADE_TEXEL, ALPHA_SHADE_MODULATED})
                for (int blend : {BLEND_REPLACE, BLEND_OVER, BLEND_ADD}) {
                    const SpanAlpha alpha = {blend, static_cast<uint32_t>(r.next() % 257) % 256,
                                             round % 2 == 0, shade};
                    AlphaChunk k{};
                    for (int j = 0; j < span_rows; j++) {
                        k.n[j] = static_cast<int>(r.next() % (span_chunk + 1));
                        for (int i = 0; i < span_chunk; i++) {
                            k.z[j][i] = r.uniform(0.05f, 2.0f);
                            k.depth[j][i] = r.next() % 3 == 0 ? 4.0f : 0.0f;
                            float *c[4] = {&k.r[j][i], &k.g[j][i], &k.b[j][i], &k.a[j][i]};
                            for (float *v : c)
                                *v = r.next() % 4 == 0 ? channel[r.next() % 10]
                                                       : r.uniform(0.0f, 1.0f) * k.z[j][i];
                            k.texels[j][i] = static_cast<uint32_t>(r.next());
                            k.frame[j][i] = static_cast<uint32_t>(r.next());
                        }
                    }
                    AlphaChunk want = k;
                    expect_alpha(&alpha, &want);
                    run_alpha(set, &alpha, &k);
                    ASSERT_TRUE(same_alpha(k, want))
                        << "shade " << shade << ", blend " << blend << ", cutoff "
                        << alpha.cutoff << ", carried " << alpha.carried;
                }
    }
}
