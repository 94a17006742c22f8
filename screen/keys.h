#pragma once

// The Windows virtual-key codes the demo reads from screen_keys; every backend reports keys by
// these codes.
enum : int {
    KEY_ESCAPE = 27,
    KEY_SPACE = 32,
    KEY_LEFT = 37,
    KEY_UP = 38,
    KEY_RIGHT = 39,
    KEY_DOWN = 40
};
