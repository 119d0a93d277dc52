// The printer behind a run: the headless core, drawn by the renderer when the
// program has ended.
#pragma once

#include <memory>

#include "run_front.h"

namespace quenda::vprinter {

std::unique_ptr<PrinterSession> make_core_session();

}  // namespace quenda::vprinter
