// Renders a model through the installed model library as orrelin-frame renders it by default,
// writes the frame as PNG and, given a reference PNG, compares the two with the library's calls.
//   model_frame MODEL OUT.png [REF.png]
// Exit status: 0 when drawn (and equal to REF), 1 for a file that cannot be used, 3 when it
// differs from REF.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <orrelin/model/frame_compare.h>
#include <orrelin/model/model.h>
#include <orrelin/model/model_view.h>
#include <orrelin/model/png.h>
#include <orrelin/raster/device.h>

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: model_frame MODEL OUT.png [REF.png]\n");
        return 2;
    }
    constexpr int width = 320, height = 240;
    orrelin::Model model;
    std::string error;
    if (!orrelin::model_load(&model, argv[1], &error)) {
        std::fprintf(stderr, "model_frame: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint32_t> pixels(width * height);
    orrelin::Device device;
    orrelin::device_init(&device, width, height, pixels.data());
    orrelin::device_set_clipping(&device, orrelin::CLIP_CUT);
    orrelin::ModelFrame frame;
    orrelin::model_frame_init(&frame, &model);
    const orrelin::ModelView view;
    orrelin::model_render_frame(&device, &frame, orrelin::model_default_mode(&model), &view);
    orrelin::device_release(&device);

    std::vector<unsigned char> rgb;
    for (uint32_t p : pixels)
        rgb.insert(rgb.end(), {static_cast<unsigned char>(p >> 16),
                               static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)});
    if (!orrelin::png_write_file(argv[2], rgb.data(), width, height, &error)) {
        std::fprintf(stderr, "model_frame: %s\n", error.c_str());
        return 1;
    }
    if (argc < 4) return 0;
    std::vector<unsigned char> reference;
    int w = 0, h = 0;
    if (orrelin::png_read_file(argv[3], &reference, &w, &h, &error) != orrelin::PNG_READ_OK) {
        std::fprintf(stderr, "model_frame: %s\n", error.c_str());
        return 1;
    }
    if (w != width || h != height) return 3;
    const orrelin::FrameDifference d =
        orrelin::frame_compare_rgb(rgb.data(), reference.data(), width, height, nullptr);
    return d.pixels == 0 ? 0 : 3;
}
