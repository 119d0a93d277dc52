#include "printer_output.h"

#include <fstream>

#include "page_renderer.h"
#include "printer_core.h"

namespace quenda::vprinter {

bool write_transcript_file(const std::vector<std::string>& lines, const std::filesystem::path& dir,
                           std::string* error) {
    const auto path = dir / "transcript.txt";
    std::ofstream out(path, std::ios::binary);
    for (const auto& l : lines) out << l << '\n';
    out.close();
    if (!out) {
        if (error) *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool write_output(const PrinterCore& core, const std::filesystem::path& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        if (error) *error = "cannot create " + dir.string() + ": " + ec.message();
        return false;
    }
    // The transcript first: it is the record of what arrived even when a
    // picture cannot be written.
    return write_transcript_file(core.transcript(), dir, error) &&
           render_pages(core.pages(), dir, nullptr, error);
}

}  // namespace quenda::vprinter
