// The screen on X11: one top-level window, its pixels in an XImage that lives in shared memory
// when the server offers MIT-SHM, and in ordinary memory sent with every present when it does not.

#include "screen/screen.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>

#include "screen/screen_backend.h"
#include "screen/screen_size.h"
#include "screen/screen_state.h"
#include "screen/system_keys.h"
#include "screen/title_text.h"
#include "screen/x11_keys.h"

namespace {

Display *display = nullptr;
Window window = 0;
GC gc = nullptr;
XImage *image = nullptr;
XShmSegmentInfo segment = {};
bool shm_attached = false;        // the image lives in the segment, attached by the server
int shm_completion_type = 0;      // event type of the server's "done with the segment" notice
uint32_t *plain_pixels = nullptr; // the image's memory when it is not shared
// On a visual of depth 32 the top byte of a pixel is alpha, where the program draws 0 (which a
// compositing manager shows as transparent): the program then draws here, and each present copies
// the words into the image with the top byte set to 0xFF, opaque.
uint32_t *drawn_pixels = nullptr;
constexpr uint32_t opaque = 0xFF000000u;
// The image's visual and depth, kept for the images a resize makes.
Visual *image_visual = nullptr;
int image_depth = 0;
bool resizable = false; // opened while screen_resizable was 1
Atom wm_protocols = None;
Atom wm_delete_window = None;
unsigned int num_lock_mask = 0;
unsigned int alt_mask = 0; // the modifier bits the Alt keys set in a key event's state
XErrorHandler previous_error_handler = nullptr;
int x_error = 0; // error code of the last X error since it was cleared

// X errors are recorded rather than ending the program: a refused shared-memory attach is how a
// remote display says no.
int record_x_error(Display *, XErrorEvent *event) {
    x_error = event->error_code;
    return 0;
}

// The Windows virtual-key code of a key event, or 0. The keysym is the key's unshifted one, as a
// virtual-key code does not depend on Shift; the keypad gives its digits while Num Lock is on.
int key_code(XKeyEvent *event) {
    KeySym keysym = XLookupKeysym(event, 0);
    if ((event->state & num_lock_mask) && IsKeypadKey(keysym)) {
        KeySym numeric = XLookupKeysym(event, 1);
        if (IsKeypadKey(numeric)) keysym = numeric;
    }
    return screen_x11_virtual_key(keysym);
}

// The modifier bits that the keys carrying the given keysyms set, from the server's modifier map.
unsigned int modifier_mask(std::initializer_list<KeySym> keysyms) {
    unsigned int mask = 0;
    XModifierKeymap *map = XGetModifierMapping(display);
    if (!map) return 0;
    for (KeySym keysym : keysyms) {
        KeyCode code = XKeysymToKeycode(display, keysym);
        if (!code) continue;
        for (int m = 0; m < 8; ++m) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                if (map->modifiermap[m * map->max_keypermod + k] == code) mask |= 1u << m;
            }
        }
    }
    XFreeModifiermap(map);
    return mask;
}

void find_modifier_masks() {
    num_lock_mask = modifier_mask({XK_Num_Lock});
    alt_mask = modifier_mask({XK_Alt_L, XK_Alt_R});
    // A keyboard map without Alt keys: Mod1 is Alt by convention.
    if (alt_mask == 0) alt_mask = Mod1Mask;
}

// A release that the server sent as half of an auto-repeat (without detectable auto-repeat, a held
// key repeats as release and press with one timestamp): dropping it keeps a held key at 1.
bool is_repeat_release(const XKeyEvent *release) {
    if (XEventsQueued(display, QueuedAlready) == 0) return false;
    XEvent next;
    XPeekEvent(display, &next);
    return next.type == KeyPress && next.xkey.keycode == release->keycode &&
           next.xkey.time == release->time;
}

Atom atom(const char *name) {
    return XInternAtom(display, name, False);
}

