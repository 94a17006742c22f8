#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "raster/device.h"

// A device over caller pixel memory with guard words on both sides, so that a test sees every
// framebuffer write, including any that land outside the device.
struct Canvas {
    static constexpr int guard = 64;
    static constexpr uint32_t guard_word = 0xDEADBEEF;
    static constexpr uint32_t blank = 0x00ABCDEF;

    Device device;
    int width, height;
    std::vector<uint32_t> memory;

    Canvas(int w, int h)
        : width(w), height(h), memory(2 * guard + size_t(w) * size_t(h), guard_word) {
        device_init(&device, w, h, memory.data() + guard);
        for (int i = 0; i < w * h; i++) pixels()[i] = blank;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) device.depth_rows[y][x] = 0.0f;
    }
    ~Canvas() { device_release(&device); }
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    uint32_t *pixels() { return memory.data() + guard; }
    uint32_t at(int x, int y) const { return memory[guard + size_t(y) * width + x]; }
    bool guards_intact() const {
        for (int i = 0; i < guard; i++)
            if (memory[i] != guard_word || memory[memory.size() - 1 - i] != guard_word)
                return false;
        return true;
    }
    // Pixels that differ from the blank colour, as (x, y) pairs in row order.
    std::vector<std::pair<int, int>> written() const {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (at(x, y) != blank) out.push_back({x, y});
        return out;
    }
};
