// Runs the real frame loop on the headless screen for a fixed number of frames (200 unless given
// as the first argument), pressing Space, the arrows and finally closing the window on the way,
// so that every draw mode is drawn. Exits 0 when the loop ran and ended as planned. Used under
// valgrind, where a run takes a while, and as a plain test.

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "demo/demo.h"
#include "screen/screen.h"
#include "screen/screen_headless.h"

int main(int argc, char **argv) {
    enum { SPACE = 32, LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40 };
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    if (frames < 1) return 2;

    screen_headless_reset();
    // Frame k reads the keys that pump 2k - 1 leaves.
    const int third = frames / 3 > 0 ? frames / 3 : 1;
    for (int frame : {third, 2 * third}) {
        screen_headless_queue_key(2 * frame - 1, SPACE, 1);
        screen_headless_queue_key(2 * frame + 1, SPACE, 0);
    }
    screen_headless_queue_key(1, LEFT, 1);
    screen_headless_queue_key(2 * third - 1, LEFT, 0);
    screen_headless_queue_key(2 * third - 1, RIGHT, 1);
    screen_headless_queue_key(1, UP, 1);
    screen_headless_queue_key(third, UP, 0);
    screen_headless_queue_key(2 * third, DOWN, 1);
    screen_headless_close_after(frames);

    const int result = demo_run();
    const int presents = screen_headless_presents();
    screen_headless_reset();
    screen_close();
    if (result != 0 || presents != frames) {
        std::fprintf(stderr, "frame loop returned %d after %d of %d frames\n", result, presents,
                     frames);
        return 1;
    }
    return 0;
}
