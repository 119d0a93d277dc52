/*
 * Answers a status request from a snapshot of mode, settings and flags, either as a serial byte or
 * as parallel lines, and keeps no state of its own.
 */
#include "printer_status.h"

namespace quenda::vprinter {
namespace {

namespace L = status_line;

// Line sets by meaning, as the host's decoding reads them.
constexpr uint8_t kAllWell = L::nack | L::select | L::nfault;   // 144
constexpr uint8_t kSelectedPaperError = kAllWell | L::perror;   // 48
constexpr uint8_t kSelectedFault = L::nack | L::select;         // 128
constexpr uint8_t kPaperOut = L::nack | L::nfault | L::perror;  // 32
constexpr uint8_t kOffline = L::nack | L::nfault;               // 79

}  // namespace

uint8_t serial_status_reply(const StatusInputs& in) {
    const Settings& s = in.settings;
    switch (in.mode) {
        case ReportingMode::normal: {
            uint8_t reply = s.offline ? 0x08 : 0x01;
            // The bits add up: offline with the paper out gives 0x08 | 0x02 = 0x0A, and online
            // with the paper near its end gives 0x05.
            if (s.paper == PaperState::out) reply |= 0x02;
            if (s.paper == PaperState::near_end) reply |= 0x04;
            return reply;
        }
        case ReportingMode::document: return in.document_present ? 0x01 : 0x00;
        case ReportingMode::drawer: return s.drawer == DrawerState::open ? 0x01 : 0x04;
        case ReportingMode::presenter: return s.presenter == PresenterState::empty ? 0x01 : 0x04;
    }
    // Reached only by a mode outside the enumeration; each named mode returns above.
    return 0x00;
}

uint8_t parallel_status_lines(const StatusInputs& in) {
    const Settings& s = in.settings;
    uint8_t lines = kAllWell;
    // In normal mode paper out is tested before offline, so when both hold the lines tell only of
    // the paper, while the serial byte carries both.
    switch (in.mode) {
        case ReportingMode::normal:
            // No line tells "near end": the parallel link reports it as all well.
            if (s.paper == PaperState::out)
                lines = kPaperOut;
            else if (s.offline)
                lines = kOffline;
            break;
        case ReportingMode::document: lines = in.document_present ? kAllWell : kSelectedFault; break;
        case ReportingMode::drawer:
            lines = s.drawer == DrawerState::open ? kAllWell : kSelectedPaperError;
            break;
        case ReportingMode::presenter:
            lines = s.presenter == PresenterState::empty ? kAllWell : kSelectedPaperError;
            break;
    }
    // Laid over the pattern chosen by the mode: an all-well reading of 0x58 becomes 0xD8, and the
    // other lines stay as they were.
    if (in.printing) lines |= L::busy;
    return lines;
}

}  // namespace quenda::vprinter
