// The frame loop on the headless screen: which frame shows which state, and how the loop ends.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "raster/device.h"
#include "screen/keys.h"
#include "screen/screen_headless.h"
#include "tests/demo/frame_reference.h"

using namespace orrelin;

namespace {

// The loop pumps twice a frame: frame k (from 1) reads the keys as pump 2k - 1 left them and
// presents with pump 2k; pump 0 is the open's.
int read_pump(int frame) {
    return 2 * frame - 1;
}
int present_pump(int frame) {
    return 2 * frame;
}

struct State {
    int mode;
    float angle;
    float distance;
    bool operator==(const State &) const = default;
};

const State start = {MODE_WIREFRAME, 1.0f, 3.5f};
const float nearer = 3.5f - 0.01f;
const float nearer2 = nearer - 0.01f;
const float farther = 3.5f + 0.01f;

struct KeyEvent {
    int pump;
    int vk;
    int down;
};

// Runs the demo on the headless screen for a number of frames and names each presented frame by
// the state whose rendering it equals bit for bit (or -1 when it equals none of them).
class FrameLoop : public ::testing::Test {
  protected:
    void SetUp() override { screen_headless_reset(); }
    void TearDown() override { screen_headless_reset(); }

    void expect(const std::vector<State> &states) {
        for (const State &s : states) {
            bool known = false;
            for (const State &c : candidates_) known = known || c == s;
            if (!known) {
                candidates_.push_back(s);
                images_.push_back(reference_.render(s.mode, s.angle, s.distance));
            }
        }
    }

    // Returns demo_run's result; shown_ gets one entry per present.
    int run(const std::vector<KeyEvent> &events, int frames) {
        for (const KeyEvent &e : events) screen_headless_queue_key(e.pump, e.vk, e.down);
        screen_headless_close_after(frames);
        screen_headless_on_present(&FrameLoop::on_present, this);
        shown_.clear();
        return demo_run();
    }

    std::vector<int> indices_of(const std::vector<State> &states) const {
        std::vector<int> out;
        for (const State &s : states) {
            int found = -1;
            for (size_t i = 0; i < candidates_.size(); ++i) {
                if (candidates_[i] == s) found = static_cast<int>(i);
            }
            out.push_back(found);
        }
        return out;
    }

    // Runs and checks that frame i shows states[i].
    void run_and_check(const std::vector<KeyEvent> &events, const std::vector<State> &states) {
        expect(states);
        ASSERT_EQ(run(events, static_cast<int>(states.size())), 0);
        EXPECT_EQ(shown_, indices_of(states));
    }

    std::vector<int> shown_;

  private:
    static void on_present(int, const uint32_t *pixels, void *user) {
        auto *self = static_cast<FrameLoop *>(user);
        size_t bytes =
            static_cast<size_t>(FrameReference::width) * FrameReference::height * sizeof(uint32_t);
        int match = -1;
        for (size_t i = 0; i < self->images_.size() && match < 0; ++i) {
            if (std::memcmp(self->images_[i].data(), pixels, bytes) == 0)
                match = static_cast<int>(i);
        }
        self->shown_.push_back(match);
    }

