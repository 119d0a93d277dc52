/*
 * A small serial-port layer with the ezV24 interface, over POSIX termios.
 *
 * The serial link is written against this interface; the library links the
 * termios implementation (v24_termios.cpp), the unit tests link a recording
 * fake in its place. Each function's comment is the contract both keep.
 */
#ifndef QUENDA_V24_H
#define QUENDA_V24_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct v24_port v24_port_t;

/* Open flags (may be or-ed). */
enum {
    V24_STANDARD = 0x00,
    V24_LOCK = 0x01,      /* not supported here: no lock files */
    V24_NO_DELAY = 0x02,  /* open without waiting for carrier (every open here does) */
    V24_RTS_CTS = 0x04,   /* hardware flow control */
    V24_XON_XOFF = 0x08,  /* software flow control (IXON|IXOFF) */
    V24_DROP_DTR = 0x10,  /* drop DTR on close (HUPCL) */
    V24_NON_BLOCK = 0x20, /* reads return at once */
    V24_SYNC = 0x40       /* what is written is never discarded (see v24Drain) */
};

/* Baud-rate codes. */
enum {
    V24_B0 = 0,
    V24_B50,
    V24_B75,
    V24_B110,
    V24_B134,
    V24_B150,
    V24_B200,
    V24_B300,
    V24_B600,
    V24_B1200,
    V24_B1800,
    V24_B2400,
    V24_B4800,
    V24_B9600,
    V24_B19200,
    V24_B38400,
    V24_B57600,
    V24_B115200
};

enum { V24_5BIT = 0, V24_6BIT, V24_7BIT, V24_8BIT };
enum { V24_NONE = 0, V24_EVEN, V24_ODD };
enum { V24_DSR_LOW = 0, V24_DSR_HIGH = 1, V24_CTS_LOW = 2, V24_CTS_HIGH = 3 };

/* Opens the device read/write without making it the controlling terminal, in
 * raw mode with the receiver on and modem status ignored, and takes it
 * exclusively (TIOCEXCL) until v24ClosePort. Null on failure. */
v24_port_t* v24OpenPort(const char* PortName, unsigned int OpenFlags);

/* Sets speed, data size and parity (one stop bit). 0 on success. */
int v24SetParameters(v24_port_t* port, int Baudrate, int Datasize, int Parity);

/* Reads wait at most this many tenths of a second (0..255) for a first byte.
 * 0 on success; a value outside 0..255 is refused, never wrapped. */
int v24SetTimeouts(v24_port_t* port, int TenthOfSeconds);

/* Writes all Len bytes, retrying interrupted and partial writes. Returns once
 * the bytes are handed to the device; v24Drain waits for them to leave it.
 * Count written, or -1 on error. */
int v24Write(v24_port_t* port, const unsigned char* Buffer, size_t Len);

/* Waits until every byte written has left the port: one wait after a run of
 * writes, not one per write, keeps the line busy. 0 on success, and on a line
 * that has been hung up, which holds nothing more to send. */
int v24Drain(v24_port_t* port);

/* Reads up to Len bytes. Count read, 0 when the time-out passed, -1 on error. */
int v24Read(v24_port_t* port, unsigned char* Buffer, size_t Len);

/* Discard pending input / output. 0 on success, and on a line that has been
 * hung up, which holds nothing to discard. On a port opened with V24_SYNC the
 * output flush discards nothing: drain first to have the line empty. */
int v24FlushRxQueue(v24_port_t* port);
int v24FlushTxQueue(v24_port_t* port);

/* Closes the device and frees the handle (also on failure). 0 on success. */
int v24ClosePort(v24_port_t* port);

/* Modem lines. 0 on success with V24_DSR_HIGH/LOW (V24_CTS_HIGH/LOW) in
 * *CurrState; non-zero when the lines cannot be read (a pseudo-terminal has
 * none), so that a caller polling them stops. */
int v24GetDSR(v24_port_t* port, int* CurrState);
int v24GetCTS(v24_port_t* port, int* CurrState);

#ifdef __cplusplus
}
#endif

#endif /* QUENDA_V24_H */
