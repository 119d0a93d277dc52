/*
 * Writes a printer's transcript and page pictures into one folder, either as they come or all at
 * once. PrinterOutput is attached to a core, which then hands it pieces of pages; each piece first
 * moves the waiting transcript lines to the file, then goes to the renderer. Failures do not stop
 * the work: the first is kept and finish() returns it. write_output does the same job in one pass
 * over a core that has kept its pages.
 */
#include "printer_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "page_renderer.h"
#include "printer_core.h"

namespace quenda::vprinter {

constexpr const char* kTranscriptName = "transcript.txt";

// The callback keeps a reference to the directory, so the directory must outlive the renderer and
// stay in place.
struct PrinterOutput::Renderer {
    explicit Renderer(const OutputDirectory& dir)
        : pages([&dir](const std::string& name, std::span<const uint8_t> png, std::string* error) {
              return dir.write_file(name, png, error);
          }) {}
    PageRenderer pages;
};

PrinterOutput::PrinterOutput(OutputDirectory dir, PageListener* listener)
    : dir_(std::move(dir)), listener_(listener), renderer_(std::make_unique<Renderer>(dir_)) {}

// Tries once. A failed attempt is not repeated, and after finish() has closed the file a late call
// returns false, so it does not create the file again.
bool PrinterOutput::open_transcript() {
    if (transcript_tried_) return transcript_ != nullptr;
    transcript_tried_ = true;
    std::string error;
    const int fd = dir_.create_file(kTranscriptName, &error);
    if (fd < 0) {
        failed(error);
        return false;
    }
    transcript_ = fdopen(fd, "w");
    if (!transcript_) {
        failed("cannot write " + (dir_.path() / kTranscriptName).string() + ": " + std::strerror(errno));
        // When fdopen fails, the descriptor still belongs to the caller.
        close(fd);
    }
    return transcript_ != nullptr;
}

PrinterOutput::~PrinterOutput() {
    // Reached only when finish() did not close the file; an error here has nowhere to go.
    if (transcript_) std::fclose(transcript_);
}

void PrinterOutput::failed(const std::string& why) {
    if (error_.empty()) error_ = why;
}

void PrinterOutput::attach(PrinterCore& core) {
    core_ = &core;
    // The callback holds `this`, so this object must stay alive and in place while the core can
    // still hand out pieces.
    core.stream_pages([this](PagePiece&& piece) { take_piece(std::move(piece)); });
}

void PrinterOutput::write_transcript() {
    if (!core_) return;
    const std::string lines = core_->take_transcript();
    // Each line ends in a newline, so "a\nb\n" counts 2. Lines are counted and told to the
    // listener even when the file cannot be opened.
    transcript_lines_ += static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n'));
    if (!lines.empty() && open_transcript()) std::fwrite(lines.data(), 1, lines.size(), transcript_);
    if (listener_ && !lines.empty()) listener_->transcript_written(lines);
}

void PrinterOutput::take_piece(PagePiece&& piece) {
    // Read now because the piece is moved into the renderer below.
    const bool page_ends = piece.end.has_value();
    const CompletedPage page{
        piece.kind == PageKind::document, piece.number, {}, std::chrono::system_clock::now()};
    // The transcript first: it is the record of what arrived even when a
    // picture cannot be written.
    write_transcript();
    // Flushed at each page's end, so that a reader of the file finds the lines up to that page.
    if (page_ends && transcript_ && std::fflush(transcript_) != 0)
        failed("cannot write " + (dir_.path() / kTranscriptName).string() + ": " + std::strerror(errno));
    std::vector<std::string> files;
    std::string error;
    if (!renderer_->pages.add(std::move(piece), &files, &error)) failed(error);
    // A page may come in several pieces; only the one that carries its end is counted and
    // announced.
    if (!page_ends) return;
    ++pages_;
    if (!listener_) return;
    CompletedPage written = page;
    for (const std::string& f : files) written.files.push_back((dir_.path() / f).string());
    listener_->page_complete(written);
}

bool PrinterOutput::finish(std::string* error) {
    write_transcript();
    // Opened even when no line ever came, so an empty run still leaves a transcript file.
    if (open_transcript()) {
        // Closing writes out what is still buffered, so a full disk may show only here.
        const bool closed = std::fclose(transcript_) == 0;
        // Cleared so the destructor does not close it a second time.
        transcript_ = nullptr;
        if (!closed)
            failed("cannot write " + (dir_.path() / kTranscriptName).string() + ": " + std::strerror(errno));
    }
    if (error_.empty()) return true;
    if (error) *error = error_;
    return false;
}

bool write_output(const PrinterCore& core, const std::filesystem::path& dir, std::string* error) {
    std::optional<OutputDirectory> folder = OutputDirectory::open(dir, error);
    if (!folder) return false;
    std::string first_error;
    std::string text;
    for (const std::string& line : core.transcript()) text.append(line).append("\n");
    // A failure here is noted, but the pages are still tried; being first, it is the one reported.
    folder->write_file(kTranscriptName, {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                       &first_error);
    PageRenderer renderer([&folder](const std::string& name, std::span<const uint8_t> png, std::string* e) {
        return folder->write_file(name, png, e);
    });
    for (const Page& page : core.pages()) {
        std::string e;
        if (!renderer.add(PagePiece{page.kind, page.number, page.items, page.end}, nullptr, &e) &&
            first_error.empty())
            first_error = e;
    }
    if (first_error.empty()) return true;
    if (error) *error = first_error;
    return false;
}

}  // namespace quenda::vprinter
