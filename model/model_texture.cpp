// Textures from image files: decoded by the project's one image decoder, then reduced to what the
// device binds.
#include "model/model_texture.h"

#include <vector>

#include "model/model_image.h"

namespace orrelin {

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
    if (!model_texture_size(bytes, size, &w, &h, error)) return false;
    std::vector<unsigned char> rgb;
    if (!model_image_decode_rgb(bytes, size, &rgb, &w, &h, error)) return false;
    std::vector<uint32_t> texels(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    model_texture_reduce(texels.data(), w, h, out);
    return true;
}

void model_texture_reduce(const uint32_t *texels, int w, int h, ModelTexture *out) {
    const int side = w > h ? w : h;
    const int k = (side + MODEL_MAX_TEXTURE_SIDE - 1) / MODEL_MAX_TEXTURE_SIDE;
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
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int y = oy * k; y < oy * k + k && y < h; y++) {
                for (int x = ox * k; x < ox * k + k && x < w; x++) {
                    const uint32_t t = texels[static_cast<size_t>(y) * static_cast<size_t>(w) + x];
                    r += t >> 16 & 0xFF;
                    g += t >> 8 & 0xFF;
                    b += t & 0xFF;
                    n++;
                }
            }
            out->texels[static_cast<size_t>(oy) * static_cast<size_t>(out->width) + ox] =
                (r + n / 2) / n << 16 | (g + n / 2) / n << 8 | (b + n / 2) / n;
        }
    }
}

} // namespace orrelin
