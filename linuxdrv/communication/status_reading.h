// One reading of the printer's status as the operations see it. On the
// serial link a reading writes a request; a request the port refuses is one
// of the operation's writes refused, and the operation ends there.
#ifndef QUENDA_STATUS_READING_H
#define QUENDA_STATUS_READING_H

namespace quenda {

struct StatusReading {
    int code;              // the unified status code
    bool request_refused;  // the port refused the status request
};

// One reading on the open port's link (kStatusUnread with no link chosen).
StatusReading read_port_status();

}  // namespace quenda

#endif
