// Your first triangles: two that overlap, one textured and one in vertex colour, drawn into your
// own pixel memory with clipping on, and written as a PPM picture.
//   first_triangle [OUT.ppm]          (first_triangle.ppm when no name is given)

#include <cstdint>
#include <cstdio>
#include <vector>

#include <orrelin/raster/device.h>
#include <orrelin/raster/triangle.h>

int main(int argc, char **argv) {
    const char *path = argc > 1 ? argv[1] : "first_triangle.ppm";
    constexpr int width = 320, height = 240;

    // Your pixels: 0x00RRGGBB words, row 0 at the top. The device borrows them.
    std::vector<uint32_t> pixels(width * height);
    orrelin::Device device;
    orrelin::device_init(&device, width, height, pixels.data());
    // Cut what crosses the view's edges instead of dropping it.
    orrelin::device_set_clipping(&device, orrelin::CLIP_CUT);

    // A 64 x 64 checker of 8-texel squares; the device borrows it too.
    std::vector<uint32_t> texels(64 * 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            texels[y * 64 + x] = ((x / 8 + y / 8) % 2) ? 0xF0F0F0 : 0x3060C0;
    orrelin::device_set_texture(&device, texels.data(), 64 * 4, 64, 64);

    // device_init leaves the buffers undefined: clear before the first draw. Mode 0 clears to
    // device.background; the depth buffer becomes 0.
    device.background = 0x202020;
    orrelin::device_clear(&device, 0);

    // World and view stay the identity: the camera sits at the origin and looks along +z, y up.
    // Positions are x, y, z, 1; the vertex's rhw is the device's to set.
    const orrelin::Vertex a[3] = {
        {{-1.5f, -1.0f, 3.0f, 1.0f}, {0.0f, 1.0f}, {1, 1, 1}, 1},
        {{1.5f, -1.0f, 3.0f, 1.0f}, {1.0f, 1.0f}, {1, 1, 1}, 1},
        {{0.0f, 1.5f, 3.0f, 1.0f}, {0.5f, 0.0f}, {1, 1, 1}, 1},
    };
    device.mode = orrelin::MODE_TEXTURE;
    orrelin::device_draw_triangle(&device, &a[0], &a[1], &a[2]);

    // One corner lies behind the camera: without clipping this triangle would not be drawn at
    // all. It passes through the first one in depth, and the depth buffer decides.
    const orrelin::Vertex b[3] = {
        {{-3.0f, -2.0f, 2.5f, 1.0f}, {0, 0}, {1.0f, 0.2f, 0.1f}, 1},
        {{2.0f, -0.5f, 4.0f, 1.0f}, {0, 0}, {0.1f, 0.9f, 0.2f}, 1},
        {{-4.0f, 1.0f, -1.0f, 1.0f}, {0, 0}, {0.2f, 0.3f, 1.0f}, 1},
    };
    device.mode = orrelin::MODE_COLOR;
    orrelin::device_draw_triangle(&device, &b[0], &b[1], &b[2]);
    orrelin::device_release(&device); // the pixels stay yours

    // Binary PPM: a short header, then R, G, B bytes row by row.
    std::FILE *out = std::fopen(path, "wb");
    if (!out) {
        std::perror(path);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    for (uint32_t p : pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                      static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, out);
    }
    if (std::fclose(out) != 0) {
        std::perror(path);
        return 1;
    }
    std::printf("wrote %s (%d x %d)\n", path, width, height);
    return 0;
}
