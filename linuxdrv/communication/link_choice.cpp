// The port kind and the one place that turns it into a link's table.
#include "port_links.h"
#include "quenda.h"

int Tarv_PortType = quenda::kParallelPort;

namespace quenda {

const LinkOperations* chosen_link() {
    switch (Tarv_PortType) {
        case kParallelPort: return &kParallelLink;
        case kSerialPort: return &kSerialLink;
        default: return nullptr;
    }
}

}  // namespace quenda
