// What the printer leaves behind, written as it prints: each page's pictures
// and the transcript lines up to its end as soon as the page is complete (a
// cut, a document taken out, the end of the input; a long page picture by
// picture), keeping nothing of a finished page; the transcript in
// transcript.txt, in whole lines: a disk that fills up cuts it back to its
// last whole line, and the error says how many it holds. Every file goes
// through OutputDirectory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "output_directory.h"
#include "page_listener.h"

namespace quenda::vprinter {

class PrinterCore;
struct PagePiece;

class PrinterOutput {
public:
    // Writes into dir (transcript.txt is created with the first lines, or
    // empty at finish: nothing in dir is touched before); tells listener,
    // when not null, of each page written.
    explicit PrinterOutput(OutputDirectory dir, PageListener* listener = nullptr);
    ~PrinterOutput();
    PrinterOutput(const PrinterOutput&) = delete;
    PrinterOutput& operator=(const PrinterOutput&) = delete;

    // From now on the core's pages come here as they are printed; the core
    // outlives this object's use of it.
    void attach(PrinterCore& core);
    // Writes the transcript lines the core has written so far (done at each
    // page's end anyway; call it as often as is cheap to keep memory low),
    // waits until the pages completed so far are written (their pictures are
    // encoded on the renderer's threads while the core goes on), then tells
    // the listener of the lines and pages in the order they came.
    void write_transcript();
    // After core.finish(): writes what is left. False with the first failure
    // met on the way (pages go on being written after one failed).
    bool finish(std::string* error);

    int pages_written() const { return pages_; }
    size_t transcript_lines_written() const { return transcript_lines_; }

private:
    void take_piece(PagePiece&& piece);
    // Writes the core's new transcript lines; the listener hears of them at tell().
    void take_transcript();
    // Creates transcript.txt the first time; false when it cannot be had.
    bool open_transcript();
    // Appends whole lines to it; see give_up_transcript.
    void append_transcript(const std::string& lines);
    // A disk that took only `written` bytes of `lines` (`why` the error):
    // the file is cut back to its last whole line and written no more.
    void give_up_transcript(const std::string& lines, size_t written, int why);
    // Records the first failure in the order things were written.
    void failed(const std::string& why);
    // Waits for the pictures, then tells and records what came meanwhile.
    void tell();

    struct Renderer;
    // A page, transcript lines or a failure, told or recorded once the
    // pictures before it are written.
    struct Notice {
        enum class Kind { lines, failure, page } kind;
        std::string text;    // the lines, or why it failed
        CompletedPage page;  // for a page: its files once written
    };
    OutputDirectory dir_;
    PageListener* listener_;
    PrinterCore* core_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    int transcript_ = -1;
    bool transcript_tried_ = false;
    size_t transcript_bytes_ = 0;  // in the file, all whole lines
    size_t transcript_lines_kept_ = 0;
    std::string transcript_kept_;  // what a cut transcript holds, once cut
    std::string error_;            // the first failure
    std::vector<Notice> notices_;  // since the last tell()
    int pages_ = 0;
    size_t transcript_lines_ = 0;
};

}  // namespace quenda::vprinter
