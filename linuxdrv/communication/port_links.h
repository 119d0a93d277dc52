// Each link offers its operations through one constant table; the port kind
// chooses the table, and nothing else looks at the kind.
#ifndef QUENDA_PORT_LINKS_H
#define QUENDA_PORT_LINKS_H

#include "status_reading.h"

namespace quenda {

// The values of Tarv_PortType.
enum PortKind : int { kParallelPort = 0, kSerialPort = 1, kNoPortKind = -1 };

struct LinkOperations {
    int (*open)(char* port);
    int (*write)(char* text, int size);
    StatusReading (*status)();
    void (*wait)(int printer_model);
    int (*close)();
    // Returns once everything written has left the port (finish_writes).
    int (*finish_writes)();
    // Whether a port that the link opened is still held.
    bool (*holds_port)();
    // Gives back whatever the link holds, even in the middle of an open,
    // ignoring every result. For the clean-up handler: async-signal-safe as
    // far as the layers below allow.
    void (*release)();
};

extern const LinkOperations kParallelLink;
extern const LinkOperations kSerialLink;

// The table of the link that Tarv_PortType names at this moment; null for
// any other value.
const LinkOperations* chosen_link();

// The port kind a device name picks (kNoPortKind for none, a null name
// included).
int port_kind_of(const char* port);

}  // namespace quenda

#endif