    FrameReference reference_;
    std::vector<State> candidates_;
    std::vector<std::vector<uint32_t>> images_;
};

State with_mode(int mode) {
    return {mode, start.angle, start.distance};
}

constexpr int W = MODE_WIREFRAME, T = MODE_TEXTURE, C = MODE_COLOR;

struct SpaceCase {
    std::string name;
    std::vector<KeyEvent> events;
    std::vector<int> modes; // the mode shown by each frame
};

TEST_F(FrameLoop, SpaceAdvancesTheModeOncePerPressSeen) {
    const SpaceCase cases[] = {
        {"held for many frames, then pressed again after one frame seen up",
         {{read_pump(2), KEY_SPACE, 1},
          {read_pump(9), KEY_SPACE, 0},
          {read_pump(11), KEY_SPACE, 1}},
         {W, T, T, T, T, T, T, T, T, T, C, C}},
        {"released and pressed again between two reads does not re-arm it",
         {{read_pump(2), KEY_SPACE, 1},
          {present_pump(3), KEY_SPACE, 0},
          {read_pump(4), KEY_SPACE, 1}},
         {W, T, T, T, T}},
        {"pressed and released within one pump is never seen",
         {{read_pump(2), KEY_SPACE, 1}, {read_pump(2), KEY_SPACE, 0}},
         {W, W, W, W}},
        {"pressed by a present's pump, released before the next read, is never seen",
         {{present_pump(2), KEY_SPACE, 1}, {read_pump(3), KEY_SPACE, 0}},
         {W, W, W, W}},
        {"seen down by a single read changes the mode in that frame",
         {{read_pump(2), KEY_SPACE, 1}, {present_pump(2), KEY_SPACE, 0}},
         {W, T, T}},
        {"three presses come back to wireframe",
         {{read_pump(2), KEY_SPACE, 1},
          {read_pump(3), KEY_SPACE, 0},
          {read_pump(4), KEY_SPACE, 1},
          {read_pump(5), KEY_SPACE, 0},
          {read_pump(6), KEY_SPACE, 1},
          {read_pump(7), KEY_SPACE, 0}},
         {W, T, T, C, C, W, W}},
    };
    for (const SpaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        screen_headless_reset();
        std::vector<State> states;
        for (int m : c.modes) states.push_back(with_mode(m));
        run_and_check(c.events, states);
    }
}

struct MoveCase {
    std::string name;
    int vk;
    int frames_held; // down for the reads of frames 2 .. frames_held + 1
    std::vector<State> states;
};

// The camera is placed before the keys are read, so a distance shows one frame after the key;
// the angle and the mode are applied before the cube is drawn, so they show at once.
TEST_F(FrameLoop, DistanceShowsOneFrameLateAngleAtOnce) {
    const MoveCase cases[] = {
        {"Up, two frames",
         KEY_UP,
         2,
         {start, start, {W, 1.0f, nearer}, {W, 1.0f, nearer2}, {W, 1.0f, nearer2}}},
        {"Down, one frame", KEY_DOWN, 1, {start, start, {W, 1.0f, farther}, {W, 1.0f, farther}}},
        {"Left, one frame", KEY_LEFT, 1, {start, {W, 1.0f + 0.01f, 3.5f}, {W, 1.0f + 0.01f, 3.5f}}},
        {"Right, two frames",
         KEY_RIGHT,
         2,
         {start,
          {W, 1.0f - 0.01f, 3.5f},
          {W, (1.0f - 0.01f) - 0.01f, 3.5f},
          {W, (1.0f - 0.01f) - 0.01f, 3.5f}}},
    };
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        screen_headless_reset();
        run_and_check({{read_pump(2), c.vk, 1}, {read_pump(2 + c.frames_held), c.vk, 0}}, c.states);
    }
}

TEST_F(FrameLoop, OppositeKeysHeldTogetherComeBackExactly) {
    // Up and Down held for 30 frames: every frame the distance drops by 0.01 and rises again to
    // exactly 3.5; Left and Right do the same to the angle, adding first. Up stays down one frame
    // longer: the step from exactly 3.5 shows in the last frame.
    const int held = 30;
    std::vector<KeyEvent> events;
    for (int vk : {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}) {
        events.push_back({read_pump(2), vk, 1});
        if (vk != KEY_UP) events.push_back({read_pump(2 + held), vk, 0});
    }
    events.push_back({read_pump(3 + held), KEY_UP, 0});
    std::vector<State> states(static_cast<size_t>(held) + 2, start);
    states.push_back({W, 1.0f, nearer});
    run_and_check(events, states);
}

struct EndCase {
    std::string name;
    int pump;
    bool close; // a close request, else Escape down
    int bound;  // presents after which the headless screen closes by itself
    int frames; // frames the loop runs
};

TEST_F(FrameLoop, CloseOrEscapeLetsTheFrameFinishAndReturnsZero) {
    const EndCase cases[] = {
        {"close request read by frame 3", read_pump(3), true, 10, 3},
        {"close request by frame 3's present", present_pump(3), true, 10, 3},
        {"Escape read by frame 3", read_pump(3), false, 10, 3},
        {"Escape by frame 3's present", present_pump(3), false, 10, 3},
        {"close request while the window opens", 0, true, 10, 0},
        {"Escape held while the window opens is forgotten", 0, false, 4, 4},
    };
    expect({start});
    for (const EndCase &c : cases) {
        SCOPED_TRACE(c.name);
        screen_headless_reset();
        if (c.close) {
            screen_headless_queue_close(c.pump);
        } else {
            screen_headless_queue_key(c.pump, KEY_ESCAPE, 1);
        }
        EXPECT_EQ(run({}, c.bound), 0);
        EXPECT_EQ(screen_headless_presents(), c.frames);
        EXPECT_EQ(screen_headless_sleeps(), c.frames);
        // Every frame, the last one included, was drawn in full.
        EXPECT_EQ(shown_, std::vector<int>(static_cast<size_t>(c.frames), 0));
    }
}

TEST_F(FrameLoop, FailedOpenReturnsMinusOneBeforeAnyFrame) {
    for (int result : {-1, -2, -3}) {
        SCOPED_TRACE(result);
        screen_headless_reset();
        screen_headless_fail_open(result);
        EXPECT_EQ(run({}, 1), -1);
        // The open's pump is never reached, and no frame is pumped, drawn, shown or slept.
        EXPECT_EQ(screen_headless_pumps(), 0);
        EXPECT_EQ(screen_headless_presents(), 0);
        EXPECT_EQ(screen_headless_sleeps(), 0);
    }
}

} // namespace