// Title, class, input and close protocol, and the decorations: title bar with menu, minimise and
// close, no maximise and no resizing.
void describe_window(const wchar_t *title) {
    const std::u32string characters = screen_title_characters(title);
    const std::string utf8 = screen_title_utf8(characters);
    const std::string latin1 = screen_title_latin1(characters);
    auto text = [](const std::string &s) {
        return reinterpret_cast<const unsigned char *>(s.data());
    };
    int utf8_size = static_cast<int>(utf8.size());
    int latin1_size = static_cast<int>(latin1.size());
    Atom utf8_string = atom("UTF8_STRING");
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, text(latin1),
                    latin1_size);
    XChangeProperty(display, window, XA_WM_ICON_NAME, XA_STRING, 8, PropModeReplace, text(latin1),
                    latin1_size);
    XChangeProperty(display, window, atom("_NET_WM_NAME"), utf8_string, 8, PropModeReplace,
                    text(utf8), utf8_size);
    XChangeProperty(display, window, atom("_NET_WM_ICON_NAME"), utf8_string, 8, PropModeReplace,
                    text(utf8), utf8_size);

    char res_name[] = "orrelin";
    char res_class[] = "Orrelin";
    XClassHint class_hint = {res_name, res_class};
    XSetClassHint(display, window, &class_hint);

    XWMHints wm_hints = {};
    wm_hints.flags = InputHint | StateHint;
    wm_hints.input = True;
    wm_hints.initial_state = NormalState;
    XSetWMHints(display, window, &wm_hints);

    wm_protocols = atom("WM_PROTOCOLS");
    wm_delete_window = atom("WM_DELETE_WINDOW");
    XSetWMProtocols(display, window, &wm_delete_window, 1);

    // Motif hints: flags (functions and decorations given), functions (move, minimise, close;
    // resizable, also resize and maximise), decorations (border, title, menu, minimise; resizable,
    // also the resize handles and maximise), input mode, status.
    const long motif[5] = {1 | 2, resizable ? 2 | 4 | 8 | 16 | 32 : 4 | 8 | 32,
                           resizable ? 2 | 4 | 8 | 16 | 32 | 64 : 2 | 8 | 16 | 32, 0, 0};
    Atom motif_hints = atom("_MOTIF_WM_HINTS");
    XChangeProperty(display, window, motif_hints, motif_hints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(motif), 5);
}

// Waits up to timeout_ms for an event that match accepts, leaving every other event queued.
bool wait_for_event(Bool (*match)(Display *, XEvent *, XPointer), XPointer arg, int timeout_ms,
                    XEvent *out) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    XFlush(display);
    for (;;) {
        if (XCheckIfEvent(display, out, match, arg)) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd = {ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count() < 10 ? left.count() : 10));
    }
}

Bool is_map_notify(Display *, XEvent *event, XPointer) {
    return event->type == MapNotify && event->xmap.window == window;
}

Bool is_frame_extents_notify(Display *, XEvent *event, XPointer arg) {
    return event->type == PropertyNotify && event->xproperty.window == window &&
           event->xproperty.atom == *reinterpret_cast<Atom *>(arg);
}

bool root_supports(Atom feature) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom("_NET_SUPPORTED"), 0, 4096,
                           False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto *atoms = reinterpret_cast<const Atom *>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == feature;
    }
    if (data) XFree(data);
    return found;
}

// The widths of the frame a window manager will put around the window (left, right, top, bottom),
// asked for before the window is shown; all 0 without a window manager that answers.
void frame_extents(long extents[4]) {
    extents[0] = extents[1] = extents[2] = extents[3] = 0;
    Atom request = atom("_NET_REQUEST_FRAME_EXTENTS");
    Atom extents_atom = atom("_NET_FRAME_EXTENTS");
    if (!root_supports(request)) return;
    XEvent message = {};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = request;
    message.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XEvent notify;
    wait_for_event(is_frame_extents_notify, reinterpret_cast<XPointer>(&extents_atom), 500,
                   &notify);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, extents_atom, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count == 4) {
        const auto *values = reinterpret_cast<const long *>(data);
        for (int i = 0; i < 4; ++i) extents[i] = values[i];
    }
    if (data) XFree(data);
}

bool visual_fits(const Visual *visual, int depth) {
    return visual->c_class == TrueColor && (depth == 24 || depth == 32) &&
           visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
           visual->blue_mask == 0xFF;
}

int host_byte_order() {
    const uint32_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first ? LSBFirst : MSBFirst;
}

// An image in a shared-memory segment that only this user may open, marked for removal as soon
// as the server has attached it, so nothing is left behind however the program ends.
bool create_shared_image(Visual *visual, int depth, int width, int height) {
    if (!XShmQueryExtension(display)) return false;
    image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                            &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image && image->bits_per_pixel == 32 && image->bytes_per_line == width * 4 &&
        image->byte_order == host_byte_order()) {
        segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height,
                               IPC_CREAT | 0600);
        if (segment.shmid >= 0) {
            void *address = shmat(segment.shmid, nullptr, 0);
            if (address != reinterpret_cast<void *>(-1)) {
                segment.shmaddr = image->data = static_cast<char *>(address);
                segment.readOnly = True;
                x_error = 0;
                Status attached = XShmAttach(display, &segment);
                XSync(display, False);
                shmctl(segment.shmid, IPC_RMID, nullptr);
                if (attached && x_error == 0) {
                    shm_attached = true;
                    shm_completion_type = XShmGetEventBase(display) + ShmCompletion;
                    return true;
                }
                shmdt(address);
            } else {
                shmctl(segment.shmid, IPC_RMID, nullptr);
            }
        }
    }
    if (image) {
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
    }
    segment = {};
    return false;
}

