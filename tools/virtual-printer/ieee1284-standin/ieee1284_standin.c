/* Stands in for libieee1284 inside a program run by the virtual printer
 * (preloaded with LD_PRELOAD): one port, /dev/parport0, whose writes and
 * status reads go to the virtual printer over a local socket. Only the calls
 * that libquenda makes are provided. */
#define _GNU_SOURCE /* struct ucred */
#include <errno.h>
#include <ieee1284.h>
#include <poll.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "parallel_wire.h"

#define STANDIN_API __attribute__((visibility("default")))

struct standin_port {
    int fd; /* -1 while not open */
    int claimed;
    struct timeval timeout;
    struct timeval previous_timeout;
};

static struct standin_port* state_of(struct parport* port) {
    return port != NULL ? (struct standin_port*)port->priv : NULL;
}

static int timeout_ms(const struct standin_port* s) {
    long long ms = (long long)s->timeout.tv_sec * 1000 + s->timeout.tv_usec / 1000;
    if (ms <= 0) return 0;
    return ms > 600000 ? 600000 : (int)ms;
}

static int send_all(int fd, const void* data, size_t count) {
    const char* p = (const char*)data;
    while (count > 0) {
        ssize_t n = send(fd, p, count, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        p += n;
        count -= (size_t)n;
    }
    return 0;
}

/* The reply byte: 0 and the byte, E1284_TIMEDOUT when the printer stays
 * silent for the port's time-out, E1284_SYS when the socket is gone. */
static int read_reply(struct standin_port* s, unsigned char* reply) {
    struct pollfd p;
    p.fd = s->fd;
    p.events = POLLIN;
    p.revents = 0;
    for (;;) {
        int rc = poll(&p, 1, timeout_ms(s));
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) return E1284_SYS;
        if (rc == 0) return E1284_TIMEDOUT;
        break;
    }
    for (;;) {
        ssize_t n = recv(s->fd, reply, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        return n == 1 ? 0 : E1284_SYS;
    }
}

STANDIN_API int ieee1284_find_ports(struct parport_list* list, int flags) {
    (void)flags;
    if (list == NULL) return E1284_INVALIDPORT;
    struct parport** ports = calloc(1, sizeof *ports);
    struct parport* port = calloc(1, sizeof *port);
    struct standin_port* s = calloc(1, sizeof *s);
    if (ports == NULL || port == NULL || s == NULL) {
        free(ports);
        free(port);
        free(s);
        return E1284_NOMEM;
    }
    s->fd = -1;
    s->timeout.tv_sec = 5;
    port->name = "parport0";
    port->filename = QUENDA_VP_PARALLEL_PORT_FILE;
    port->priv = s;
    ports[0] = port;
    list->portc = 1;
    list->portv = ports;
    return E1284_OK;
}

STANDIN_API void ieee1284_free_ports(struct parport_list* list) {
    if (list == NULL || list->portv == NULL) return;
    for (int i = 0; i < list->portc; ++i) {
        struct parport* port = list->portv[i];
        struct standin_port* s = state_of(port);
        if (s != NULL && s->fd >= 0) close(s->fd);
        free(s);
        free(port);
    }
    free(list->portv);
    list->portc = 0;
    list->portv = NULL;
}

STANDIN_API int ieee1284_open(struct parport* port, int flags, int* capabilities) {
    (void)flags;
    struct standin_port* s = state_of(port);
    if (s == NULL) return E1284_INVALIDPORT;
    if (capabilities != NULL) *capabilities = 0;
    if (s->fd >= 0) return E1284_OK;
    const char* path = getenv(QUENDA_VP_PARALLEL_SOCKET_ENV);
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path == NULL || strlen(path) >= sizeof address.sun_path) return E1284_INIT;
    strcpy(address.sun_path, path);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return E1284_SYS;
    if (connect(fd, (struct sockaddr*)&address, sizeof address) != 0) {
        close(fd);
        return E1284_INIT; /* no virtual printer listening */
    }
    /* As the control socket's clients do: print only on a printer of this
     * user's or root's, never on whoever took the socket's name. */
    struct ucred peer;
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer ||
        (peer.uid != geteuid() && peer.uid != 0)) {
        close(fd);
        return E1284_INIT;
    }
    s->fd = fd;
    return E1284_OK;
}

