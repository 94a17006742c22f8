// Renders the demo's textured frame through the installed libraries and writes it as packed
// little-endian 0x00RRGGBB words, row 0 first, as orrelin-frame --raw does.
//   consumer FILE [reference|portable|avx2]

#include <cstdint>
#include <cstdio>
#include <vector>

#include <orrelin/raster/device.h>
#include <orrelin/scene/scene.h>
#include <orrelin/scene/scene_mode.h>

// The library's own folders are not on this program's include path, so they cannot shadow its
// headers of the same names.
#if __has_include("raster/device.h") || __has_include("math/vec4.h")
#error "a folder of the library's source tree is on the include path"
#endif

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: consumer FILE [fill path]\n");
        return 2;
    }
    constexpr int width = 320, height = 240;
    std::vector<uint32_t> pixels(width * height);
    orrelin::Device device;
    orrelin::device_init(&device, width, height, pixels.data());
    if (argc > 2 && !orrelin::device_set_fill(&device, orrelin::fill_path_parse(argv[2]))) {
        std::fprintf(stderr, "consumer: no fill path '%s' here\n", argv[2]);
        return 2;
    }
    orrelin::scene_make_checker(&device);
    orrelin::scene_render_frame(&device, orrelin::scene_mode_parse("texture"), 1.0f, 3.5f);
    orrelin::device_release(&device);

    std::FILE *out = std::fopen(argv[1], "wb");
    if (!out) return 1;
    for (uint32_t p : pixels) {
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 8),
            static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 24)};
        std::fwrite(bytes, 1, 4, out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
