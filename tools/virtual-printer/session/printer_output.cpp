/*
 * Turns the core's page pieces and transcript lines into files, and tells of them in the order
 * they came. Pieces go to the renderer, lines straight to the transcript, while pages, lines and
 * failures queue up as notices. tell() waits for the renderer, then works through the queue, so
 * the listener hears of a page only once its files are settled and the first failure in that order
 * is kept for finish().
 */
#include "printer_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "page_renderer.h"
#include "printer_core.h"
#include "retry_on_eintr.h"

namespace quenda::vprinter {

constexpr const char* kTranscriptName = "transcript.txt";

struct PrinterOutput::Renderer {
    // The callback keeps a reference to dir, so it must be given the member dir_, which is
    // declared before renderer_ and outlives it.
    explicit Renderer(const OutputDirectory& dir)
        : pages([&dir](const std::string& name, std::span<const uint8_t> png, std::string* error) {
              return dir.write_file(name, png, error);
          }) {}
    PageRenderer pages;
};

PrinterOutput::PrinterOutput(OutputDirectory dir, PageListener* listener)
    : dir_(std::move(dir)), listener_(listener), renderer_(std::make_unique<Renderer>(dir_)) {}

bool PrinterOutput::open_transcript() {
    // Creation is tried once. Afterwards this only says whether the descriptor is still open, so a
    // transcript given up or closed is not created again over the old one.
    if (transcript_tried_) return transcript_ >= 0;
    transcript_tried_ = true;
    std::string error;
    transcript_ = dir_.create_file(kTranscriptName, &error);
    if (transcript_ < 0) failed(error);
    return transcript_ >= 0;
}

void PrinterOutput::append_transcript(const std::string& lines) {
    if (!open_transcript()) return;
    size_t done = 0;
    while (done < lines.size()) {
        const ssize_t n =
            retry_on_eintr([&] { return write(transcript_, lines.data() + done, lines.size() - done); });
        if (n <= 0) return give_up_transcript(lines, done, n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
    // Counted only when all the lines are in, so on failure transcript_bytes_ is still the file's
    // length before them, as give_up_transcript() needs.
    transcript_bytes_ += lines.size();
    transcript_lines_kept_ += static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n'));
}

void PrinterOutput::give_up_transcript(const std::string& lines, size_t written, int why) {
    // If "AB\nCD\n" stops after 4 bytes, the search from index 3 finds the newline at 2, so whole
    // is 3 and one line is kept. With nothing written, written - 1 would wrap and search all the
    // lines, hence the separate case.
    const size_t last_newline = written == 0 ? std::string::npos : lines.rfind('\n', written - 1);
    const size_t whole = last_newline == std::string::npos ? 0 : last_newline + 1;
    transcript_lines_kept_ += static_cast<size_t>(
        std::count(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(whole), '\n'));
    // Shrinking needs no room on the disk.
    const bool cut_back = ftruncate(transcript_, static_cast<off_t>(transcript_bytes_ + whole)) == 0;
    close(transcript_);
    transcript_ = -1;
    // Once this is set, take_transcript() appends no more and finish() leaves the file alone.
    transcript_kept_ = std::string(kTranscriptName) + " holds its first " +
                       std::to_string(transcript_lines_kept_) + " lines" +
                       (cut_back ? "" : ", the last one maybe cut");
    failed("cannot write " + (dir_.path() / kTranscriptName).string() + ": " + std::strerror(why) + "; " +
           transcript_kept_);
}

PrinterOutput::~PrinterOutput() {
    if (transcript_ >= 0) close(transcript_);
}

void PrinterOutput::failed(const std::string& why) { notices_.push_back({Notice::Kind::failure, why, {}}); }

void PrinterOutput::tell() {
    // Must come before the loop: a page's file names and error are known only when its pictures
    // are done. Results are matched to page notices by order.
    std::vector<WrittenPage> written = renderer_->pages.wait();
    size_t next = 0;
    for (Notice& notice : notices_) {
        switch (notice.kind) {
            case Notice::Kind::lines:
                if (listener_) listener_->transcript_written(notice.text);
                break;
            case Notice::Kind::failure:
                if (error_.empty()) error_ = notice.text;
                break;
            case Notice::Kind::page: {
                if (next == written.size()) break;  // cannot be: the renderer ends each page it is given
                WrittenPage& page = written[next++];
                if (error_.empty()) error_ = page.error;
                for (const std::string& f : page.files)
                    notice.page.files.push_back((dir_.path() / f).string());
                if (listener_) listener_->page_complete(notice.page);
                break;
            }
        }
    }
    notices_.clear();
}

void PrinterOutput::attach(PrinterCore& core) {
    core_ = &core;
    renderer_->pages.share_symbols(core.symbols());
    core.stream_pages([this](PagePiece&& piece) { take_piece(std::move(piece)); });
}

void PrinterOutput::write_transcript() {
    take_transcript();
    tell();
}

void PrinterOutput::take_transcript() {
    if (!core_) return;
    std::string lines = core_->take_transcript();
    if (lines.empty()) return;
    // Counts every line the core wrote, including those a cut transcript lacks;
    // transcript_lines_kept_ counts those in the file.
    transcript_lines_ += static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n'));
    if (transcript_kept_.empty()) append_transcript(lines);
    if (listener_) notices_.push_back({Notice::Kind::lines, std::move(lines), {}});
}

void PrinterOutput::take_piece(PagePiece&& piece) {
    // Read here because the piece is moved into the renderer below.
    const bool page_ends = piece.end.has_value();
    const CompletedPage page{
        piece.kind == PageKind::document, piece.number, {}, std::chrono::system_clock::now()};
    // The transcript first: it is the record of what arrived even when a
    // picture cannot be written.
    take_transcript();
    renderer_->pages.add(std::move(piece));
    // A long page comes in several pieces; only the one carrying its end makes it a counted page
    // with a notice.
    if (!page_ends) return;
    ++pages_;
    notices_.push_back({Notice::Kind::page, {}, page});
}

bool PrinterOutput::finish(std::string* error) {
    write_transcript();
    // With no line ever written, open_transcript() creates the empty file here. A transcript that
    // was cut is already closed and is skipped.
    if (transcript_kept_.empty() && open_transcript()) {
        const bool closed = close(transcript_) == 0;
        transcript_ = -1;
        if (!closed)
            failed("cannot write " + (dir_.path() / kTranscriptName).string() + ": " + std::strerror(errno));
    }
    // A second round, for a failure queued since write_transcript(): failed() only queues it, and
    // error_ is set here.
    tell();
    if (error_.empty()) return true;
    // A picture may have failed first; what the transcript kept is told all the same.
    if (!transcript_kept_.empty() && error_.find(transcript_kept_) == std::string::npos)
        error_ += "; " + transcript_kept_;
    if (error) *error = error_;
    return false;
}

}  // namespace quenda::vprinter
