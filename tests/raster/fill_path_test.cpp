// The fill-path API: names and their parsing, what a device starts with, and what
// device_set_fill accepts. (How the paths fill is in fill_test.cpp; ORRELIN_FILL in
// fill_path_environment_test.cpp.)

#include "raster/fill_path.h"

#include <climits>
#include <cstring>

#include <gtest/gtest.h>

#include "raster/device.h"
#include "tests/support/guarded_frame.h"

using namespace orrelin;

namespace {

using test_support::GuardedFrame;

// Values of the fill field that are no path.
const int not_paths[] = {-1, -5, 3, 99, INT_MIN, INT_MAX};

TEST(FillPathName, RoundTripsThroughParse) {
    const struct {
        int path;
        const char *name;
    } paths[] = {{FILL_REFERENCE, "reference"}, {FILL_PORTABLE, "portable"}, {FILL_AVX2, "avx2"}};
    for (const auto &p : paths) {
        ASSERT_NE(fill_path_name(p.path), nullptr) << p.name;
        EXPECT_STREQ(fill_path_name(p.path), p.name);
        EXPECT_EQ(fill_path_parse(p.name), p.path);
    }
}

TEST(FillPathName, NullForValuesThatAreNoPath) {
    for (int value : not_paths) EXPECT_EQ(fill_path_name(value), nullptr) << value;
}

TEST(FillPathParse, UnknownNamesGiveMinusOne) {
    // Only the exact lower-case names: no case folding, no trimming, no prefixes, no numbers.
    const char *names[] = {"",           "Reference", "REFERENCE", "avx", "avx2 ", " avx2",
                           "portable\n", "avx512",    "0",         "1",   "sse2",  "reference2"};
    for (const char *name : names) EXPECT_EQ(fill_path_parse(name), -1) << "'" << name << "'";
}

TEST(FillPathAvailable, ReferenceAndPortableEverywhereNoPathNowhere) {
    EXPECT_TRUE(fill_path_available(FILL_REFERENCE));
    EXPECT_TRUE(fill_path_available(FILL_PORTABLE));
    for (int value : not_paths) EXPECT_FALSE(fill_path_available(value)) << value;
    // The default is always a path this processor runs.
    EXPECT_TRUE(fill_path_available(fill_path_default()));
}

TEST(DeviceInit, FillIsThePathDefault) {
    for (int size : {0, 1, 17}) {
        Device d;
        device_init(&d, size, size, nullptr);
        EXPECT_EQ(d.fill, fill_path_default()) << size;
        device_release(&d);
    }
}

TEST(DeviceSetFill, TakesEveryAvailablePathAndRefusesTheRest) {
    for (int from : {FILL_REFERENCE, FILL_PORTABLE, FILL_AVX2}) {
        if (!fill_path_available(from)) continue;
        for (int to : {FILL_REFERENCE, FILL_PORTABLE, FILL_AVX2}) {
            GuardedFrame f(4, 4, {.fill = from});
            EXPECT_EQ(device_set_fill(&f.device, to), fill_path_available(to))
                << fill_path_name(from) << " to " << fill_path_name(to);
            EXPECT_EQ(f.device.fill, fill_path_available(to) ? to : from);
        }
        for (int value : not_paths) {
            GuardedFrame f(4, 4, {.fill = from});
            EXPECT_FALSE(device_set_fill(&f.device, value)) << value;
            EXPECT_EQ(f.device.fill, from) << value;
        }
    }
}

TEST(DeviceSetFill, TouchesNothingButTheFillField) {
    GuardedFrame f(3, 2);
    Device before;
    std::memcpy(&before, &f.device, sizeof before);
    before.fill = FILL_REFERENCE;
    ASSERT_TRUE(device_set_fill(&f.device, FILL_REFERENCE));
    EXPECT_EQ(std::memcmp(&before, &f.device, sizeof before), 0);
    EXPECT_TRUE(f.written().empty());
}

} // namespace
