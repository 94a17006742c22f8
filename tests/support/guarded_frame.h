#pragma once

// A device over caller pixel memory that a test owns, with guard words before and after it (and,
// for rows with a pitch of their own, in the padding after every row), so that every framebuffer
// write is seen, including one that lands outside the device.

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
    // Every pixel holds FrameOptions::blank, every guard word (row padding included)
    // GuardedFrame::guard_word.
    blank,
    // Word i, counted from the first word of the pixel memory (the guards before it negative),
    // holds i * 2654435761 (mod 2^32): no two neighbours alike, so a hash of the memory shows a
    // missed pixel or a write in the wrong place.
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
    // Guard words after every row's pixels: the rows lie 4 * (width + row_padding) bytes apart,
    // and the device is made by device_init_pitch. 0 (or less) packs the rows for device_init.
    int row_padding = 0;
    // The rows stored bottom row first, the device given the negative pitch (device_init_pitch).
    bool bottom_up = false;
};

class GuardedFrame {
  public:
    static constexpr int guard_words = 64;
    static constexpr uint32_t guard_word = 0xDEADBEEFu;
    static constexpr uint32_t blank = FrameOptions{}.blank;

    // A width x height device (sizes below 1 give an empty one) over memory prefilled as options
    // say, its depth buffer all 0.0.
    GuardedFrame(int width, int height, const FrameOptions &options = {})
        : width_(std::max(width, 0)), height_(std::max(height, 0)),
          stride_(width_ + std::max(options.row_padding, 0)), bottom_up_(options.bottom_up),
          prefill_(options.prefill), blank_(options.blank),
          memory_(2 * guard_words + static_cast<size_t>(stride_) * height_) {
        for (size_t k = 0; k < memory_.size(); k++) memory_[k] = initial(k);
        if (stride_ == width_ && !bottom_up_)
            orrelin::device_init(&device, width_, height_, pixels());
        else
            orrelin::device_init_pitch(&device, width_, height_, height_ ? row(0) : pixels(),
                                       pitch_bytes());
        if (options.fill != any_fill && !orrelin::device_set_fill(&device, options.fill)) {
            std::fprintf(stderr, "GuardedFrame: fill path %d is not available here\n",
                         options.fill);
            std::abort();
        }
        clear_depth();
    }
    ~GuardedFrame() { orrelin::device_release(&device); }
    GuardedFrame(const GuardedFrame &) = delete;
    GuardedFrame &operator=(const GuardedFrame &) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    size_t pixel_count() const { return static_cast<size_t>(width_) * height_; }

    // The distance from one row to the next, in bytes: negative bottom up.
    int pitch_bytes() const { return (bottom_up_ ? -4 : 4) * stride_; }

    // The first word of the pixel memory: of row 0 when the rows are packed top down, and the
    // pixels in row order from there.
    uint32_t *pixels() { return memory_.data() + guard_words; }
    const uint32_t *pixels() const { return memory_.data() + guard_words; }
    uint32_t *row(int y) { return pixels() + row_offset(y); }
    const uint32_t *row(int y) const { return pixels() + row_offset(y); }
    uint32_t &at(int x, int y) { return row(y)[x]; }
    uint32_t at(int x, int y) const { return row(y)[x]; }
    float depth(int x, int y) const { return device.depth_rows[y][x]; }

    // The pixels in row order, row 0 first, without the padding.
    std::vector<uint32_t> frame() const {
        std::vector<uint32_t> out;
        out.reserve(pixel_count());
        for (int y = 0; y < height_; y++) out.insert(out.end(), row(y), row(y) + width_);
        return out;
    }

    // Every word: the guards before, the pixel memory (rows and their padding), the guards after.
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
        for (int y = 0; y < height_; y++) std::fill_n(row(y), width_, value);
        clear_depth();
    }

    // The guards before and after the pixel memory and the padding after every row.
    bool guards_intact() const {
        for (size_t i = 0; i < guard_words; i++) {
            const size_t last = memory_.size() - 1 - i;
            if (memory_[i] != initial_guard(i) || memory_[last] != initial_guard(last))
                return false;
        }
        if (stride_ == width_) return true;
        for (size_t k = guard_words; k < memory_.size() - guard_words; k++)
            if (is_padding(k) && memory_[k] != initial_guard(k)) return false;
        return true;
    }

    // Pixels that no longer hold their first value (or the last reset's), as (x, y) pairs in row
    // order.
    std::vector<std::pair<int, int>> written() const {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < height_; y++)
            for (int x = 0; x < width_; x++)
                if (at(x, y) != initial(guard_words + row_offset(y) + x)) out.push_back({x, y});
        return out;
    }

    orrelin::Device device;

  private:
    void clear_depth() {
        for (int y = 0; y < height_; y++) std::fill_n(device.depth_rows[y], width_, 0.0f);
    }
    // Where row y starts, in words from the first word of the pixel memory.
    size_t row_offset(int y) const {
        return static_cast<size_t>(bottom_up_ ? height_ - 1 - y : y) * stride_;
    }
    // Memory word k lies in the padding after a row's pixels.
    bool is_padding(size_t k) const {
        return k >= guard_words && k < memory_.size() - guard_words &&
               (k - guard_words) % static_cast<size_t>(stride_) >= static_cast<size_t>(width_);
    }
    // The first value of memory word k: guards and pixels as prefill_ says.
    uint32_t initial(size_t k) const {
        if (prefill_ == Prefill::numbered) return numbered(k);
        const bool guard = k < guard_words || k >= memory_.size() - guard_words || is_padding(k);
        return guard ? guard_word : blank_;
    }
    // Guards keep their first value across reset().
    uint32_t initial_guard(size_t k) const { return guards_numbered_ ? numbered(k) : guard_word; }
    static uint32_t numbered(size_t k) {
        return static_cast<uint32_t>(k - guard_words) * 2654435761u;
    }

    int width_, height_;
    int stride_; // words from one row to the next
    bool bottom_up_;
    Prefill prefill_;
    bool guards_numbered_ = prefill_ == Prefill::numbered;
    uint32_t blank_;
    std::vector<uint32_t> memory_;
};

} // namespace test_support
