#pragma once

// The per-device drawing choices a test can run under: every clipping choice with every culling
// choice. A test that draws two ways and compares the bits loops over draw_choices() and puts
// each of its devices under the choice with use_draw_choice.

#include <string>
#include <vector>

#include "raster/device.h"

namespace test_support {

struct DrawChoice {
    int clipping = orrelin::CLIP_REJECT;
    int culling = orrelin::CULL_NONE;
};

inline std::vector<DrawChoice> draw_choices() {
    std::vector<DrawChoice> out;
    for (int clip : {orrelin::CLIP_REJECT, orrelin::CLIP_CUT})
        for (int cull : {orrelin::CULL_NONE, orrelin::CULL_BACK, orrelin::CULL_FRONT})
            out.push_back({clip, cull});
    return out;
}

inline void use_draw_choice(orrelin::Device *device, const DrawChoice &choice) {
    orrelin::device_set_clipping(device, choice.clipping);
    orrelin::device_set_culling(device, choice.culling);
}

// "cut, back culled", "reject, no culling" and so on.
inline std::string draw_choice_name(const DrawChoice &choice) {
    const char *culling[] = {"no culling", "back culled", "front culled"};
    return std::string(choice.clipping == orrelin::CLIP_CUT ? "cut, " : "reject, ") +
           culling[choice.culling];
}

} // namespace test_support
