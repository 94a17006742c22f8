// The model loop's first frame is orrelin-frame's frame of the same model and view options, the
// antialiased one included: the demo and the tool show one picture. Later frames too, after the
// keys, a drag and the wheel have moved the view (by the viewer's rates, on a clock of the test's
// own) and after the window has been resized: each is the tool's frame of that view at that size.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/viewer.h"
#include "model/model.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/screen_headless.h"
#include "tools/frame.h"

using namespace orrelin;

namespace {

std::vector<uint32_t> first_frame;

void keep_frame(int, const uint32_t *pixels, void *) {
    if (first_frame.empty()) first_frame.assign(pixels, pixels + 960 * 720);
}

TEST(ModelLoop, FirstFrameIsTheToolsFrame) {
    Model model;
    std::string error;
    ASSERT_TRUE(model_load(&model, ORRELIN_SOURCE_DIR "/tests/models/crate.obj", &error)) << error;
    DemoModelOptions lens;
    lens.view.fov = 25 * MODEL_DEGREE;
    DemoModelOptions backed;
    backed.view.background = MODEL_BACKGROUND_COLOR;
    backed.view.background_color = 0x336699;
    backed.antialias = 2;
    for (const DemoModelOptions &options : {DemoModelOptions{}, lens, backed}) {
        SCOPED_TRACE(options.antialias);
        screen_headless_reset();
        first_frame.clear();
        screen_headless_on_present(keep_frame, nullptr);
        screen_headless_close_after(1);
        ASSERT_EQ(demo_run_model(&model, &options), 0);
        screen_headless_reset();
        screen_close();

        ModelFrameSettings settings = {model_default_mode(&model), options.view, 960, 720};
        settings.antialias = options.antialias;
        Device device;
        ModelFrame frame;
        frame_render_model(&device, &frame, &model, &settings);
        ASSERT_EQ(first_frame.size(), 960u * 720);
        bool same = true;
        for (int y = 0; y < 720 && same; y++)
            same = std::memcmp(device.frame_rows[y], first_frame.data() + y * 960, 960 * 4) == 0;
        EXPECT_TRUE(same) << "the demo's first frame is not the tool's";
        device_release(&device);
    }
}

// The last frame the loop presented, and its size.
struct Shown {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
};

void keep_last(int, const uint32_t *pixels, void *user) {
    auto *shown = static_cast<Shown *>(user);
    shown->width = screen_width;
    shown->height = screen_height;
    shown->pixels.assign(pixels, pixels + static_cast<size_t>(screen_width) * screen_height);
}

// A clock that goes on by a 64th of a second each time it is read: an exact step in float.
constexpr float tick = 1.0f / 64;
double ticking(void *user) {
    auto *reads = static_cast<int *>(user);
    return (*reads)++ * static_cast<double>(tick);
}

// The tool's frame of the model from view at width x height, antialiased by n.
bool equals_tool_frame(const Model *model, const DemoModelOptions &options,
                       const orrelin::ModelView &view, const Shown &shown) {
    ModelFrameSettings settings = {model_default_mode(model), view, shown.width, shown.height};
    settings.antialias = options.antialias;
    Device device;
    ModelFrame frame;
    frame_render_model(&device, &frame, model, &settings);
    bool same = shown.pixels.size() == static_cast<size_t>(shown.width) * shown.height;
    for (int y = 0; y < shown.height && same; y++)
        same = std::memcmp(device.frame_rows[y], shown.pixels.data() + y * shown.width,
                           static_cast<size_t>(shown.width) * 4) == 0;
    device_release(&device);
    return same;
}

// What a case does through the headless screen, and the views its frames then show: frame k
// reads what pump 2k - 1 left, and each frame's step is one tick.
struct Case {
    const char *what;
    void (*queue)();
    int frames;
    void (*expect)(orrelin::ModelView *view); // the last frame's view, from the first's
    int width, height;                        // the last frame's size
};

const Case cases[] = {
    {"Left held for 20 frames of 60",
     [] {
         screen_headless_queue_key(1, KEY_LEFT, 1);
         screen_headless_queue_key(2 * 20 + 1, KEY_LEFT, 0);
     },
     60,
     [](orrelin::ModelView *view) {
         const ViewerInput left = {1, 0, 0, 0, 0, 0, 0};
         for (int k = 0; k < 20; k++) viewer_update(view, &left, tick);
     },
     960, 720},
    {"a drag across and down in one frame",
     [] {
         screen_headless_queue_pointer(1, 100, 100);
         screen_headless_queue_button(1, 1);
         screen_headless_queue_pointer(1, 160, 130);
         screen_headless_queue_button(1, 0);
     },
     3,
     [](orrelin::ModelView *view) {
         const ViewerInput drag = {0, 0, 0, 0, 60, 30, 0};
         viewer_update(view, &drag, tick);
     },
     960, 720},
    {"two wheel steps away", [] { screen_headless_queue_wheel(1, 2); }, 3,
     [](orrelin::ModelView *view) {
         const ViewerInput wheel = {0, 0, 0, 0, 0, 0, 2};
         viewer_update(view, &wheel, tick);
     },
     960, 720},
    {"a resize to 640 x 400 after a wheel step",
     [] {
         screen_headless_queue_wheel(1, 1);
         screen_headless_queue_resize(3, 640, 400);
     },
     3,
     [](orrelin::ModelView *view) {
         const ViewerInput wheel = {0, 0, 0, 0, 0, 0, 1};
         viewer_update(view, &wheel, tick);
     },
     640, 400},
    {"a resize to a tall 300 x 500, then back",
     [] {
         screen_headless_queue_resize(3, 300, 500);
         screen_headless_queue_resize(7, 960, 720);
         screen_headless_queue_resize(9, 300, 500);
     },
     5, [](orrelin::ModelView *) {}, 300, 500},
};

TEST(ModelLoop, LaterFramesAreTheToolsFramesOfTheirViewAndSize) {
    Model model;
    std::string error;
    ASSERT_TRUE(model_load(&model, ORRELIN_SOURCE_DIR "/tests/models/crate.obj", &error)) << error;
    for (int antialias : {1, 2}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", antialias " << antialias);
            int reads = 0;
            DemoModelOptions options;
            options.antialias = antialias;
            options.clock = ticking;
            options.clock_user = &reads;
            screen_headless_reset();
            c.queue();
            Shown shown;
            screen_headless_on_present(keep_last, &shown);
            screen_headless_close_after(c.frames);
            ASSERT_EQ(demo_run_model(&model, &options), 0);
            screen_headless_reset();
            screen_close();
            EXPECT_EQ(reads, c.frames + 1) << "the clock is read once a frame, and once before";

            ASSERT_EQ(shown.width, c.width);
            ASSERT_EQ(shown.height, c.height);
            orrelin::ModelView view = options.view;
            c.expect(&view);
            EXPECT_TRUE(equals_tool_frame(&model, options, view, shown))
                << "the frame is not the tool's frame of its view";
        }
    }
}

// The cube's window keeps its size: a resize asked of it changes nothing the loop draws into.
TEST(ModelLoop, OnlyTheViewersWindowIsResizable) {
    screen_headless_reset();
    screen_headless_queue_resize(1, 640, 400);
    Shown shown;
    screen_headless_on_present(keep_last, &shown);
    screen_headless_close_after(3);
    ASSERT_EQ(demo_run(), 0);
    screen_headless_reset();
    screen_close();
    EXPECT_EQ(shown.width, 960);
    EXPECT_EQ(shown.height, 720);
}

} // namespace
