// `quenda-virtual-printer render`: a captured byte stream through the printer,
// its pages and transcript into a folder.
#pragma once

#include <span>

namespace quenda::vprinter::cli {

// render --out DIR [--input FILE] [KEY=VALUE ...]
// Takes the words after "render"; returns the exit status.
int render_command(std::span<char* const> args);

}  // namespace quenda::vprinter::cli
