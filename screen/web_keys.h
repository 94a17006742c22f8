#pragma once

// The web screen's key table: the Windows virtual-key code (screen/keys.h) that a browser key
// event reports, from the event's code, which names the physical key whatever the layout. Pure C++,
// so its tests run on every build.

// The code for a KeyboardEvent.code such as "ArrowLeft" or "KeyA", or 0 when the key is not
// reported. A null code has none.
int screen_web_virtual_key(const char *code);

