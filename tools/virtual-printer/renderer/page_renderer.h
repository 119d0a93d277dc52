// Turns laid-out pages into PNG pictures 576 dots (pixels) wide, with cairo
// for letters and zint for the bars of every barcode.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "page_model.h"

namespace quenda::vprinter {

// Draws one page into a PNG file. A page taller than one picture can be
// (32767 dots, some 1300 lines) goes on in FILE-2.png, FILE-3.png, ...; each
// file written is appended to *written when it is not null.
bool render_page_png(const Page& page, const std::filesystem::path& file,
                     std::vector<std::filesystem::path>* written, std::string* error);

// Writes every page into dir under its own name (page-001.png, document-001.png, ...).
// Appends the files written to *written when it is not null.
bool render_pages(const std::vector<Page>& pages, const std::filesystem::path& dir,
                  std::vector<std::filesystem::path>* written, std::string* error);

}  // namespace quenda::vprinter
