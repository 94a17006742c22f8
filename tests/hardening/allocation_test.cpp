// Nothing is allocated per frame or per triangle. This binary replaces the global operator new and
// delete (every form) and the C allocation functions with counting versions that forward to the C
// library's own allocator, then counts what the frame loop, the triangle drawing and the mesh
// drawing allocate, on every fill path. malloc can also be made to fail, for the mesh's refusal
// when its room cannot grow.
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

#include <string>

#include "demo/demo.h"
#include "math/mat4.h"
#include "model/model.h"
#include "raster/device.h"
#include "raster/mesh.h"
#include "raster/mipmap.h"
#include "raster/triangle.h"
#include "scene/scene.h"
#include "screen/screen.h"
#include "screen/screen_headless.h"
#include "tests/support/fill_paths.h"
#include "tests/support/guarded_frame.h"
#include "support/meshes.h"
#include "tests/support/threads.h"

using namespace orrelin;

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
// While armed, malloc returns null.
std::atomic<bool> refuse_malloc{false};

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
    if (refuse_malloc.load(std::memory_order_relaxed) && armed.load(std::memory_order_relaxed))
        return nullptr;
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

// Counts between the first present and the 301st: 300 frames of the model loop.
void count_model_frames(int present_index, const uint32_t *, void *user) {
    auto *count = static_cast<LoopCount *>(user);
    if (present_index == 1) arm();
    if (present_index == 301) {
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

// The model loop draws a textured model and an untextured one, antialiased, blended panes (sorted
// far to near each frame) and glowing parts (drawn twice): 300 frames of each, cycling the modes,
// turning and zooming by the keys, a drag and the wheel on the way, allocate nothing after the
// first frame.
TEST(Allocation, FramesOfTheModelLoopAllocateNothing) {
    SKIP_UNLESS_COUNTING();
    enum { SPACE = 32, LEFT = 37, UP = 38 };
    for (const char *file : {"crate.obj", "tower.gltf", "glass_near_first.gltf", "glow.gltf"}) {
        SCOPED_TRACE(file);
        orrelin::Model model;
        std::string error;
        ASSERT_TRUE(orrelin::model_load(
            &model, (std::string(ORRELIN_SOURCE_DIR "/tests/models/") + file).c_str(), &error))
            << error;
        screen_headless_reset();
        for (int frame : {50, 120, 200}) {
            screen_headless_queue_key(2 * frame - 1, SPACE, 1);
            screen_headless_queue_key(2 * frame + 1, SPACE, 0);
        }
        screen_headless_queue_key(2 * 20 - 1, LEFT, 1);
        screen_headless_queue_key(2 * 150 - 1, LEFT, 0);
        screen_headless_queue_key(2 * 160 - 1, UP, 1);
        screen_headless_queue_key(2 * 260 - 1, UP, 0);
        screen_headless_queue_pointer(2 * 30 - 1, 100, 100);
        screen_headless_queue_button(2 * 30 - 1, 1);
        for (int frame = 31; frame < 60; frame++)
            screen_headless_queue_pointer(2 * frame - 1, 100 + 3 * frame, 100 + frame);
        screen_headless_queue_button(2 * 60 - 1, 0);
        screen_headless_queue_wheel(2 * 270 - 1, 3);
        screen_headless_queue_wheel(2 * 280 - 1, -2);
        LoopCount count;
        screen_headless_on_present(count_model_frames, &count);
        screen_headless_close_after(301);
        // The untextured one antialiased: its samples are made once, before the loop.
        DemoModelOptions options;
        options.antialias = std::string(file) == "tower.gltf" ? 2 : 1;
        ASSERT_EQ(demo_run_model(&model, &options), 0);
        EXPECT_EQ(screen_headless_presents(), 301);
        EXPECT_EQ(count.allocations, 0);
        EXPECT_EQ(count.releases, 0);
        screen_headless_reset();
        screen_close();
    }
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

// A mesh allocates only when it is larger than any the device drew before, once, and keeps that
// room: the same mesh again, a smaller one, an empty one or a refused one allocate nothing, on
// every path and on four threads; a larger one frees the old room for the new. On threads the
// room is two blocks, the corners and the triangles' bins.
TEST(Allocation, MeshDrawingAllocatesOnlyToGrow) {
    SKIP_UNLESS_COUNTING();
    const support::Mesh small = support::sphere_mesh(6, 8, 1.0f),
                        large = support::sphere_mesh(20, 24, 1.2f);
    auto draw = [](Device *device, const support::Mesh &m) {
        return device_draw_mesh(device, m.vertices.data(), m.vertex_count(), m.indices.data(),
                                m.triangle_count());
    };
    for (int path : test_support::available_fill_paths())
        for (int threads : {1, 4}) {
            SCOPED_TRACE(::testing::Message()
                         << fill_path_name(path) << " path, " << threads << " threads");
            test_support::GuardedFrame frame(320, 240, {.fill = path});
            Device &device = frame.device;
            test_support::split_everything(&device, threads);
            scene_make_checker(&device);
            scene_place_camera(&device, 3.0f, 0, 0);
            const int bad[] = {0, 1, small.vertex_count() + 1};

            const long blocks = device_thread_count(&device) > 1 ? 2 : 1;
            arm();
            device.mode = MODE_COLOR;
            EXPECT_EQ(draw(&device, small), MESH_OK);
            EXPECT_EQ(allocations.load(), blocks) << "the first mesh";
            EXPECT_EQ(draw(&device, large), MESH_OK);
            EXPECT_EQ(allocations.load(), 2 * blocks) << "a larger one";
            EXPECT_EQ(releases.load(), blocks) << "the smaller room freed";
            for (int mode = 0; mode < 8; mode++) {
                device.mode = mode;
                device_clear(&device, 1);
                EXPECT_EQ(draw(&device, large), MESH_OK);
                EXPECT_EQ(draw(&device, small), MESH_OK);
                EXPECT_EQ(device_draw_mesh(&device, nullptr, 0, nullptr, 0), MESH_OK);
                EXPECT_EQ(device_draw_mesh(&device, large.vertices.data(), 3, bad, 1),
                          MESH_BAD_INDEX);
            }
            disarm();
            EXPECT_EQ(allocations.load(), 2 * blocks);
            EXPECT_EQ(releases.load(), blocks);
            EXPECT_TRUE(frame.guards_intact());
        }
}

// When the room for a larger mesh cannot be had, the mesh is refused whole: nothing drawn, the old
// room kept for the meshes it fits, and the next try that can allocate draws.
TEST(Allocation, AMeshThatCannotGrowItsRoomIsRefused) {
    SKIP_UNLESS_COUNTING();
    const support::Mesh small = support::sphere_mesh(4, 6, 1.0f),
                        large = support::sphere_mesh(12, 12, 1.0f);
    auto draw = [](Device *device, const support::Mesh &m) {
        return device_draw_mesh(device, m.vertices.data(), m.vertex_count(), m.indices.data(),
                                m.triangle_count());
    };
    test_support::GuardedFrame frame(96, 64, {.prefill = test_support::Prefill::numbered});
    Device &device = frame.device;
    device.mode = MODE_WIREFRAME | MODE_COLOR;
    scene_place_camera(&device, 3.0f, 0, 0);
    ASSERT_EQ(draw(&device, small), MESH_OK);
    frame.reset(0x123456);
    const Corner *room = device.mesh_corners;

    refuse_malloc = true;
    arm();
    const int refused = draw(&device, large);
    disarm();
    refuse_malloc = false;
    EXPECT_EQ(refused, MESH_NO_MEMORY);
    EXPECT_TRUE(frame.written().empty());
    EXPECT_EQ(frame.depth_bits(), std::vector<uint32_t>(frame.pixel_count(), 0u));
    EXPECT_EQ(device.mesh_corners, room);
    EXPECT_EQ(device.mesh_capacity, small.vertex_count());

    EXPECT_EQ(draw(&device, small), MESH_OK);
    EXPECT_FALSE(frame.written().empty());
    EXPECT_EQ(draw(&device, large), MESH_OK);
    EXPECT_EQ(device.mesh_capacity, large.vertex_count());
    EXPECT_TRUE(frame.guards_intact());
}

// A mipmap chain is the device's one allocation for a texture: made when a mipmapped filter first
// needs it, grown only for a larger texture, never per frame. Where its memory cannot be had,
// device_set_texture and device_set_filter refuse and keep what they had.
TEST(Allocation, MipmapChainsGrowOnlyAndARefusedOneKeepsTheBinding) {
    SKIP_UNLESS_COUNTING();
    std::vector<uint32_t> small(64 * 32, 0x336699u), large(128 * 64, 0x996633u);
    test_support::GuardedFrame frame(96, 64);
    Device &device = frame.device;
    ASSERT_TRUE(device_set_texture(&device, small.data(), 4 * 64, 64, 32));
    scene_place_camera(&device, 3.0f, 0, 0);
    const int modes[] = {MODE_TEXTURE, MODE_TEXTURE | MODE_COLOR | MODE_MODULATE};

    // Counted while armed (every try, refused ones too); checked after, since a failing check
    // allocates its message.
    long counts[4];
    bool taken[7];
    arm();
    taken[0] = device_set_filter(&device, FILTER_BILINEAR, FILTER_BILINEAR_MIPMAP_LINEAR);
    counts[0] = allocations.load();
    const uint32_t *chain = device.tex_chain;
    taken[1] = device_set_texture(&device, small.data(), 4 * 64, 64, 32) &&
               device_set_texture(&device, small.data(), 4 * 32, 32, 32);
    for (int mode : modes)
        for (int step = 0; step < 16; step++) {
            device.mode = mode;
            scene_draw_cube(&device, 0.4f * static_cast<float>(step));
        }
    counts[1] = allocations.load();
    const uint32_t *chain_after = device.tex_chain;
    refuse_malloc = true;
    taken[2] = device_set_texture(&device, large.data(), 4 * 128, 128, 64);
    refuse_malloc = false;
    const uint32_t *kept_row0 = device.texel_rows[0], *kept_chain = device.tex_chain;
    const int kept_width = device.tex_width, kept_levels = device.tex_level_count;
    taken[3] = device_set_filter(&device, FILTER_NEAREST, FILTER_NEAREST);
    taken[4] = device_set_texture(&device, large.data(), 4 * 128, 128, 64);
    counts[2] = allocations.load();
    refuse_malloc = true;
    taken[5] = device_set_filter(&device, FILTER_BILINEAR, FILTER_NEAREST_MIPMAP_NEAREST);
    refuse_malloc = false;
    const int magnify = device.magnify, minify = device.minify;
    taken[6] = device_set_filter(&device, FILTER_BILINEAR, FILTER_NEAREST_MIPMAP_NEAREST);
    counts[3] = allocations.load();
    disarm();

    EXPECT_TRUE(taken[0] && taken[1]);
    EXPECT_EQ(counts[0], 1) << "the chain, made for the filter";
    EXPECT_EQ(counts[1], 1) << "rebinding within its room and drawing under mipmaps";
    EXPECT_EQ(chain_after, chain) << "the chain made again in place";
    EXPECT_FALSE(taken[2]) << "a larger texture whose chain cannot be had";
    EXPECT_EQ(kept_row0, small.data()) << "the binding kept";
    EXPECT_EQ(kept_width, 32);
    EXPECT_EQ(kept_levels, mipmap_level_count(32, 32));
    EXPECT_EQ(kept_chain, chain);
    EXPECT_TRUE(taken[3] && taken[4]);
    EXPECT_EQ(counts[2], 2) << "the refused try; a plain filter makes no chain";
    EXPECT_FALSE(taken[5]) << "a mipmapped filter whose chain cannot be had";
    EXPECT_EQ(magnify, FILTER_NEAREST) << "the filters kept";
    EXPECT_EQ(minify, FILTER_NEAREST);
    EXPECT_TRUE(taken[6]);
    EXPECT_EQ(counts[3], 4) << "a refused try, then the larger chain";
    EXPECT_EQ(releases.load(), 1) << "the smaller freed";
    EXPECT_EQ(device.tex_level_count, mipmap_level_count(128, 64));
    EXPECT_TRUE(frame.guards_intact());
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
            ASSERT_EQ(device_thread_count(&device),
                      split_everything ? threads : test_support::capped_threads(threads));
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

// A mesh on four threads (no more than the processors when the device splits by its own
// thresholds): once the first mesh has been drawn, 1,000 frames of a clear and a
// sphere of a few thousand triangles, textured (with colour and lines in turn), its back faces
// culled, and cut at the near plane as the camera comes close, allocate nothing on any thread,
// whether the device splits its work by its own thresholds or splits everything.
TEST(Allocation, ThousandFramesOfAThreadedMeshAllocateNothing) {
    SKIP_UNLESS_COUNTING();
    constexpr int threads = 4;
    const support::Mesh sphere = support::sphere_mesh(24, 48, 1.2f);
    for (bool split_everything : {false, true}) {
        SCOPED_TRACE(split_everything ? "everything split" : "the device's own split");
        test_support::GuardedFrame frame(320, 240);
        Device &device = frame.device;
        if (split_everything)
            test_support::split_everything(&device, threads);
        else
            device_set_threads(&device, threads);
        ASSERT_EQ(device_thread_count(&device),
                  split_everything ? threads : test_support::capped_threads(threads));
        scene_make_checker(&device);
        device_set_clipping(&device, CLIP_CUT);
        device_set_culling(&device, CULL_BACK);
        auto draw = [&] {
            return device_draw_mesh(&device, sphere.vertices.data(), sphere.vertex_count(),
                                    sphere.indices.data(), sphere.triangle_count());
        };
        scene_place_camera(&device, 3.0f, 0, 0);
        ASSERT_EQ(draw(), MESH_OK);

        const int modes[] = {MODE_TEXTURE, MODE_TEXTURE | MODE_WIREFRAME, MODE_TEXTURE | MODE_COLOR,
                             MODE_TEXTURE | MODE_COLOR | MODE_WIREFRAME};
        arm();
        for (int frame_index = 0; frame_index < 1000; frame_index++) {
            const float step = static_cast<float>(frame_index);
            device.mode = modes[frame_index % 4];
            device_clear(&device, 1);
            // From 3.5 down to 1.5, where the near plane cuts into the sphere.
            scene_place_camera(&device, 3.5f - 0.002f * step, 0.3f, 0.2f);
            mat4_rotation(&device.transform.world, -1.0f, -0.5f, 1.0f, 0.01f * step);
            transform_update(&device.transform);
            EXPECT_EQ(draw(), MESH_OK);
        }
        disarm();
        EXPECT_EQ(allocations.load(), 0);
        EXPECT_EQ(releases.load(), 0);
        EXPECT_TRUE(frame.guards_intact());
    }
}

} // namespace
