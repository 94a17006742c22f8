// Textures from image files: decoded by the project's one image decoder, reduced to what the
// device binds, and given their mipmap chain.
#include "model/model_texture.h"

#include <utility>
#include <vector>

#include "model/model_image.h"
#include "raster/mipmap.h"

namespace orrelin {

// The limits are applied after the header's size is stored, so a refusal by either of them leaves
// that size in *width and *height.
bool model_texture_size(const unsigned char *bytes, size_t size, int *width, int *height,
                        std::string *error) {
    if (!model_image_size(bytes, size, width, height, error)) return false;
    const std::string texels = std::to_string(*width) + "x" + std::to_string(*height) + " texels";
    if (*width < 1 || *height < 1 || *width > MODEL_MAX_IMAGE_SIDE ||
        *height > MODEL_MAX_IMAGE_SIDE) {
        *error = "an image of " + texels + ", more than " + std::to_string(MODEL_MAX_IMAGE_SIDE) +
                 " on a side";
        return false;
    }
    // Widened to 64 bits before multiplying: two sides of 65536 would overflow a 32-bit int.
    if (static_cast<long long>(*width) * *height > MODEL_MAX_IMAGE_TEXELS) {
        *error = "an image of " + texels + ", more than " + std::to_string(MODEL_MAX_IMAGE_TEXELS) +
                 " in all";
        return false;
    }
    return true;
}

bool model_texture_decode(const unsigned char *bytes, size_t size, ModelTexture *out,
                          std::string *error) {
    int w = 0, h = 0;
    // The limits are checked from the header, before any pixels are decoded. Each failure returns
    // before *out is touched.
    if (!model_texture_size(bytes, size, &w, &h, error)) return false;
    std::vector<unsigned char> rgba;
    if (!model_image_decode_rgba(bytes, size, &rgba, &w, &h, error)) return false;
    std::vector<uint32_t> texels(static_cast<size_t>(w) * static_cast<size_t>(h));
    // Repacks bytes in R, G, B, A order into 0xAARRGGBB words: 10 20 30 FF (hexadecimal) becomes
    // 0xFF102030. Widening to uint32_t first keeps a byte of 128 or more, shifted by 24, out of an
    // int's sign bit.
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = uint32_t{rgba[4 * i + 3]} << 24 | uint32_t{rgba[4 * i]} << 16 |
                    uint32_t{rgba[4 * i + 1]} << 8 | rgba[4 * i + 2];
    int kept_w = 0, kept_h = 0;
    model_texture_reduced_size(w, h, &kept_w, &kept_h);
    if (kept_w == w && kept_h == h) {
        // A texture that fits is kept as decoded, without a second copy.
        out->width = w;
        out->height = h;
        out->texels = std::move(texels);
    } else {
        model_texture_reduce(texels.data(), w, h, out);
    }
    // Comes after both branches, since it builds the chain from the size and texels just stored in
    // *out.
    model_texture_mipmap(out);
    return true;
}

namespace {

// The whole factor model_texture_reduce shrinks a w x h image by (1: none).
int reduce_factor(int w, int h) {
    const int side = w > h ? w : h;
    // Division rounded up: a side of MODEL_MAX_TEXTURE_SIDE gives 1, one texel more gives 2. A
    // side of 0 gives 0, which the callers' k <= 1 test keeps from becoming a divisor.
    return (side + MODEL_MAX_TEXTURE_SIDE - 1) / MODEL_MAX_TEXTURE_SIDE;
}

} // namespace

// Must round as model_texture_reduce does, because model_texture_decode compares this size with
// the decoded one to choose between keeping and reducing. With k = 3, 10 texels become (10 + 2) /
// 3 = 4.
void model_texture_reduced_size(int w, int h, int *out_w, int *out_h) {
    const int k = reduce_factor(w, h);
    *out_w = k <= 1 ? w : (w + k - 1) / k;
    *out_h = k <= 1 ? h : (h + k - 1) / k;
}

void model_texture_mipmap(ModelTexture *texture) {
    const int count = mipmap_level_count(texture->width, texture->height);
    // Sized once for all levels, so the pointers into it stay valid through the loop.
    texture->chain.assign(mipmap_chain_texels(texture->width, texture->height), 0);
    const uint32_t *above = texture->texels.data();
    int w = texture->width, h = texture->height;
    size_t at = 0;
    for (int i = 1; i < count; i++) {
        uint32_t *out = texture->chain.data() + at;
        // Each level is made from the one above, whose size w and h still hold here; they are
        // halved afterwards, and at then skips the level just written. From 8 x 4, the levels 4 x
        // 2, 2 x 1 and 1 x 1 start at 0, 8 and 10.
        mipmap_reduce(above, 4 * w, w, h, out);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        at += static_cast<size_t>(w) * static_cast<size_t>(h);
        above = out;
    }
}

int model_texture_levels(const ModelTexture *texture, TextureLevel *levels) {
    int w = texture->width, h = texture->height;
    // The levels point into the texture's own vectors, so they last only until those are changed
    // or destroyed. 4 * w is the row length in bytes.
    levels[0] = {texture->texels.data(), 4 * w, w, h};
    // A chain not made (or not of this size) leaves the base alone.
    if (texture->chain.size() != mipmap_chain_texels(w, h)) return 1;
    const int count = mipmap_level_count(w, h);
    size_t at = 0;
    for (int i = 1; i < count && i < DEVICE_MAX_TEXTURE_LEVELS; i++) {
        // Must follow the same halving and offsets as model_texture_mipmap, or the levels would
        // point at the wrong texels.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        levels[i] = {texture->chain.data() + at, 4 * w, w, h};
        at += static_cast<size_t>(w) * static_cast<size_t>(h);
    }
    return count < DEVICE_MAX_TEXTURE_LEVELS ? count : DEVICE_MAX_TEXTURE_LEVELS;
}

// texels must not point into out->texels, which is refilled before the source is read. out->chain
// is left alone, so model_texture_mipmap has to follow.
void model_texture_reduce(const uint32_t *texels, int w, int h, ModelTexture *out) {
    const int k = reduce_factor(w, h);
    if (k <= 1) {
        out->width = w;
        out->height = h;
        out->texels.assign(texels, texels + static_cast<size_t>(w) * static_cast<size_t>(h));
        return;
    }
    out->width = (w + k - 1) / k;
    out->height = (h + k - 1) / k;
    out->texels.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height), 0);
    for (int oy = 0; oy < out->height; oy++) {
        for (int ox = 0; ox < out->width; ox++) {
            uint32_t a = 0, r = 0, g = 0, b = 0, n = 0;
            // Blocks are clipped at the image's edges: with w = 10 and k = 3 the last one covers
            // only x = 9. Rounding the output size up still starts each block inside the image, so
            // n is at least 1.
            for (int y = oy * k; y < oy * k + k && y < h; y++) {
                for (int x = ox * k; x < ox * k + k && x < w; x++) {
                    const uint32_t t = texels[static_cast<size_t>(y) * static_cast<size_t>(w) + x];
                    a += t >> 24;
                    r += t >> 16 & 0xFF;
                    g += t >> 8 & 0xFF;
                    b += t & 0xFF;
                    n++;
                }
            }
            // Adding n / 2 rounds to nearest: a sum of 6 over 4 texels gives (6 + 2) / 4 = 2. A
            // mean never exceeds 255, so no channel spills into its neighbour.
            out->texels[static_cast<size_t>(oy) * static_cast<size_t>(out->width) + ox] =
                (a + n / 2) / n << 24 | (r + n / 2) / n << 16 | (g + n / 2) / n << 8 |
                (b + n / 2) / n;
        }
    }
}

} // namespace orrelin
