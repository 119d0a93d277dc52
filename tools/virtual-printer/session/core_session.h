// The printer behind a run: the headless core, its pages drawn and written
// by the renderer as they are printed; watched live, also its page in
// progress, its state and its counters told as they change.
#pragma once

#include <memory>

#include "output_directory.h"
#include "page_listener.h"
#include "printer_link.h"
#include "printer_watch.h"

namespace quenda::vprinter {

// Writes into out (finish_and_render's folder argument is the one out was
// opened on); tells listener, when not null, of each page as it is written.
std::unique_ptr<PrinterSession> make_core_session(OutputDirectory out, PageListener* listener = nullptr);
// The same, telling watch (which outlives the session) all it shows.
std::unique_ptr<PrinterSession> make_watched_core_session(OutputDirectory out, PrinterWatch& watch);

}  // namespace quenda::vprinter
