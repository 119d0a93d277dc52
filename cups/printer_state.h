// What a status reading means to CUPS: the printer-state-reasons the
// backend keeps up to date with STATE: messages.
#ifndef QUENDA_CUPS_PRINTER_STATE_H
#define QUENDA_CUPS_PRINTER_STATE_H

#include <set>
#include <string>

namespace quenda::cups {

// The keyword of an open cash drawer: CUPS has none of its own.
inline constexpr const char* kDrawerOpenReason = "cash-drawer-open-report";

struct Reading {
    std::set<std::string> reasons;  // the keywords that hold
    bool printable = false;         // a job may print now
    std::string message;            // for the job's log when it waits: "paper out", ...
};

// The meaning of one unified status code (Read_Status), on either link.
Reading read_status_code(int code);

// The STATE: lines that take CUPS from the reasons `shown` to `now`; an
// empty text when nothing changed.
std::string state_changes(const std::set<std::string>& shown, const std::set<std::string>& now);

// The STATE: lines of a backend's first reading. CUPS keeps a printer's
// reasons from one job to the next: every keyword the backend reports that
// does not hold now is cleared, and those that hold are set.
std::string first_state(const std::set<std::string>& now);

}  // namespace quenda::cups

#endif
