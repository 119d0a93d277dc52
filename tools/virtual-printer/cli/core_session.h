// The printer behind a run: the headless core, drawn by the renderer when the
// program has ended; or, watched live, each page drawn as it completes and
// told to the watch with the transcript, the page in progress and the state.
#pragma once

#include <filesystem>
#include <memory>

#include "printer_watch.h"
#include "run_front.h"

namespace quenda::vprinter {

std::unique_ptr<PrinterSession> make_core_session();
// Writes each page into out_dir as it completes and tells `watch` (which
// outlives the session) about it.
std::unique_ptr<PrinterSession> make_watched_core_session(PrinterWatch& watch, std::filesystem::path out_dir);

}  // namespace quenda::vprinter
