// The Win32 screen backend against the real USER and GDI (run under Wine on Linux): the window it
// makes, the bitmap behind the pixel memory, the message pump and the failure states. The
// contract tests' hooks are here too.

#include "screen/screen_win32.h"

#include <gtest/gtest.h>

#include "screen/keys.h"
#include "tests/screen/screen_contract.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

const wchar_t class_name[] = L"SCREEN3.1415926";
const wchar_t title[] = L"Orrelin v1.0";

// A second top-level window of this thread, shown, for the focus to move to.
HWND other_window = nullptr;

BOOL CALLBACK count_screen_window(HWND window, LPARAM count) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wcscmp(name, class_name) == 0) ++*reinterpret_cast<int *>(count);
    return TRUE;
}

} // namespace

// The contract tests' hooks: key messages go where the system sends the keyboard's, to the window
// with the focus, and the focus moves to a second window of the thread.
bool screen_contract_prepare() {
    return true;
}

void screen_contract_finish() {
    if (other_window) DestroyWindow(other_window);
    other_window = nullptr;
}

void screen_contract_key(int vk, bool down) {
    if (HWND focus = GetFocus())
        PostMessageW(focus, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), 0);
}

// The pointer's messages go to the screen's window as the system posts them, at the place last
// moved to; a resize is the call a user's drag of the frame ends in.
namespace {
LPARAM pointer_place = 0;
} // namespace

void screen_contract_pointer(int x, int y) {
    pointer_place = MAKELPARAM(x, y);
    PostMessageW(screen_window, WM_MOUSEMOVE, 0, pointer_place);
}

void screen_contract_button(bool down) {
    PostMessageW(screen_window, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0,
                 pointer_place);
}

void screen_contract_wheel(int steps) {
    for (int i = 0; i < (steps > 0 ? steps : -steps); ++i) {
        const short delta = steps > 0 ? WHEEL_DELTA : -WHEEL_DELTA;
        PostMessageW(screen_window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)),
                     pointer_place);
    }
}

