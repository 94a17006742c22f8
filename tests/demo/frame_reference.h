#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/device.h"
#include "scene/scene.h"
#include "tests/support/guarded_frame.h"

// One frame of the demo rendered straight with the core, over guarded memory: the clear, the
// camera at the distance, the draw mode and the cube at the angle, in the frame loop's order.
class FrameReference {
  public:
    static constexpr int width = 960;
    static constexpr int height = 720;

    FrameReference() { orrelin::scene_make_checker(&frame_.device); }

    // The frame's pixels in row order; a write outside them fails the test.
    std::vector<uint32_t> render(int mode, float angle, float distance) {
        orrelin::scene_render_frame(&frame_.device, mode, angle, distance);
        EXPECT_TRUE(frame_.guards_intact()) << "the reference frame wrote outside its memory";
        return std::vector<uint32_t>(frame_.pixels(), frame_.pixels() + frame_.pixel_count());
    }

  private:
    test_support::GuardedFrame frame_{width, height};
};
