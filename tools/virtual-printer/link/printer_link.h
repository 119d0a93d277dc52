// What the fronts need of the printer they serve: somewhere to put the bytes
// a program sends, the serial replies those bytes asked for, the parallel
// status lines, and state changes from the control socket. The fronts know
// nothing else of the printer, so they can be tested with a scripted one.
// A run's or a serve's printer is a PrinterSession: the same, finished at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quenda::vprinter {

class PrinterLink {
public:
    virtual ~PrinterLink() = default;
    // Bytes as they arrived, from either link, in order.
    virtual void receive(const std::uint8_t* data, std::size_t count) = 0;
    // Reply bytes owed to the serial link (one per status request seen).
    virtual std::string take_serial_replies() = 0;
    // The five S1284_* status lines as a parallel status read sees them now.
    virtual std::uint8_t parallel_status_lines() = 0;
    // True while the printer's receive buffer is too full to take more: a
    // serial front sends XOFF, and XON once it is false again.
    virtual bool holding_line() const { return false; }
    // One "key=value" state change; false (with the reason) when refused.
    virtual bool apply(std::string_view assignment, std::string* error) = 0;
};

// The printer behind a run: the fronts feed it, and when the program has
// ended it draws the pages and writes the transcript.
class PrinterSession : public PrinterLink {
public:
    virtual bool finish_and_render(const std::string& out_dir, std::string* error) = 0;
};

}  // namespace quenda::vprinter
