#pragma once

// The demo's checker texture for tests that draw textured, made once for every test of the
// process: the texels are a global that scene_make_checker writes, and devices drawn at the same
// time only read them.

#include "raster/device.h"
#include "scene/scene.h"

namespace test_support {

inline void bind_checker(orrelin::Device *device) {
    static const bool made = [] {
        orrelin::Device maker;
        orrelin::device_init(&maker, 0, 0, nullptr);
        orrelin::scene_make_checker(&maker);
        orrelin::device_release(&maker);
        return true;
    }();
    (void)made;
    orrelin::device_set_texture(device, orrelin::checker_texels, 256 * 4, 256, 256);
}

} // namespace test_support