// An image in ordinary memory, sent in full with every present: for a server without MIT-SHM or
// one that cannot share memory with this program (a remote display).
bool create_plain_image(Visual *visual, int depth, int width, int height) {
    plain_pixels =
        static_cast<uint32_t *>(std::calloc(static_cast<size_t>(width) * height, sizeof(uint32_t)));
    if (!plain_pixels) return false;
    image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                         reinterpret_cast<char *>(plain_pixels), static_cast<unsigned>(width),
                         static_cast<unsigned>(height), 32, width * 4);
    if (!image || image->bits_per_pixel != 32) return false;
    // The words are in the host's order; Xlib reorders them for a server that differs.
    image->byte_order = host_byte_order();
    return XInitImage(image) != 0;
}

// The window's images at width x height, in shared memory or else plain, and the pixels the
// program draws into, published.
bool create_images(int width, int height) {
    if (!create_shared_image(image_visual, image_depth, width, height) &&
        !create_plain_image(image_visual, image_depth, width, height)) {
        return false;
    }
    if (image_depth == 32) {
        drawn_pixels = static_cast<uint32_t *>(
            std::calloc(static_cast<size_t>(width) * height, sizeof(uint32_t)));
        if (!drawn_pixels) return false;
    }
    screen_publish(drawn_pixels ? drawn_pixels : reinterpret_cast<uint32_t *>(image->data), width,
                   height);
    return true;
}

// Lets go of the images and the memory behind them; the window stays.
void release_images() {
    screen_publish(nullptr, 0, 0);
    if (shm_attached) {
        XShmDetach(display, &segment);
        XSync(display, False);
        shmdt(segment.shmaddr);
    }
    if (image) {
        image->data = nullptr;
        XDestroyImage(image);
    }
    std::free(plain_pixels);
    std::free(drawn_pixels);
    image = nullptr;
    segment = {};
    shm_attached = false;
    plain_pixels = nullptr;
    drawn_pixels = nullptr;
}

// A resizable window whose client area the window manager or a user made width x height: new
// images of that size, black. Without them the screen describes no pixel memory, as after a
// failed open, until a later resize succeeds.
void resize(int width, int height) {
    // Only a window whose open made its images (and then its graphics context).
    if (!resizable || !gc || !screen_size_fits(width, height)) return;
    if (width == screen_width && height == screen_height && screen_pixels) return;
    release_images();
    if (!create_images(width, height)) release_images();
}

int x11_close();

int x11_open(int width, int height, const wchar_t *title) {
    x11_close();
    if (!screen_size_fits(width, height)) return -3;
    display = XOpenDisplay(nullptr);
    if (!display) return -1;
    previous_error_handler = XSetErrorHandler(record_x_error);
    int screen = DefaultScreen(display);
    Visual *visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display, True, &detectable);
    find_modifier_masks();

    XSetWindowAttributes attributes = {};
    attributes.background_pixel = depth == 32 ? opaque : BlackPixel(display, screen);
    attributes.border_pixel = 0;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask |
                            PropertyChangeMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask;
    x_error = 0;
    window = XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), 0, depth, InputOutput, visual,
                           CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    XSync(display, False);
    if (!window || x_error != 0) {
        window = 0;
        return -2;
    }
    screen_exit = 0;
    resizable = screen_resizable != 0;
    describe_window(title);

    // Colours are shown exactly as drawn, or not at all.
    if (!visual_fits(visual, depth)) return -3;
    image_visual = visual;
    image_depth = depth;
    if (!create_images(width, height)) return -3;
    gc = XCreateGC(display, window, 0, nullptr);

    // Centred with its frame; the top never above the screen's top edge, the sides unclamped.
    long extents[4];
    frame_extents(extents);
    int outer_width = width + static_cast<int>(extents[0] + extents[1]);
    int outer_height = height + static_cast<int>(extents[2] + extents[3]);
    int x = (DisplayWidth(display, screen) - outer_width) / 2;
    int y = (DisplayHeight(display, screen) - outer_height) / 2;
    if (y < 0) y = 0;
    XSizeHints size_hints = {};
    size_hints.flags = USPosition | PPosition | PSize | PWinGravity;
    size_hints.x = x;
    size_hints.y = y;
    size_hints.width = width;
    size_hints.height = height;
    if (!resizable) {
        size_hints.flags |= PMinSize | PMaxSize;
        size_hints.min_width = size_hints.max_width = width;
        size_hints.min_height = size_hints.max_height = height;
    }
    size_hints.win_gravity = NorthWestGravity;
    XSetWMNormalHints(display, window, &size_hints);
    XMoveWindow(display, window, x, y);

    XMapRaised(display, window);
    XEvent mapped;
    if (wait_for_event(is_map_notify, nullptr, 2000, &mapped)) {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    screen_finish_open();
    return 0;
}

