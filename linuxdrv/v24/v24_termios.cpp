// The ezV24-style serial layer over POSIX termios. Every termios detail of the
// library lives in this file.
#include "retry_on_eintr.h"
#include "v24.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>

struct v24_port {
    int fd;
    unsigned int flags;
};

namespace {

using quenda::retry_on_eintr;

// Indexed by the V24_B* codes.
const speed_t kSpeeds[] = {B0,    B50,   B75,   B110,  B134,  B150,   B200,   B300,   B600,
                           B1200, B1800, B2400, B4800, B9600, B19200, B38400, B57600, B115200};

const tcflag_t kDataSizes[] = {CS5, CS6, CS7, CS8};

bool valid(const v24_port_t* port) { return port != nullptr && port->fd >= 0; }

int set_attributes(int fd, const termios& tio) {
    return retry_on_eintr([&] { return tcsetattr(fd, TCSANOW, &tio); });
}

int modem_line(v24_port_t* port, int line, int high, int low, int* state) {
    if (!valid(port) || state == nullptr) return -1;
    int bits = 0;
    if (ioctl(port->fd, TIOCMGET, &bits) != 0) return -1;  // e.g. ENOTTY on a pseudo-terminal
    *state = (bits & line) != 0 ? high : low;
    return 0;
}

// Discards one queue. A line whose other end has hung up answers every
// request with EIO and holds nothing to discard; calling that a failure
// would keep a port on it from ever being closed.
int flush_queue(int fd, int queue) {
    if (tcflush(fd, queue) == 0) return 0;
    return errno == EIO ? 0 : -1;
}

}  // namespace

v24_port_t* v24OpenPort(const char* PortName, unsigned int OpenFlags) {
    if (PortName == nullptr) return nullptr;
    // O_NONBLOCK during the open so that a port without carrier cannot hold it.
    int oflags = O_RDWR | O_NOCTTY | O_NONBLOCK;
    if ((OpenFlags & V24_SYNC) != 0) oflags |= O_SYNC;
    const int fd = retry_on_eintr([&] { return open(PortName, oflags); });
    if (fd < 0) return nullptr;

    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {  // not a terminal
        close(fd);
        return nullptr;
    }
    // One program at a time: later opens by other users fail (EBUSY) until
    // the port is closed. Root is not stopped by it.
    if (ioctl(fd, TIOCEXCL) != 0) {
        close(fd);
        return nullptr;
    }
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | HUPCL | CSTOPB);
    if ((OpenFlags & V24_RTS_CTS) != 0) tio.c_cflag |= CRTSCTS;
    if ((OpenFlags & V24_DROP_DTR) != 0) tio.c_cflag |= HUPCL;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if ((OpenFlags & V24_XON_XOFF) != 0) tio.c_iflag |= IXON | IXOFF;
    tio.c_cc[VMIN] = 1;  // blocking reads until v24SetTimeouts says otherwise
    tio.c_cc[VTIME] = 0;
    if (set_attributes(fd, tio) != 0) {
        close(fd);
        return nullptr;
    }
    if ((OpenFlags & V24_NON_BLOCK) == 0) {
        int fl = fcntl(fd, F_GETFL);
        if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
            close(fd);
            return nullptr;
        }
    }
    auto* port = static_cast<v24_port_t*>(std::malloc(sizeof(v24_port_t)));
    if (port == nullptr) {
        close(fd);
        return nullptr;
    }
    port->fd = fd;
    port->flags = OpenFlags;
    return port;
}

int v24SetParameters(v24_port_t* port, int Baudrate, int Datasize, int Parity) {
    if (!valid(port)) return -1;
    if (Baudrate < V24_B0 || Baudrate > V24_B115200) return -1;
    if (Datasize < V24_5BIT || Datasize > V24_8BIT) return -1;
    if (Parity < V24_NONE || Parity > V24_ODD) return -1;
    termios tio{};
    if (tcgetattr(port->fd, &tio) != 0) return -1;
    if (cfsetispeed(&tio, kSpeeds[Baudrate]) != 0 || cfsetospeed(&tio, kSpeeds[Baudrate]) != 0) return -1;
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
    tio.c_cflag |= kDataSizes[Datasize];
    if (Parity == V24_EVEN) tio.c_cflag |= PARENB;
    if (Parity == V24_ODD) tio.c_cflag |= PARENB | PARODD;
    return set_attributes(port->fd, tio) == 0 ? 0 : -1;
}

int v24SetTimeouts(v24_port_t* port, int TenthOfSeconds) {
    if (!valid(port)) return -1;
    if (TenthOfSeconds < 0 || TenthOfSeconds > 255) return -1;  // VTIME is one byte
    termios tio{};
    if (tcgetattr(port->fd, &tio) != 0) return -1;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = static_cast<cc_t>(TenthOfSeconds);
    return set_attributes(port->fd, tio) == 0 ? 0 : -1;
}

int v24Write(v24_port_t* port, const unsigned char* Buffer, size_t Len) {
    if (!valid(port) || (Buffer == nullptr && Len != 0)) return -1;
    if (Len > static_cast<size_t>(INT_MAX)) return -1;  // the count must fit the result
    size_t done = 0;
    while (done < Len) {
        const ssize_t n = retry_on_eintr([&] { return write(port->fd, Buffer + done, Len - done); });
        if (n <= 0) return -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<int>(done);
}

int v24Drain(v24_port_t* port) {
    if (!valid(port)) return -1;
    const int rc = retry_on_eintr([&] { return tcdrain(port->fd); });
    return rc == 0 || errno == EIO ? 0 : -1;  // hung up: as for the flushes
}

int v24Read(v24_port_t* port, unsigned char* Buffer, size_t Len) {
    if (!valid(port) || Buffer == nullptr) return -1;
    if (Len > static_cast<size_t>(INT_MAX)) Len = static_cast<size_t>(INT_MAX);
    const ssize_t n = retry_on_eintr([&] { return read(port->fd, Buffer, Len); });
    if (n >= 0) return static_cast<int>(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;  // non-blocking: nothing yet
    return -1;
}

int v24FlushRxQueue(v24_port_t* port) {
    if (!valid(port)) return -1;
    return flush_queue(port->fd, TCIFLUSH);
}

int v24FlushTxQueue(v24_port_t* port) {
    if (!valid(port)) return -1;
    // What a synchronous port's user wrote goes to the line: its user drains
    // before it flushes, so nothing unsent is left to discard. On a
    // pseudo-terminal, where drained bytes wait in the other end's input,
    // TCOFLUSH would throw away what that end has not read yet.
    if ((port->flags & V24_SYNC) != 0) return 0;
    return flush_queue(port->fd, TCOFLUSH);
}

int v24ClosePort(v24_port_t* port) {
    if (!valid(port)) return -1;
    // The exclusive mark stays on a terminal that someone else still holds
    // (the other end of a pseudo-terminal): it goes with the port.
    ioctl(port->fd, TIOCNXCL);
    // Linux releases the descriptor even when close reports an error, so the
    // handle is freed either way.
    int rc = close(port->fd);
    std::free(port);
    return rc == 0 ? 0 : -1;
}

int v24GetDSR(v24_port_t* port, int* CurrState) {
    return modem_line(port, TIOCM_DSR, V24_DSR_HIGH, V24_DSR_LOW, CurrState);
}

int v24GetCTS(v24_port_t* port, int* CurrState) {
    return modem_line(port, TIOCM_CTS, V24_CTS_HIGH, V24_CTS_LOW, CurrState);
}
