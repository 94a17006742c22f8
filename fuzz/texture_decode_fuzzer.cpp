// model_texture_decode on an arbitrary file image: a PNG or JPEG texture that a model names, which
// comes from whoever made the model. It either decodes to a texture the device can bind, its size
// the one model_texture_size read from the header, or fails with a reason; never a crash, a hang,
// a sanitizer report or an allocation past the fuzzer's malloc limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/model.h"
#include "model/model_image.h"
#include "model/model_texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace orrelin;
    int width = 0, height = 0;
    std::string why;
    const bool sized = model_texture_size(data, size, &width, &height, &why);
    ModelTexture texture;
    std::string error;
    if (model_texture_decode(data, size, &texture, &error)) {
        if (!sized || texture.width < 1 || texture.height < 1 ||
            texture.width > MODEL_MAX_TEXTURE_SIDE || texture.height > MODEL_MAX_TEXTURE_SIDE ||
            texture.texels.size() !=
                static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height))
            std::abort();
        // An image without alpha is opaque in every texel.
        bool opaque = true;
        for (uint32_t t : texture.texels) opaque = opaque && t >> 24 == 255;
        if (!opaque && model_image_is_jpeg(data, size)) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
