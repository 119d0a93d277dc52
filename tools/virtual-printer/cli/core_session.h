// The printer behind a run: the headless core, its pages drawn and written
// by the renderer as they are printed.
#pragma once

#include <memory>

#include "output_directory.h"
#include "page_listener.h"
#include "run_front.h"

namespace quenda::vprinter {

// Writes into out (finish_and_render's folder argument is the one out was
// opened on); tells listener, when not null, of each page as it is written.
std::unique_ptr<PrinterSession> make_core_session(OutputDirectory out, PageListener* listener = nullptr);

}  // namespace quenda::vprinter