STANDIN_API int ieee1284_claim(struct parport* port) {
    struct standin_port* s = state_of(port);
    if (s == NULL || s->fd < 0) return E1284_INVALIDPORT;
    s->claimed = 1;
    return E1284_OK;
}

STANDIN_API struct timeval* ieee1284_set_timeout(struct parport* port, struct timeval* timeout) {
    struct standin_port* s = state_of(port);
    if (s == NULL) return NULL;
    s->previous_timeout = s->timeout;
    if (timeout != NULL) s->timeout = *timeout;
    return &s->previous_timeout;
}

STANDIN_API int ieee1284_read_status(struct parport* port) {
    struct standin_port* s = state_of(port);
    if (s == NULL || s->fd < 0 || !s->claimed) return E1284_INVALIDPORT;
    const unsigned char request = QUENDA_VP_WIRE_STATUS;
    if (send_all(s->fd, &request, 1) != 0) return E1284_NOTAVAIL;
    unsigned char lines = 0;
    int rc = read_reply(s, &lines);
    if (rc == E1284_TIMEDOUT) return E1284_TIMEDOUT;
    if (rc != 0) return E1284_NOTAVAIL; /* the printer went away */
    return lines;
}

static long long monotonic_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* How often a write looks again at a printer that showed BUSY. */
#define BUSY_RETRY_MS 10

STANDIN_API ssize_t ieee1284_compat_write(struct parport* port, int flags, const char* buffer, size_t len) {
    (void)flags;
    struct standin_port* s = state_of(port);
    if (s == NULL || s->fd < 0 || !s->claimed) return E1284_INVALIDPORT;
    if (buffer == NULL && len > 0) return E1284_INVALIDPORT;
    size_t done = 0;
    /* A busy printer takes nothing: the piece is offered again until the
     * port's time-out has passed since the last byte went, as a real port's
     * handshake waits for BUSY to drop. */
    long long busy_since = -1;
    /* A write of no bytes is still one request: the printer sees every call. */
    do {
        size_t piece = len - done;
        if (piece > QUENDA_VP_WIRE_MAX_PIECE) piece = QUENDA_VP_WIRE_MAX_PIECE;
        unsigned char header[5];
        header[0] = QUENDA_VP_WIRE_WRITE;
        for (int i = 0; i < 4; ++i) header[1 + i] = (unsigned char)((uint32_t)piece >> (8 * i));
        if (send_all(s->fd, header, sizeof header) != 0) return E1284_SYS;
        if (piece > 0 && send_all(s->fd, buffer + done, piece) != 0) return E1284_SYS;
        unsigned char reply = 0;
        int rc = read_reply(s, &reply);
        if (rc != 0) return rc;
        if (reply == QUENDA_VP_WIRE_WRITE_BUSY) {
            if (busy_since < 0) busy_since = monotonic_ms();
            if (monotonic_ms() - busy_since >= timeout_ms(s))
                return done > 0 ? (ssize_t)done : E1284_TIMEDOUT;
            poll(NULL, 0, BUSY_RETRY_MS);
            continue;
        }
        if (reply != QUENDA_VP_WIRE_WRITE_DONE) return E1284_SYS;
        busy_since = -1;
        done += piece;
    } while (done < len);
    return (ssize_t)done;
}

STANDIN_API void ieee1284_release(struct parport* port) {
    struct standin_port* s = state_of(port);
    if (s != NULL) s->claimed = 0;
}

STANDIN_API int ieee1284_close(struct parport* port) {
    struct standin_port* s = state_of(port);
    if (s == NULL || s->fd < 0) return E1284_INVALIDPORT;
    close(s->fd);
    s->fd = -1;
    s->claimed = 0;
    return E1284_OK;
}
