// The model loop's first frame is orrelin-frame's frame of the same model and view options, the
// antialiased one included: the demo and the tool show one picture.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "model/model.h"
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

} // namespace
