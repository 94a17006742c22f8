// A Wayland compositor of the tests' own that offers only the globals named on its command line,
// so that a test can take away what a window needs (xdg_wm_base, wl_shm, wl_compositor).
//
//   orrelin_bare_compositor SOCKET [GLOBAL...]
//
// It listens on the socket SOCKET (a path; a socket file only, no lock file), advertises each
// GLOBAL it knows, and runs until SIGTERM or SIGINT, when it removes the socket. It implements no
// request beyond the destructors: any other request ends the client with a protocol error, which
// a client that finds its globals lacking never sends.

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server.h>

#include <cstdio>
#include <cstring>

#include "xdg-shell-server-protocol.h"

namespace {

struct Offer {
    const wl_interface *interface;
    int version;
};

const Offer offers[] = {
    {&wl_compositor_interface, 4},
    {&wl_shm_interface, 1},
    {&xdg_wm_base_interface, 1},
    {&wl_seat_interface, 5},
};

// Every request of every object: destructors destroy, anything else is refused.
int dispatch(const void *, void *target, uint32_t, const wl_message *message, wl_argument *) {
    auto *resource = static_cast<wl_resource *>(target);
    if (std::strcmp(message->name, "destroy") == 0 || std::strcmp(message->name, "release") == 0) {
        wl_resource_destroy(resource);
    } else {
        wl_resource_post_error(resource, WL_DISPLAY_ERROR_INVALID_METHOD,
                               "the bare test compositor does not implement %s", message->name);
    }
    return 0;
}

void bind_global(wl_client *client, void *data, uint32_t version, uint32_t id) {
    const auto *offer = static_cast<const Offer *>(data);
    wl_resource *resource =
        wl_resource_create(client, offer->interface, static_cast<int>(version), id);
    if (!resource) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_dispatcher(resource, dispatch, nullptr, nullptr, nullptr);
}

int stop(int, void *display) {
    wl_display_terminate(static_cast<wl_display *>(display));
    return 0;
}

int listen_at(const char *path) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof(address.sun_path)) return -1;
    std::strcpy(address.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fputs("usage: orrelin_bare_compositor SOCKET [GLOBAL...]\n", stderr);
        return 2;
    }
    wl_display *display = wl_display_create();
    for (int i = 2; i < argc; ++i) {
        bool known = false;
        for (const Offer &offer : offers) {
            if (std::strcmp(argv[i], offer.interface->name) != 0) continue;
            wl_global_create(display, offer.interface, offer.version, const_cast<Offer *>(&offer),
                             bind_global);
            known = true;
        }
        if (!known) {
            std::fprintf(stderr, "orrelin_bare_compositor: no global %s\n", argv[i]);
            return 2;
        }
    }
    const int fd = listen_at(argv[1]);
    if (fd < 0 || wl_display_add_socket_fd(display, fd) != 0) {
        std::perror("orrelin_bare_compositor: the socket");
        return 1;
    }
    wl_event_loop *loop = wl_display_get_event_loop(display);
    wl_event_source *term = wl_event_loop_add_signal(loop, SIGTERM, stop, display);
    wl_event_source *interrupt = wl_event_loop_add_signal(loop, SIGINT, stop, display);
    wl_display_run(display);
    wl_event_source_remove(term);
    wl_event_source_remove(interrupt);
    wl_display_destroy_clients(display);
    wl_display_destroy(display);
    unlink(argv[1]);
    return 0;
}