int x11_close() {
    screen_unpublish();
    if (!display) return 0;
    release_images();
    if (gc) XFreeGC(display, gc);
    if (window) XDestroyWindow(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    XSetErrorHandler(previous_error_handler);
    display = nullptr;
    window = 0;
    gc = nullptr;
    resizable = false;
    screen_unpublish();
    return 0;
}

void x11_pump() {
    // Without a window (closed, or an open that failed before it made one) nothing is the screen's.
    if (!display || !window) return;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case KeyPress: {
            // What Windows sends as a system key leaves the table alone here too.
            const bool alt_held = (event.xkey.state & alt_mask) != 0;
            const int vk = key_code(&event.xkey);
            if (vk && !screen_system_key(vk, alt_held)) screen_keys[vk & 0x1FF] = 1;
            break;
        }
        case KeyRelease:
            // Every release clears its key, Alt held or not, so that no key stays down.
            if (is_repeat_release(&event.xkey)) break;
            if (int vk = key_code(&event.xkey)) screen_keys[vk & 0x1FF] = 0;
            break;
        case FocusOut:
            // The keyboard now types elsewhere (another window, or a client that grabbed it), so
            // the releases of the keys held now would never come here. Focus moving into a child
            // window would stay inside this one; it has none.
            if (event.xfocus.detail != NotifyInferior) screen_release_keys();
            break;
        case ClientMessage:
            if (event.xclient.message_type == wm_protocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == wm_delete_window) {
                screen_exit = 1;
            }
            break;
        case EnterNotify:
            screen_pointer_at(event.xcrossing.x, event.xcrossing.y, true);
            break;
        case MotionNotify:
            screen_pointer_at(event.xmotion.x, event.xmotion.y);
            break;
        case ButtonPress:
        case ButtonRelease: {
            // Buttons 4 and 5 are the wheel's notches away from and toward the user, each sent as
            // a press and its release; the press counts.
            const bool down = event.type == ButtonPress;
            screen_pointer_at(event.xbutton.x, event.xbutton.y);
            if (event.xbutton.button == Button1) screen_pointer_button(down);
            if (down && event.xbutton.button == Button4) screen_pointer_wheel(1);
            if (down && event.xbutton.button == Button5) screen_pointer_wheel(-1);
            break;
        }
        case ConfigureNotify:
            if (event.xconfigure.window == window)
                resize(event.xconfigure.width, event.xconfigure.height);
            break;
        case MappingNotify:
            XRefreshKeyboardMapping(&event.xmapping);
            // The modifiers, or the keys that carry Num Lock and Alt, may have moved.
            if (event.xmapping.request != MappingPointer) find_modifier_masks();
            break;
        default:
            break;
        }
    }
}

void x11_present() {
    // Without published pixel memory (closed, or after a failed open) there is nothing to show.
    if (display && window && image && screen_pixels) {
        if (drawn_pixels) {
            auto *shown = reinterpret_cast<uint32_t *>(image->data);
            const size_t words = static_cast<size_t>(screen_width) * screen_height;
            for (size_t i = 0; i < words; ++i) shown[i] = drawn_pixels[i] | opaque;
        }
        if (shm_attached) {
            XShmPutImage(display, window, gc, image, 0, 0, 0, 0,
                         static_cast<unsigned>(screen_width), static_cast<unsigned>(screen_height),
                         True);
        } else {
            XPutImage(display, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(screen_width),
                      static_cast<unsigned>(screen_height));
        }
        // The server has copied the pixels once it has answered: the next frame may draw.
        XSync(display, False);
        XEvent done;
        while (shm_attached &&
               XCheckTypedWindowEvent(display, window, shm_completion_type, &done)) {
        }
    }
    x11_pump();
}

void x11_sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

const ScreenBackend screen_backend_x11 = {"x11", x11_open, x11_close, x11_pump, x11_present,
                                          x11_sleep};
