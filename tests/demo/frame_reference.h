#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "demo/scene.h"
#include "raster/device.h"

// One frame of the demo rendered straight with the core, over the device's own memory: the clear,
// the camera at the distance, the draw mode and the cube at the angle, in the frame loop's order.
class FrameReference {
  public:
    static constexpr int width = 960;
    static constexpr int height = 720;

    FrameReference() {
        device_init(&device_, width, height, nullptr);
        scene_make_checker(&device_);
    }
    ~FrameReference() { device_release(&device_); }
    FrameReference(const FrameReference &) = delete;
    FrameReference &operator=(const FrameReference &) = delete;

    std::vector<uint32_t> render(int mode, float angle, float distance) {
        scene_render_frame(&device_, mode, angle, distance);
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            std::memcpy(&pixels[static_cast<size_t>(y) * width], device_.frame_rows[y],
                        width * sizeof(uint32_t));
        }
        return pixels;
    }

  private:
    Device device_;
};