void screen_contract_resize(int width, int height) {
    RECT rect = {0, 0, width, height};
    AdjustWindowRect(&rect, static_cast<DWORD>(GetWindowLongW(screen_window, GWL_STYLE)), FALSE);
    SetWindowPos(screen_window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void screen_contract_take_focus() {
    if (!other_window) {
        other_window =
            CreateWindowExW(0, L"STATIC", L"another window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                            200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ASSERT_NE(other_window, nullptr);
    SetForegroundWindow(other_window);
    SetFocus(other_window);
}

bool screen_contract_pump_until(const std::function<bool()> &done) {
    screen_pump();
    return done();
}

int screen_contract_windows() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), count_screen_window, reinterpret_cast<LPARAM>(&count));
    return count;
}

namespace {

// Each test starts from a process with no screen window and no screen class: a close removes both.
class ScreenWin32 : public ::testing::Test {
  protected:
    void TearDown() override { screen_close(); }
};

bool class_registered() {
    WNDCLASSW info = {};
    return GetClassInfoW(GetModuleHandleW(nullptr), class_name, &info) != 0;
}

void post(UINT message, WPARAM wparam) {
    ASSERT_TRUE(PostMessageW(screen_window, message, wparam, 0));
}

TEST_F(ScreenWin32, OpenShowsACentredFixedCaptionWindowOverZeroedPixels) {
    screen_keys[KEY_ESCAPE] = 1;
    ASSERT_EQ(screen_open(960, 720, title), 0);
    ASSERT_NE(screen_window, nullptr);

    wchar_t text[64] = {};
    GetWindowTextW(screen_window, text, 64);
    EXPECT_EQ(std::wstring(text), title);
    GetClassNameW(screen_window, text, 64);
    EXPECT_EQ(std::wstring(text), class_name);
    EXPECT_EQ(GetClassLongPtrW(screen_window, GCL_STYLE),
              static_cast<ULONG_PTR>(CS_BYTEALIGNCLIENT));
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(GetClassLongPtrW(screen_window, GCLP_HBRBACKGROUND)),
              GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(screen_window, GCLP_HCURSOR)),
              LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(reinterpret_cast<HMODULE>(GetClassLongPtrW(screen_window, GCLP_HMODULE)),
              GetModuleHandleW(nullptr));
    EXPECT_EQ(GetClassLongPtrW(screen_window, GCLP_HICON), 0u);
    EXPECT_EQ(GetClassLongPtrW(screen_window, GCL_CBCLSEXTRA), 0u);
    EXPECT_EQ(GetClassLongPtrW(screen_window, GCL_CBWNDEXTRA), 0u);
    EXPECT_EQ(GetWindowLongW(screen_window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetForegroundWindow(), screen_window);

    // Title bar, system menu and minimise box; no sizing border, no maximise box.
    const LONG style = GetWindowLongW(screen_window, GWL_STYLE);
    const LONG shape =
        WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_VISIBLE;
    EXPECT_EQ(style & shape, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE);
    EXPECT_TRUE(IsWindowVisible(screen_window));

    RECT client = {};
    GetClientRect(screen_window, &client);
    EXPECT_EQ(client.right - client.left, 960);
    EXPECT_EQ(client.bottom - client.top, 720);

    RECT outer = {};
    GetWindowRect(screen_window, &outer);
    const int outer_width = outer.right - outer.left;
    const int outer_height = outer.bottom - outer.top;
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - outer_width) / 2);
    const int y = (GetSystemMetrics(SM_CYSCREEN) - outer_height) / 2;
    EXPECT_EQ(outer.top, y < 0 ? 0 : y);

    // A top-down 32-bit section selected into the memory context; its bits are the pixel memory.
    DIBSECTION section = {};
    ASSERT_EQ(GetObjectW(screen_bitmap, sizeof section, &section),
              static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmBits, static_cast<void *>(screen_pixels));
    EXPECT_EQ(section.dsBm.bmWidth, 960);
    EXPECT_EQ(section.dsBm.bmHeight, 720);
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(section.dsBmih.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(GetCurrentObject(screen_dc, OBJ_BITMAP), static_cast<HGDIOBJ>(screen_bitmap));
    EXPECT_NE(screen_old_bitmap, nullptr);

    EXPECT_EQ(screen_width, 960);
    EXPECT_EQ(screen_height, 720);
    EXPECT_EQ(screen_pitch, 960 * 4);
    EXPECT_EQ(screen_exit, 0);
    int keys_down = 0;
    for (int key : screen_keys) keys_down += key != 0;
    EXPECT_EQ(keys_down, 0);
    int lit = 0;
    for (int i = 0; i < 960 * 720; i++) lit += screen_pixels[i] != 0;
    EXPECT_EQ(lit, 0);

    // GDI drawing into the memory context lands where the rasterizer expects it: row 0 on top,
    // each pixel one 0x00RRGGBB word.
    SetPixelV(screen_dc, 3, 0, RGB(0x12, 0x34, 0x56));
    SetPixelV(screen_dc, 0, 719, RGB(0xAB, 0xCD, 0xEF));
    GdiFlush();
    EXPECT_EQ(screen_pixels[3], 0x00123456u);
    EXPECT_EQ(screen_pixels[719 * 960], 0x00ABCDEFu);
}

// A window taller and wider than the screen: the top is clamped to the screen's top edge, the left
// edge is not clamped, so the window sticks out on both sides by about the same amount.
TEST_F(ScreenWin32, WindowLargerThanTheScreenKeepsItsTopOnScreen) {
    const int width = GetSystemMetrics(SM_CXSCREEN) - 2;
    const int height = GetSystemMetrics(SM_CYSCREEN) - 10;
    RECT expected = {0, 0, width, height};
    AdjustWindowRect(&expected, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE);
    const int outer_width = expected.right - expected.left;
    const int outer_height = expected.bottom - expected.top;
    ASSERT_GT(outer_width, GetSystemMetrics(SM_CXSCREEN));
    ASSERT_GT(outer_height, GetSystemMetrics(SM_CYSCREEN));

    ASSERT_EQ(screen_open(width, height, title), 0);
    RECT outer = {};
    GetWindowRect(screen_window, &outer);
    EXPECT_EQ(outer.top, 0);
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - outer_width) / 2);
    EXPECT_LT(outer.left, 0);
    // The size itself is the window system's to limit (its maximum tracking size), so not checked.
}

