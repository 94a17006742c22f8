// png_decode_to_rgb on an arbitrary file image: the reference picture of orrelin-frame --compare,
// which comes from the user. It either decodes to width x height RGB triples within the tool's
// largest frame, or fails with a reason; never a crash, a hang or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::vector<unsigned char> png(data, data + size);
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
    std::string error;
    if (orrelin::png_decode_to_rgb(png, &rgb, &width, &height, &error)) {
        if (width < 1 || height < 1 || width > 8192 || height > 8192 ||
            rgb.size() != 3 * static_cast<size_t>(width) * static_cast<size_t>(height))
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
