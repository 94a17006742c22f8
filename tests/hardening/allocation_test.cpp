// Nothing is allocated per frame or per triangle. This binary replaces the global operator new and
// delete (every form) and the C allocation functions with counting versions that forward to the C
// library's own allocator, then counts what the frame loop and the triangle drawing allocate, on
// every fill path.
//
// A sanitizer build brings its own allocator, which cannot be replaced as well; there the
// replacements are left out and the tests skip.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <vector>

#include "demo/demo.h"
#include "demo/scene.h"
#include "raster/device.h"
#include "raster/triangle.h"
#include "screen/screen.h"
#include "screen/screen_headless.h"
#include "tests/support/fill_paths.h"
#include "tests/support/guarded_frame.h"
#include "tests/support/threads.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) ||                         \
    __has_feature(thread_sanitizer)
#define ORRELIN_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORRELIN_OWN_ALLOCATOR 1
#endif

namespace {

// Counted only while armed, so that the test framework's own allocations stay out.
std::atomic<bool> armed{false};
std::atomic<long> allocations{0};
std::atomic<long> releases{0};

[[maybe_unused]] void count_allocation() {
    if (armed.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
[[maybe_unused]] void count_release(void *p) {
    if (p && armed.load(std::memory_order_relaxed))
        releases.fetch_add(1, std::memory_order_relaxed);
}

void arm() {
    allocations = 0;
    releases = 0;
    armed = true;
}
void disarm() {
    armed = false;
}

#ifndef ORRELIN_OWN_ALLOCATOR
constexpr bool counting = true;
#else
constexpr bool counting = false;
#endif

} // namespace

#ifndef ORRELIN_OWN_ALLOCATOR

// The C library's allocator under its exported internal names (glibc), so that the replacements
// below need neither dlsym (which allocates) nor a second allocator.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void *__libc_valloc(size_t size);
void *__libc_pvalloc(size_t size);
void __libc_free(void *p);

void *malloc(size_t size) noexcept {
    count_allocation();
    return __libc_malloc(size);
}
void *calloc(size_t count, size_t size) noexcept {
    count_allocation();
    return __libc_calloc(count, size);
}
void *realloc(void *p, size_t size) noexcept {
    count_allocation();
    return __libc_realloc(p, size);
}
void free(void *p) noexcept {
    count_release(p);
    __libc_free(p);
}
void *aligned_alloc(size_t alignment, size_t size) noexcept {
    count_allocation();
    return __libc_memalign(alignment, size);
}
void *memalign(size_t alignment, size_t size) noexcept {
    count_allocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void **out, size_t alignment, size_t size) noexcept {
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment % sizeof(void *) != 0)
        return EINVAL;
    count_allocation();
    void *p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void *valloc(size_t size) noexcept {
    count_allocation();
    return __libc_valloc(size);
}
void *pvalloc(size_t size) noexcept {
    count_allocation();
    return __libc_pvalloc(size);
}
} // extern "C"

namespace {

void *new_block(size_t size) {
    count_allocation();
    return __libc_malloc(size ? size : 1);
}
void *new_aligned_block(size_t size, std::align_val_t alignment) {
    count_allocation();
    return __libc_memalign(static_cast<size_t>(alignment), size ? size : 1);
}
void *throw_if_null(void *p) {
    if (!p) throw std::bad_alloc();
    return p;
}
void delete_block(void *p) {
    count_release(p);
    __libc_free(p);
}

} // namespace

void *operator new(size_t size) {
    return throw_if_null(new_block(size));
}
void *operator new[](size_t size) {
    return throw_if_null(new_block(size));
}
void *operator new(size_t size, const std::nothrow_t &) noexcept {
    return new_block(size);
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept {
    return new_block(size);
}
void *operator new(size_t size, std::align_val_t a) {
    return throw_if_null(new_aligned_block(size, a));
}
void *operator new[](size_t size, std::align_val_t a) {
    return throw_if_null(new_aligned_block(size, a));
}
void *operator new(size_t size, std::align_val_t a, const std::nothrow_t &) noexcept {
    return new_aligned_block(size, a);
}
void *operator new[](size_t size, std::align_val_t a, const std::nothrow_t &) noexcept {
    return new_aligned_block(size, a);
}
void operator delete(void *p) noexcept {
    delete_block(p);
}
void operator delete[](void *p) noexcept {
    delete_block(p);
}
void operator delete(void *p, size_t) noexcept {
    delete_block(p);
}
void operator delete[](void *p, size_t) noexcept {
    delete_block(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept {
    delete_block(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept {
    delete_block(p);
}
void operator delete(void *p, std::align_val_t) noexcept {
    delete_block(p);
}
void operator delete[](void *p, std::align_val_t) noexcept {
    delete_block(p);
}
void operator delete(void *p, size_t, std::align_val_t) noexcept {
    delete_block(p);
}
void operator delete[](void *p, size_t, std::align_val_t) noexcept {
    delete_block(p);
}
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept {
    delete_block(p);
}
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept {
    delete_block(p);
}

#endif // ORRELIN_OWN_ALLOCATOR

namespace {

#define SKIP_UNLESS_COUNTING()                                                                     \
    if (!counting)                                                                                 \
    GTEST_SKIP() << "sanitizer build: its allocator cannot be replaced, so "                       \
                    "allocations are not counted here"

// Through volatile pointers, so that the compiler cannot drop the pairs.
void *(*volatile c_malloc)(size_t) = std::malloc;
void (*volatile c_free)(void *) = std::free;
void *(*volatile cpp_new)(size_t) = ::operator new;
void (*volatile cpp_delete)(void *) noexcept = ::operator delete;

TEST(Allocation, CounterSeesEveryKindOfAllocation) {
    SKIP_UNLESS_COUNTING();
    arm();
    c_free(c_malloc(24));
    cpp_delete(cpp_new(24));
    int *volatile p = new int(7);
    delete p;
    disarm();
    EXPECT_EQ(allocations.load(), 3);
    EXPECT_EQ(releases.load(), 3);
}

struct LoopCount {
    long allocations = -1;
    long releases = -1;
};

// Counts between the first present and the 1001st: exactly 1000 frames of the real loop.
void count_frames(int present_index, const uint32_t *, void *user) {
    auto *count = static_cast<LoopCount *>(user);
    if (present_index == 1) arm();
    if (present_index == 1001) {
        disarm();
        count->allocations = allocations.load();
        count->releases = releases.load();
    }
}

// The loop's device fills by the default path; ctest runs this case once per path through
// ORRELIN_FILL (tests/hardening/CMakeLists.txt), skipping a path this processor lacks.
TEST(Allocation, ThousandFramesOfTheFrameLoopAllocateNothing) {
    SKIP_UNLESS_COUNTING();
    const char *wanted = std::getenv("ORRELIN_FILL");
    if (wanted && fill_path_parse(wanted) >= 0 && !fill_path_available(fill_path_parse(wanted)))
        GTEST_SKIP() << "ORRELIN_FILL=" << wanted << ": not available here";
    SCOPED_TRACE(::testing::Message() << "fill path " << fill_path_name(fill_path_default()));
    enum { SPACE = 32, LEFT = 37, UP = 38, DOWN = 40 };
    screen_headless_reset();
    // Frame k reads the keys that pump 2k - 1 leaves: cycle through all three draw modes twice,
    // and move and turn the cube on the way.
    for (int frame : {100, 250, 400, 550, 700, 850}) {
        screen_headless_queue_key(2 * frame - 1, SPACE, 1);
        screen_headless_queue_key(2 * frame + 1, SPACE, 0);
    }
    screen_headless_queue_key(2 * 20 - 1, LEFT, 1);
    screen_headless_queue_key(2 * 600 - 1, LEFT, 0);
    screen_headless_queue_key(2 * 300 - 1, UP, 1);
    screen_headless_queue_key(2 * 400 - 1, UP, 0);
    screen_headless_queue_key(2 * 650 - 1, DOWN, 1);
    screen_headless_queue_key(2 * 900 - 1, DOWN, 0);
    LoopCount count;
    screen_headless_on_present(count_frames, &count);
    screen_headless_close_after(1001);

    ASSERT_EQ(demo_run(), 0);
    EXPECT_EQ(screen_headless_presents(), 1001);
    EXPECT_EQ(count.allocations, 0);
    EXPECT_EQ(count.releases, 0);
    screen_headless_reset();
    screen_close();
}

TEST(Allocation, TriangleDrawingAllocatesNothingInAnyModeOnEveryPath) {
    SKIP_UNLESS_COUNTING();
    for (int path : test_support::available_fill_paths()) {
        SCOPED_TRACE(fill_path_name(path));
        test_support::GuardedFrame frame(320, 240, {.fill = path});
        Device &device = frame.device;
        scene_make_checker(&device);

        arm();
        for (int clipping : {CLIP_REJECT, CLIP_CUT})
            for (int mode = 0; mode < 8; mode++) {
                device_set_clipping(&device, clipping);
                device_set_culling(&device, mode % 3); // none, back and front in turn
                device.mode = mode;
                device_clear(&device, mode & 1);
                // Near enough for faces to be dropped or cut at the near plane, inside the
                // cube, and far away.
                for (float distance : {2.2f, 0.5f, 3.5f, 40.0f}) {
                    scene_place_camera(&device, distance, 0, 0);
                    for (int step = 0; step < 16; step++)
                        scene_draw_cube(&device, 0.4f * static_cast<float>(step));
                }
                // A degenerate triangle.
                device_draw_triangle(&device, &cube_mesh[0], &cube_mesh[0], &cube_mesh[1]);
            }
        disarm();
        EXPECT_EQ(allocations.load(), 0);
        EXPECT_EQ(releases.load(), 0);
        EXPECT_TRUE(frame.guards_intact());
    }
}

// A device on four threads: once device_set_threads has started the workers, 1,000 demo frames
// in every mode, near enough for faces to drop out and from afar, allocate nothing on any
// thread, on every path, whether the device splits its work by its own thresholds or splits
// every clear and fill however small.
TEST(Allocation, ThousandFramesOnAThreadedDeviceAllocateNothing) {
    SKIP_UNLESS_COUNTING();
    constexpr int width = 960, height = 720, threads = 4;
    std::vector<uint32_t> pixels(width * height);
    for (int path : test_support::available_fill_paths())
        for (bool split_everything : {false, true}) {
            SCOPED_TRACE(::testing::Message() << fill_path_name(path) << " path"
                                              << (split_everything ? ", everything split" : ""));
            Device device;
            device_init(&device, width, height, pixels.data());
            device_set_fill(&device, path);
            if (split_everything)
                test_support::split_everything(&device, threads);
            else
                device_set_threads(&device, threads);
            ASSERT_EQ(device_thread_count(&device), threads);
            scene_make_checker(&device);

            arm();
            for (int frame = 0; frame < 1000; frame++) {
                const float distances[] = {3.5f, 2.2f, 40.0f};
                scene_render_frame(&device, frame % 8, 0.013f * static_cast<float>(frame),
                                   distances[frame % 3]);
            }
            disarm();
            EXPECT_EQ(allocations.load(), 0);
            EXPECT_EQ(releases.load(), 0);
            device_release(&device);
        }
}

} // namespace