TEST_F(ScreenWin32, CloseReleasesEverythingAndLeavesTheCloseFlag) {
    EXPECT_EQ(screen_close(), 0); // nothing open: nothing to do
    ASSERT_EQ(screen_open(64, 48, title), 0);
    HWND window = screen_window;
    screen_exit = 1;
    screen_keys[KEY_SPACE] = 1;

    EXPECT_EQ(screen_close(), 0);
    EXPECT_EQ(screen_window, nullptr);
    EXPECT_EQ(screen_dc, nullptr);
    EXPECT_EQ(screen_bitmap, nullptr);
    EXPECT_EQ(screen_old_bitmap, nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(class_registered());
    EXPECT_EQ(screen_pixels, nullptr);
    EXPECT_EQ(screen_width, 0);
    EXPECT_EQ(screen_height, 0);
    EXPECT_EQ(screen_pitch, 0);
    EXPECT_EQ(screen_exit, 1);
    EXPECT_EQ(screen_keys[KEY_SPACE], 0);
    EXPECT_EQ(screen_close(), 0);
}

// Closed, a present has no window to copy to (GetDC(null) would be the whole screen's context),
// and neither it nor a pump takes the thread's messages: they are not the screen's.
TEST_F(ScreenWin32, AfterACloseNoPresentOrPumpTakesTheThreadsMessages) {
    ASSERT_EQ(screen_open(64, 48, title), 0);
    EXPECT_EQ(screen_close(), 0);
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_APP, 7, 0));
    screen_present();
    screen_pump();
    MSG msg = {};
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(ScreenWin32, SecondOpenReleasesTheFirstAndRegistersTheClassAgain) {
    ASSERT_EQ(screen_open(64, 48, title), 0);
    HWND first = screen_window;
    ASSERT_EQ(screen_open(32, 16, title), 0);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindowVisible(screen_window));
    EXPECT_TRUE(class_registered());
    DIBSECTION section = {};
    ASSERT_EQ(GetObjectW(screen_bitmap, sizeof section, &section),
              static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmBits, static_cast<void *>(screen_pixels));
    EXPECT_EQ(section.dsBm.bmWidth, 32);
}

// A class of the screen's name that someone else registered: the open fails on it, makes nothing,
// and leaves that class alone.
TEST_F(ScreenWin32, ClassRegisteredElsewhereFailsTheOpen) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = class_name;
    ASSERT_NE(RegisterClassW(&wc), 0);
    EXPECT_EQ(screen_open(64, 48, title), -1);
    EXPECT_EQ(screen_window, nullptr);
    EXPECT_EQ(screen_dc, nullptr);
    EXPECT_EQ(screen_pixels, nullptr);
    EXPECT_EQ(screen_close(), 0);
    EXPECT_TRUE(class_registered());
    ASSERT_TRUE(UnregisterClassW(class_name, GetModuleHandleW(nullptr)));
    EXPECT_EQ(screen_open(64, 48, title), 0);
}

// A size no backend opens: -3 with nothing made (no class, no window, no memory context, no
// bitmap) and the screen closed. Every open costs a window under Wine, so the sizes run without
// one, and one case shows the earlier window closed first.
TEST_F(ScreenWin32, RefusedSizesOpenNothing) {
    const struct {
        int width, height;
    } cases[] = {{0, 720},   {960, 0},   {-960, 720},    {960, -720},    {INT_MIN, INT_MIN},
                 {32768, 1}, {1, 32768}, {32767, 16385}, {65536, 65536}, {INT_MAX, INT_MAX}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        screen_exit = 1;
        EXPECT_EQ(screen_open(c.width, c.height, title), -3);
        EXPECT_EQ(screen_window, nullptr);
        EXPECT_EQ(screen_dc, nullptr);
        EXPECT_EQ(screen_bitmap, nullptr);
        EXPECT_FALSE(class_registered());
        EXPECT_EQ(screen_exit, 1);
        EXPECT_EQ(screen_pixels, nullptr);
        EXPECT_EQ(screen_width, 0);
    }

    ASSERT_EQ(screen_open(64, 48, title), 0);
    HWND earlier = screen_window;
    EXPECT_EQ(screen_open(0, 48, title), -3);
    EXPECT_FALSE(IsWindow(earlier));
    EXPECT_FALSE(class_registered());
    EXPECT_EQ(screen_window, nullptr);
    EXPECT_EQ(screen_dc, nullptr);
    EXPECT_EQ(screen_bitmap, nullptr);
    EXPECT_EQ(screen_old_bitmap, nullptr);
    EXPECT_EQ(screen_pixels, nullptr);
    EXPECT_EQ(screen_width, 0);
}

