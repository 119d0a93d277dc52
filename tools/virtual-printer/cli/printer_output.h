// What a finished printer leaves behind: its pages as PNG files and its
// transcript, in one folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quenda::vprinter {

class PrinterCore;

// Writes the lines to dir/transcript.txt, one per line.
bool write_transcript_file(const std::vector<std::string>& lines, const std::filesystem::path& dir,
                           std::string* error);

// Writes the core's pages and its transcript (transcript.txt) into dir,
// creating dir when needed. Call after core.finish().
bool write_output(const PrinterCore& core, const std::filesystem::path& dir, std::string* error);

}  // namespace quenda::vprinter
