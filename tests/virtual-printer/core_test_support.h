// Helpers shared by the virtual printer's tests.
#pragma once

#include <string>
#include <vector>

#include "printer_core.h"

namespace quenda::vprinter::test {

// Feeds bytes (given as a string, "\x1B" etc.) into a fresh core, finishes,
// and returns the transcript.
inline std::vector<std::string> transcript_of(const std::string& bytes, Settings settings = {}) {
    ManualClock clock;
    PrinterCore core(settings, clock.source());
    core.feed(bytes);
    core.finish();
    return core.transcript();
}

}  // namespace quenda::vprinter::test
