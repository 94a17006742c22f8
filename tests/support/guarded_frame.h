#pragma once

// A device over caller pixel memory that a test owns, with guard words before and after it, so
// that every framebuffer write is seen, including one that lands outside the device.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

#include "raster/device.h"
#include "tests/support/float_bits.h"

namespace test_support {

// What the pixel memory and the guards hold before the first draw.
enum class Prefill {
    // Every pixel holds FrameOptions::blank, every guard word GuardedFrame::guard_word.
    blank,
    // Word i, counted from the first pixel (the guards before it negative), holds
    // i * 2654435761 (mod 2^32): no two neighbours alike, so a hash of the memory shows a missed
    // pixel or a write in the wrong place.
    numbered,
};

// FrameOptions::fill meaning "the path device_init chose".
inline constexpr int any_fill = -1;

struct FrameOptions {
    // The device's fill path, or any_fill. A path this build or processor cannot run is a
    // mistake in the test and aborts it.
    int fill = any_fill;
    Prefill prefill = Prefill::blank;
    // A pixel value no drawing makes (colours have a zero top byte), so that every written
    // pixel differs from it.
    uint32_t blank = 0x7F7F7F7Fu;
};

class GuardedFrame {
  public:
    static constexpr int guard_words = 64;
    static constexpr uint32_t guard_word = 0xDEADBEEFu;
    static constexpr uint32_t blank = FrameOptions{}.blank;

    // A width x height device (sizes below 1 give an empty one) over memory prefilled as options
    // say, its depth buffer all 0.0.
    GuardedFrame(int width, int height, const FrameOptions &options = {})
        : width_(std::max(width, 0)), height_(std::max(height, 0)), prefill_(options.prefill),
          blank_(options.blank), memory_(2 * guard_words + pixel_count()) {
        for (size_t k = 0; k < memory_.size(); k++) memory_[k] = initial(k);
        device_init(&device, width_, height_, pixels());
        if (options.fill != any_fill && !device_set_fill(&device, options.fill)) {
            std::fprintf(stderr, "GuardedFrame: fill path %d is not available here\n",
                         options.fill);
            std::abort();
        }
        clear_depth();
    }
    ~GuardedFrame() { device_release(&device); }
    GuardedFrame(const GuardedFrame &) = delete;
    GuardedFrame &operator=(const GuardedFrame &) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    size_t pixel_count() const { return static_cast<size_t>(width_) * height_; }

    uint32_t *pixels() { return memory_.data() + guard_words; }
    const uint32_t *pixels() const { return memory_.data() + guard_words; }
    uint32_t &at(int x, int y) { return pixels()[static_cast<size_t>(y) * width_ + x]; }
    uint32_t at(int x, int y) const { return pixels()[static_cast<size_t>(y) * width_ + x]; }
    float depth(int x, int y) const { return device.depth_rows[y][x]; }

    // Every word: the guards before, the pixels in row order, the guards after.
    std::span<const uint32_t> memory() const { return memory_; }
    // The depth buffer's bit patterns in row order.
    std::vector<uint32_t> depth_bits() const {
        std::vector<uint32_t> out;
        out.reserve(pixel_count());
        for (int y = 0; y < height_; y++)
            for (int x = 0; x < width_; x++) out.push_back(bits_of(depth(x, y)));
        return out;
    }

    // A fresh frame again: every pixel value (which written() compares against from now on),
    // every depth 0.0. The guards keep their words.
    void reset(uint32_t value) {
        prefill_ = Prefill::blank;
        blank_ = value;
        std::fill_n(pixels(), pixel_count(), value);
        clear_depth();
    }

    bool guards_intact() const {
        for (size_t i = 0; i < guard_words; i++) {
            const size_t last = memory_.size() - 1 - i;
            if (memory_[i] != initial_guard(i) || memory_[last] != initial_guard(last))
                return false;
        }
        return true;
    }

    // Pixels that no longer hold their first value (or the last reset's), as (x, y) pairs in row
    // order.
    std::vector<std::pair<int, int>> written() const {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < height_; y++)
            for (int x = 0; x < width_; x++)
                if (at(x, y) != initial(guard_words + static_cast<size_t>(y) * width_ + x))
                    out.push_back({x, y});
        return out;
    }

    Device device;

  private:
    void clear_depth() {
        for (int y = 0; y < height_; y++) std::fill_n(device.depth_rows[y], width_, 0.0f);
    }
    // The first value of memory word k: guards and pixels as prefill_ says.
    uint32_t initial(size_t k) const {
        if (prefill_ == Prefill::numbered) return numbered(k);
        const bool guard = k < guard_words || k >= guard_words + pixel_count();
        return guard ? guard_word : blank_;
    }
    // Guards keep their first value across reset().
    uint32_t initial_guard(size_t k) const { return guards_numbered_ ? numbered(k) : guard_word; }
    static uint32_t numbered(size_t k) {
        return static_cast<uint32_t>(k - guard_words) * 2654435761u;
    }

    int width_, height_;
    Prefill prefill_;
    bool guards_numbered_ = prefill_ == Prefill::numbered;
    uint32_t blank_;
    std::vector<uint32_t> memory_;
};

} // namespace test_support
