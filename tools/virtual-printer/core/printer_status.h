// What the printer reports about itself: the serial reply byte and the
// parallel status lines, both from the same state, mode by mode.
#pragma once

#include <cstdint>

#include "settings.h"

namespace quenda::vprinter {

// The mode that decides what a status request reports.
enum class ReportingMode { normal, document, drawer, presenter };

// libieee1284's status-line masks, as ieee1284_read_status reports them.
namespace status_line {
inline constexpr uint8_t nfault = 0x08;
inline constexpr uint8_t select = 0x10;
inline constexpr uint8_t perror = 0x20;
inline constexpr uint8_t nack = 0x40;
inline constexpr uint8_t busy = 0x80;
}  // namespace status_line

struct StatusInputs {
    ReportingMode mode;
    const Settings& settings;
    bool document_present;  // as this very reading sees it
    bool printing;          // or holding the line: either shows BUSY
};

// The reply byte to the serial status request 05 00.
//   normal:    bit 0 online, bit 1 paper out, bit 2 paper near end, bit 3 offline
//   document:  bit 0 a document is inserted
//   drawer:    bit 0 drawer open, bit 2 drawer closed
//   presenter: bit 0 no paper in the presenter, bit 2 paper held
uint8_t serial_status_reply(const StatusInputs& in);

// The parallel status lines (libieee1284 masks). Each state shows the lines
// that a host decodes to the same answer as the serial reply above; BUSY is
// added while printing or holding the line.
uint8_t parallel_status_lines(const StatusInputs& in);

}  // namespace quenda::vprinter
