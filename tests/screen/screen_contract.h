#pragma once

// The hooks through which the contract tests (tests/screen/screen_contract_test.cpp) drive a
// backend's window as a user would. Every test program that compiles those tests defines these
// once, for the backend it links, and names the tests' suite by defining ORRELIN_SCREEN_CONTRACT.

#include <functional>

// Readies the process for windows before each test (a display server of its own, say); false
// fails the test.
bool screen_contract_prepare();

// Undoes screen_contract_prepare after each test, once the screen is closed.
void screen_contract_finish();

// Presses (down) or releases the key with Windows virtual-key code vk, as the keyboard does, for
// whichever window has the focus. The tests ask for KEY_LEFT and KEY_SPACE.
void screen_contract_key(int vk, bool down);

// Moves the pointer to (x, y) of the screen's window's client area, as the user does.
void screen_contract_pointer(int x, int y);

// Presses (down) or releases the left button wherever the pointer is.
void screen_contract_button(bool down);

// Turns the wheel by steps notches (positive away from the user) wherever the pointer is.
void screen_contract_wheel(int steps);

// Resizes the screen's window to a client area of width x height, as its user would by its frame.
void screen_contract_resize(int width, int height);

// Moves the keyboard focus away from the screen's window, as a user switching to another does.
void screen_contract_take_focus();

// Pumps the screen until done() holds; false when it still does not after the backend's timeout.
bool screen_contract_pump_until(const std::function<bool()> &done);

// How many windows of the screen exist now.
int screen_contract_windows();
