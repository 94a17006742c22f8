#include "screen/system_keys.h"

#include "screen/keys.h"

bool screen_system_key(int vk, bool alt_held) {
    const int key = vk & 0x1FF;
    // Alt's own press comes while Alt is down, so Windows counts it too; F10 opens the menu.
    return alt_held || key == KEY_ALT || key == KEY_F1 + 9;
}
