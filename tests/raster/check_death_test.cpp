#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "raster/device.h"

using namespace orrelin;

namespace {

// Where GoogleTest has no death tests (WebAssembly, which cannot fork), there is nothing to run.
#if GTEST_HAS_DEATH_TEST

// A failed check names the source file alone, never the folders it was built in.
TEST(DeviceDeathTest, UnallocatableDeviceStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Device d;
    // The block size of INT_MAX x INT_MAX cannot be represented, so nothing is even tried.
    EXPECT_DEATH(device_init(&d, INT_MAX, INT_MAX, nullptr), "^device\\.cpp:[0-9]+: .*ptr");

    // 16 PiB can be expressed but not allocated. An address sanitizer would report the request
    // itself unless told to return null like the plain allocator.
    const char *old = std::getenv("ASAN_OPTIONS");
    const std::string saved = old ? old : "";
    setenv("ASAN_OPTIONS", (saved + (old ? ":" : "") + "allocator_may_return_null=1").c_str(), 1);
    EXPECT_DEATH(device_init(&d, INT_MAX, 1 << 20, nullptr), "device\\.cpp:[0-9]+: .*ptr");
    if (old)
        setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
}

// Caller rows whose pitch is not a multiple of 4, or shorter than a row in either direction, stop
// the program with the check that failed.
TEST(DeviceDeathTest, UnusablePitchStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static uint32_t pixels[64];
    const int w = 4, h = 3;
    const struct {
        int pitch;
        const char *check;
    } cases[] = {
        {4 * w + 2, "pitch_bytes % 4 == 0"},
        {1, "pitch_bytes % 4 == 0"},
        {-6, "pitch_bytes % 4 == 0"},
        {4 * w - 4, "std::abs\\(int64_t\\{pitch_bytes\\}\\) >= 4 \\* int64_t\\{width\\}"},
        {0, "std::abs"},
        {-(4 * w - 4), "std::abs"},
    };
    for (const auto &c : cases) {
        Device d;
        const std::string message = std::string("device\\.cpp:[0-9]+: .*") + c.check;
        EXPECT_DEATH(device_init_pitch(&d, w, h, pixels + 32, c.pitch), message)
            << "pitch " << c.pitch;
    }
}

#endif

} // namespace
