/* How the libieee1284 stand-in and the virtual printer's front talk over
 * their local socket. Plain C, so the stand-in needs no C++ runtime.
 *
 * Every request gets exactly one reply byte, so a status read answered by the
 * front already reflects every byte written before it on the same socket:
 *   'W' u32-little-endian count, count bytes   ->  'w', or 'b' when the
 *                                                  printer is busy and took
 *                                                  none of them
 *   'S'                                        ->  the five status lines
 *                                                  (S1284_* bits, as read)
 */
#ifndef QUENDA_VP_PARALLEL_WIRE_H
#define QUENDA_VP_PARALLEL_WIRE_H

/* The environment variable holding the front's socket path. */
#define QUENDA_VP_PARALLEL_SOCKET_ENV "QUENDA_VP_PARALLEL_SOCKET"

/* The one port the stand-in lists. */
#define QUENDA_VP_PARALLEL_PORT_FILE "/dev/parport0"

enum {
    QUENDA_VP_WIRE_WRITE = 'W',
    QUENDA_VP_WIRE_WRITE_DONE = 'w',
    QUENDA_VP_WIRE_WRITE_BUSY = 'b',
    QUENDA_VP_WIRE_STATUS = 'S',
    /* Bigger writes go out as several requests, in order. */
    QUENDA_VP_WIRE_MAX_PIECE = 65536
};

#endif
