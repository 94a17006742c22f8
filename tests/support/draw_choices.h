#pragma once

// The per-device drawing choices a test can run under: every clipping choice and every culling
// choice the device accepts, as one list of combinations. A test that draws two ways and compares
// the bits loops over draw_choices() and calls use_draw_choice on each of its devices, so a new
// choice of the device becomes one more case without changing the test.
//
// The setters are found by argument-dependent lookup when they exist (device_set_clipping and
// device_set_culling, each returning false for a value it refuses); a setter this build's device
// lacks leaves its dimension at the one value no_choice, the device as device_init leaves it.

#include <string>
#include <vector>

#include "raster/device.h"

namespace test_support {

inline constexpr int no_choice = -1;

struct DrawChoice {
    int clipping = no_choice;
    int culling = no_choice;
};

namespace detail {

template <class D>
auto set_clipping(D *d, int value, int)
    -> decltype(static_cast<bool>(orrelin::device_set_clipping(d, value))) {
    return orrelin::device_set_clipping(d, value);
}
template <class D> bool set_clipping(D *, int, long) {
    return false;
}
template <class D>
auto set_culling(D *d, int value, int)
    -> decltype(static_cast<bool>(orrelin::device_set_culling(d, value))) {
    return orrelin::device_set_culling(d, value);
}
template <class D> bool set_culling(D *, int, long) {
    return false;
}

// The values among 0 .. 15 that setter accepts on a fresh device, or just no_choice.
template <class Setter> std::vector<int> accepted(Setter setter) {
    std::vector<int> values;
    for (int value = 0; value < 16; value++) {
        orrelin::Device d;
        orrelin::device_init(&d, 1, 1, nullptr);
        if (setter(&d, value)) values.push_back(value);
        orrelin::device_release(&d);
    }
    if (values.empty()) values.push_back(no_choice);
    return values;
}

} // namespace detail

// Every combination of the clipping and culling choices the device accepts; one, of no_choice
// twice, where it has neither setter.
inline std::vector<DrawChoice> draw_choices() {
    const std::vector<int> clipping =
        detail::accepted([](orrelin::Device *d, int v) { return detail::set_clipping(d, v, 0); });
    const std::vector<int> culling =
        detail::accepted([](orrelin::Device *d, int v) { return detail::set_culling(d, v, 0); });
    std::vector<DrawChoice> out;
    for (int clip : clipping)
        for (int cull : culling) out.push_back({clip, cull});
    return out;
}

// Puts the device under choice; a no_choice dimension is left as it is.
inline void use_draw_choice(orrelin::Device *device, const DrawChoice &choice) {
    if (choice.clipping != no_choice) detail::set_clipping(device, choice.clipping, 0);
    if (choice.culling != no_choice) detail::set_culling(device, choice.culling, 0);
}

// "clipping 1, culling 0", or "device defaults".
inline std::string draw_choice_name(const DrawChoice &choice) {
    if (choice.clipping == no_choice && choice.culling == no_choice) return "device defaults";
    std::string name;
    if (choice.clipping != no_choice) name += "clipping " + std::to_string(choice.clipping);
    if (choice.culling != no_choice)
        name += (name.empty() ? "culling " : ", culling ") + std::to_string(choice.culling);
    return name;
}

} // namespace test_support
