#include "screen/screen_win32.h"

#include <windowsx.h>

#include <cstring>

#include "screen/screen_size.h"
#include "screen/screen_state.h"

// The window on Windows USER and GDI: a fixed-size captioned window whose client area shows a
// top-down 32-bit DIB section. The rasterizer draws straight into the section's bits, so a present
// is one BitBlt. Messages are only dispatched inside screen_open, screen_pump and screen_present.

HWND screen_window;
HDC screen_dc;
HBITMAP screen_bitmap;
HGDIOBJ screen_old_bitmap;

namespace {

const wchar_t class_name[] = L"SCREEN3.1415926";
// Whether this module registered the class: a close unregisters it, so that the next open can
// register it again.
bool class_registered = false;

// A title bar with system menu, close box and minimise box; no sizing border, no maximise box.
constexpr DWORD window_style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX; // 0x00CA0000
// A window its user may resize adds the sizing border and the maximise box.
constexpr DWORD resizable_style = window_style | WS_THICKFRAME | WS_MAXIMIZEBOX;

bool resizable = false; // opened while screen_resizable was 1
// The client size the last WM_SIZE gave, taken by the next pump (0: none since the last).
int sized_width = 0;
int sized_height = 0;
// Wheel movement short of a notch (WHEEL_DELTA), kept for the next message.
int wheel_left_over = 0;

// The bitmap's description at width x height: top-down, 32 bits a pixel.
BITMAPINFO bitmap_info(int width, int height) {
    BITMAPINFO bi = {};
    static_assert(sizeof(BITMAPINFOHEADER) == 40, "the header size the bitmap description states");
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height; // negative: row 0 is the top row
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    bi.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
    return bi;
}

// A resizable window takes the client size its last WM_SIZE gave: a new bitmap, black, in place
// of the old one. Without one the screen describes no pixel memory, as after a failed open, until
// a later size's bitmap can be made.
void take_new_size() {
    const int width = sized_width;
    const int height = sized_height;
    sized_width = sized_height = 0;
    // Only a window whose open made its bitmap (and so kept the context's own to put back).
    if (!resizable || screen_old_bitmap == nullptr || !screen_size_fits(width, height)) return;
    if (width == screen_width && height == screen_height && screen_pixels != nullptr) return;
    screen_publish(nullptr, 0, 0);
    if (screen_bitmap != nullptr) {
        SelectObject(screen_dc, screen_old_bitmap);
        DeleteObject(screen_bitmap);
        screen_bitmap = nullptr;
    }
    BITMAPINFO bi = bitmap_info(width, height);
    void *bits = nullptr;
    screen_bitmap = CreateDIBSection(screen_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (screen_bitmap == nullptr) return;
    SelectObject(screen_dc, screen_bitmap);
    screen_publish(static_cast<uint32_t *>(bits), width, height);
    std::memset(bits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}

} // namespace

int screen_open(int width, int height, const wchar_t *title) {
    screen_close();
    // A size no bitmap can have opens nothing: no class, no window, no memory context.
    if (!screen_size_fits(width, height)) return -3;

    WNDCLASSW wc = {};
    wc.style = CS_BYTEALIGNCLIENT;
    wc.lpfnWndProc = screen_window_proc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hIcon = nullptr;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = class_name;

    BITMAPINFO bi = bitmap_info(width, height);

    RECT rect = {0, 0, width, height};

    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Registered by every open and unregistered by the close; a class of that name that someone
    // else registered fails here.
    if (RegisterClassW(&wc) == 0) return -1;
    class_registered = true;

    resizable = screen_resizable != 0;
    screen_window =
        CreateWindowExW(0, class_name, title, resizable ? resizable_style : window_style, 0, 0, 0,
                        0, nullptr, nullptr, wc.hInstance, nullptr);
    if (screen_window == nullptr) return -2;

    screen_exit = 0;

    HDC window_dc = GetDC(screen_window);
    screen_dc = CreateCompatibleDC(window_dc);
    ReleaseDC(screen_window, window_dc);

    void *bits = nullptr;
    screen_bitmap = CreateDIBSection(screen_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (screen_bitmap == nullptr) return -3; // the window and screen_dc stay until the next close

    screen_old_bitmap = SelectObject(screen_dc, screen_bitmap);
    screen_publish(static_cast<uint32_t *>(bits), width, height);

    // The outer rectangle of a window of this style whose client area is width x height.
    AdjustWindowRect(&rect, static_cast<DWORD>(GetWindowLongW(screen_window, GWL_STYLE)), FALSE);
    const int outer_width = rect.right - rect.left;
    const int outer_height = rect.bottom - rect.top;

    // Centred; the top is kept on screen so the title bar can always be reached, x is not clamped.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - outer_width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - outer_height) / 2;
    if (y < 0) y = 0;

    SetWindowPos(screen_window, nullptr, x, y, outer_width, outer_height,
                 SWP_NOCOPYBITS | SWP_NOZORDER | SWP_SHOWWINDOW); // 0x144, makes it visible
    SetForegroundWindow(screen_window);
    ShowWindow(screen_window, SW_SHOWNORMAL);

    // The pump, then the keys forgotten and the pixels black.
    screen_finish_open();
    return 0;
}

int screen_close() {
    screen_unpublish();
    resizable = false;
    sized_width = sized_height = 0;
    wheel_left_over = 0;
    if (screen_dc != nullptr) {
        if (screen_old_bitmap != nullptr) {
            SelectObject(screen_dc, screen_old_bitmap);
            screen_old_bitmap = nullptr;
        }
        DeleteDC(screen_dc);
        screen_dc = nullptr;
    }
    if (screen_bitmap != nullptr) {
        DeleteObject(screen_bitmap); // frees the pixel memory
        screen_bitmap = nullptr;
    }
    if (screen_window != nullptr) {
        DestroyWindow(screen_window);
        screen_window = nullptr;
    }
    if (class_registered) {
        UnregisterClassW(class_name, GetModuleHandleW(nullptr));
        class_registered = false;
    }
    return 0;
}

void screen_pump() {
    // Without a window the thread's messages are not the screen's to take.
    if (screen_window == nullptr) return;
    // Peek first, so that GetMessageW is only reached with a message waiting and never blocks.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (GetMessageW(&msg, nullptr, 0, 0) == 0) break; // WM_QUIT: the rest waits
        DispatchMessageW(&msg);
    }
    // A size the window was given, by its user or by a call, is taken here, inside the pump.
    if (sized_width != 0) take_new_size();
}

void screen_present() {
    // Closed: GetDC(null) would be the whole screen's context. After a failed open the window
    // stays without a bitmap, so there is nothing to copy, only messages to take.
    if (screen_window == nullptr) return;
    if (screen_pixels != nullptr) {
        HDC window_dc = GetDC(screen_window);
        BitBlt(window_dc, 0, 0, screen_width, screen_height, screen_dc, 0, 0, SRCCOPY);
        ReleaseDC(screen_window, window_dc);
    }
    screen_pump();
}

void screen_sleep(int milliseconds) {
    // A negative pause would become a near-endless DWORD wait.
    Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
}

LRESULT CALLBACK screen_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CLOSE: // only a request: the window stays and the frame loop ends at its next test
        screen_exit = 1;
        return 0;
    case WM_KEYDOWN:
        screen_keys[wparam & 0x1FF] = 1;
        return 0;
    case WM_KEYUP:
        screen_keys[wparam & 0x1FF] = 0;
        return 0;
    case WM_MOUSEMOVE:
        screen_pointer_at(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        return 0;
    case WM_LBUTTONDOWN:
        // Held outside the window too: its moves and its release still come here.
        SetCapture(window);
        screen_pointer_at(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        screen_pointer_button(true);
        return 0;
    case WM_LBUTTONUP:
        screen_pointer_at(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        screen_pointer_button(false);
        ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the pointer: the release will not come here.
        screen_pointer_button(false);
        return 0;
    case WM_MOUSEWHEEL: {
        // Positive away from the user, WHEEL_DELTA a notch; finer wheels send parts of one.
        wheel_left_over += GET_WHEEL_DELTA_WPARAM(wparam);
        const int notches = wheel_left_over / WHEEL_DELTA;
        wheel_left_over -= notches * WHEEL_DELTA;
        screen_pointer_wheel(notches);
        return 0;
    }
    case WM_GETMINMAXINFO:
        // A resizable window may be made as small as a client area of one pixel, the smallest
        // the screen takes; the system's own minimum is wider than small windows are.
        if (resizable) {
            RECT rect = {0, 0, 1, 1};
            AdjustWindowRect(&rect, resizable_style, FALSE);
            auto *limits = reinterpret_cast<MINMAXINFO *>(lparam);
            limits->ptMinTrackSize.x = rect.right - rect.left;
            limits->ptMinTrackSize.y = rect.bottom - rect.top;
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    case WM_SIZE:
        // Minimised, the client area is 0 x 0 and the pixels keep their size.
        if (wparam != SIZE_MINIMIZED && LOWORD(lparam) != 0 && HIWORD(lparam) != 0) {
            sized_width = LOWORD(lparam);
            sized_height = HIWORD(lparam);
        }
        return 0;
    case WM_KILLFOCUS:
        // The keyboard now types into another window, which gets the releases of the keys held.
        screen_release_keys();
        return DefWindowProcW(window, message, wparam, lparam);
    case WM_SYSKEYUP:
        // A key let go while Alt is held: cleared all the same, so that no key stays down, and
        // passed on, as Alt's and F10's own releases open the menu. (A WM_SYSKEYDOWN, a key
        // pressed with Alt, or Alt or F10 itself, is not entered at all.)
        screen_keys[wparam & 0x1FF] = 0;
        return DefWindowProcW(window, message, wparam, lparam);
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}