TEST_F(ScreenWin32, KeyMessagesFollowTheLowNineBitsOfTheCode) {
    ASSERT_EQ(screen_open(64, 48, title), 0);
    const struct {
        const char *what;
        UINT messages[3];
        WPARAM codes[3];
        int key;
        int expected;
    } cases[] = {
        {"down", {WM_KEYDOWN}, {KEY_SPACE}, KEY_SPACE, 1},
        {"auto-repeat", {WM_KEYDOWN, WM_KEYDOWN}, {KEY_LEFT, KEY_LEFT}, KEY_LEFT, 1},
        {"down then up in one pump", {WM_KEYDOWN, WM_KEYUP}, {KEY_UP, KEY_UP}, KEY_UP, 0},
        {"code above 511", {WM_KEYDOWN}, {0x200 + 0x141}, 0x141, 1},
        {"up of a masked code",
         {WM_KEYDOWN, WM_KEYUP},
         {KEY_RIGHT, 0x200 + KEY_RIGHT},
         KEY_RIGHT,
         0},
        {"system key", {WM_SYSKEYDOWN}, {KEY_A + 10}, KEY_A + 10, 0},
        {"F10, a system key", {WM_SYSKEYDOWN}, {KEY_F1 + 9}, KEY_F1 + 9, 0},
        // Space down, then Alt down, then Space up: its release comes as a system key.
        {"up as a system key",
         {WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP},
         {KEY_SPACE, KEY_ALT, KEY_SPACE},
         KEY_SPACE,
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(screen_keys, 0, sizeof screen_keys);
        for (int i = 0; i < 3 && c.messages[i] != 0; i++) post(c.messages[i], c.codes[i]);
        screen_pump();
        EXPECT_EQ(screen_keys[c.key], c.expected);
        EXPECT_EQ(screen_exit, 0);
    }
}

TEST_F(ScreenWin32, PumpStopsAtTheQuitMessageAndLeavesTheRestQueued) {
    ASSERT_EQ(screen_open(64, 48, title), 0);
    post(WM_KEYDOWN, KEY_A);
    ASSERT_TRUE(PostMessageW(nullptr, WM_QUIT, 0, 0));
    post(WM_KEYDOWN, KEY_A + 1);
    screen_pump();
    EXPECT_EQ(screen_keys[KEY_A], 1);
    EXPECT_EQ(screen_keys[KEY_A + 1], 0);
    screen_pump();
    EXPECT_EQ(screen_keys[KEY_A + 1], 1);
    screen_pump(); // an empty queue returns at once
}

TEST_F(ScreenWin32, CloseRequestOnlySetsTheFlag) {
    ASSERT_EQ(screen_open(64, 48, title), 0);
    EXPECT_EQ(SendMessageW(screen_window, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(screen_exit, 1);
    EXPECT_TRUE(IsWindowVisible(screen_window));

    // Close in the system menu arrives as WM_SYSCOMMAND, which the default handling turns into
    // WM_CLOSE.
    screen_exit = 0;
    post(WM_SYSCOMMAND, SC_CLOSE);
    screen_pump();
    EXPECT_EQ(screen_exit, 1);
    EXPECT_TRUE(IsWindow(screen_window));
    screen_present(); // the window still takes frames
    EXPECT_EQ(screen_exit, 1);
}

// A close request and a held key that arrive while the window opens: the flag survives (it is
// cleared before the open's pump), the key does not (the table is cleared after it).
HHOOK creation_hook;
LRESULT CALLBACK post_on_create(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_CREATEWND) {
        HWND window = reinterpret_cast<HWND>(wparam);
        PostMessageW(window, WM_KEYDOWN, KEY_ESCAPE, 0);
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    return CallNextHookEx(creation_hook, code, wparam, lparam);
}

TEST_F(ScreenWin32, MessagesDeliveredDuringTheOpenKeepTheCloseRequestButNotTheKeys) {
    creation_hook = SetWindowsHookExW(WH_CBT, post_on_create, nullptr, GetCurrentThreadId());
    ASSERT_NE(creation_hook, nullptr);
    const int result = screen_open(64, 48, title);
    UnhookWindowsHookEx(creation_hook);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(screen_exit, 1);
    EXPECT_EQ(screen_keys[KEY_ESCAPE], 0);
}

TEST_F(ScreenWin32, PresentCopiesThePixelMemoryTopDownAsZeroRedGreenBlue) {
    ASSERT_EQ(screen_open(64, 48, title), 0);
    for (int y = 0; y < 48; y++) {
        for (int x = 0; x < 64; x++)
            screen_pixels[y * 64 + x] =
                static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 5) << 8 | 0x5A;
    }
    screen_pixels[0] = 0x00123456;
    screen_present();

    HDC window_dc = GetDC(screen_window);
    const struct {
        int x, y;
    } points[] = {{0, 0}, {1, 0}, {0, 1}, {63, 0}, {0, 47}, {63, 47}, {17, 29}};
    for (const auto &p : points) {
        SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
        const uint32_t word = screen_pixels[p.y * 64 + p.x];
        const COLORREF expected = RGB((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF);
        EXPECT_EQ(GetPixel(window_dc, p.x, p.y), expected);
    }
    ReleaseDC(screen_window, window_dc);
}

TEST(ScreenWin32Sleep, NegativePauseDoesNotWait) {
    screen_sleep(-1);
    screen_sleep(0);
    screen_sleep(1);
}

} // namespace
