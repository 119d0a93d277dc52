// Clearing an output folder of what an earlier run of the printer wrote, so
// that after a run it holds that run's pages and transcript only.
#pragma once

#include <filesystem>
#include <string>

namespace quenda::vprinter {

// True for the names the printer writes: transcript.txt, page-001.png,
// page-001-2.png, document-001.png, ...
bool is_printer_output_name(const std::string& name);

// Removes the regular files in dir that carry such a name. Nothing else is
// touched: no other file, no directory, no symbolic link (and dir itself is
// not entered when it is a symbolic link). A dir that does not exist is
// already clear. False, with the reason, when something could not be removed.
bool remove_earlier_output(const std::filesystem::path& dir, std::string* error);

}  // namespace quenda::vprinter
