/*
 * Adapts the printer core to the session interface in two ways. The plain session passes bytes,
 * status reads and settings to the core and writes its output at the end. The watched one does the
 * same through the plain one, but draws each page when the core's hook reports it, and after each
 * call tells the watch what is new. The hook only queues a page; publish() sends it, so lines and
 * pages reach the watch in the order they came.
 */
#include "core_session.h"

#include "code_pages.h"
#include "page_renderer.h"
#include "printer_core.h"
#include "printer_output.h"

namespace quenda::vprinter {
namespace {

class CoreSession : public PrinterSession {
public:
    CoreSession() : core_(Settings{}, steady_time_source()) {}

    void receive(const std::uint8_t* data, std::size_t count) override { core_.feed(data, count); }

    std::string take_serial_replies() override {
        // The core hands out raw bytes; the string is only a container for them and may hold
        // zeros.
        std::vector<uint8_t> replies = core_.take_serial_replies();
        return std::string(replies.begin(), replies.end());
    }

    std::uint8_t parallel_status_lines() override { return core_.parallel_status_lines(); }

    bool apply(std::string_view assignment, std::string* error) override {
        return core_.set(assignment, error);
    }

    bool finish_and_render(const std::string& out_dir, std::string* error) override {
        // finish() comes first so that a page still open is completed before the output is
        // written.
        core_.finish();
        return write_output(core_, out_dir, error);
    }

protected:
    // Protected because the watched session hooks into the core and reads its transcript, settings
    // and page in progress.
    PrinterCore core_;
};

// The page in progress as text: letters where they stand, graphics and
// barcodes as a word for what they are.
std::vector<std::string> page_text(const std::vector<PageItem>& items) {
    // Gives one string per item. A text line is built run by run, with `column` counting the cells
    // used so far in units of the default letter width.
    std::vector<std::string> lines;
    for (const PageItem& item : items) {
        if (const auto* barcode = std::get_if<Barcode>(&item)) {
            lines.push_back(std::string("[") + symbology_name(barcode->symbology) + " " + barcode->data +
                            "]");
            continue;
        }
        std::string line;
        std::size_t column = 0;
        for (const LineRun& run : std::get<TextLine>(item).runs) {
            const int x = std::visit([](const auto& r) { return r.x; }, run);
            const auto at = static_cast<std::size_t>(x / TextStyle{}.letter_width());
            // Pads only forwards: a run that starts left of `column` is appended where the line
            // ends, since written text is not overlaid.
            if (at > column) line.append(at - column, ' ');
            column = std::max(column, at);
            if (const auto* text = std::get_if<TextRun>(&run)) {
                line += to_utf8(text->letters);
                // Counts letters, not UTF-8 bytes, and scales by the style: three letters of twice
                // the default width move the column by 6.
                column += text->letters.size() *
                          static_cast<std::size_t>(text->style.letter_width() / TextStyle{}.letter_width());
            } else {
                // Twelve dot columns make one cell, rounded up: 12 columns give 1 cell, 13 give 2,
                // none give 0.
                const auto width = (std::get<GraphicRun>(run).columns.size() + 11) / 12;
                for (std::size_t i = 0; i < width; ++i) line += "\u2592";
                column += width;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

class WatchedCoreSession : public CoreSession {
public:
    WatchedCoreSession(PrinterWatch& watch, std::filesystem::path out_dir)
        : watch_(watch), out_dir_(std::move(out_dir)) {
        // The hook holds `this`, so the session must stay at one address while the core can call
        // it.
        core_.on_page_complete([this](const Page& page) { page_completed(page); });
        // Tells the watch the starting state before any byte arrives.
        publish();
    }

    void receive(const std::uint8_t* data, std::size_t count) override {
        counters_.bytes += count;
        CoreSession::receive(data, count);
        publish();
    }

    std::string take_serial_replies() override {
        std::string replies = CoreSession::take_serial_replies();
        // Each reply byte counts as one answered status request.
        counters_.status_requests += replies.size();
        // An empty poll changes nothing, so it skips the work of comparing the page and the state.
        if (!replies.empty()) publish();
        return replies;
    }

    std::uint8_t parallel_status_lines() override {
        const std::uint8_t lines = CoreSession::parallel_status_lines();
        ++counters_.status_requests;
        publish();
        return lines;
    }

    bool apply(std::string_view assignment, std::string* error) override {
        const bool ok = CoreSession::apply(assignment, error);
        publish();
        return ok;
    }

    // The pages are written already, and what finish() completes by the
    // hook; the transcript is written even when a picture could not be.
    bool finish_and_render(const std::string& out_dir, std::string* error) override {
        // Finishing may complete a last page through the hook, which only queues it; the publish()
        // after it sends that page.
        core_.finish();
        publish();
        std::error_code ec;
        std::filesystem::create_directories(out_dir, ec);
        // A transcript failure is reported ahead of a drawing failure, which stays in
        // render_error_.
        if (!write_transcript_file(core_.transcript(), out_dir, error)) return false;
        if (render_error_.empty()) return true;
        if (error) *error = render_error_;
        return false;
    }

private:
    struct Completed {
        std::size_t transcript_end;  // the lines written before it completed
        std::string title;
        std::vector<std::string> files;
        std::chrono::system_clock::time_point cut_at;
    };

    // Runs inside the core's call, so it draws the page and queues the record without telling the
    // watch. The transcript's size at this moment marks which lines belong before the page.
    void page_completed(const Page& page) {
        Completed done{core_.transcript().size(),
                       std::string(page.kind == PageKind::document ? "document " : "page ") +
                           std::to_string(page.number),
                       {},
                       std::chrono::system_clock::now()};
        std::error_code ec;
        std::filesystem::create_directories(out_dir_, ec);
        std::vector<std::filesystem::path> written;
        std::string why;
        // Keeps the first failure and carries on, so one bad page does not stop later ones from
        // being drawn.
        if (!render_page_png(page, out_dir_ / page_file_name(page), &written, &why) && render_error_.empty())
            render_error_ = why;
        for (const auto& file : written) done.files.push_back(file.filename().string());
        completed_.push_back(std::move(done));
    }

    // Tells the watch what changed: the lines and pages in the order they
    // came, then the page in progress and the state when they differ.
    void publish() {
        const auto& lines = core_.transcript();
        // Taken before the loop because counters_.pages grows inside it; adding i to the growing
        // counter would skip page numbers.
        const std::size_t pages_before = counters_.pages;
        for (std::size_t i = 0; i < completed_.size(); ++i) {
            const std::size_t page = pages_before + i;
            for (; lines_sent_ < completed_[i].transcript_end; ++lines_sent_)
                watch_.transcript_line(lines_sent_, lines[lines_sent_], page);
            watch_.page_complete(page, completed_[i].title, completed_[i].files, completed_[i].cut_at);
            ++counters_.pages;
        }
        // Without this the next publish() would announce the same pages again.
        completed_.clear();
        for (; lines_sent_ < lines.size(); ++lines_sent_)
            watch_.transcript_line(lines_sent_, lines[lines_sent_], counters_.pages);
        // Set from the transcript's size, not added to, so repeated calls cannot count a line
        // twice.
        counters_.commands = lines.size();

        std::vector<std::string> progress = page_text(core_.page_in_progress());
        if (progress != progress_sent_) {
            watch_.page_in_progress(progress);
            progress_sent_ = std::move(progress);
        }
        std::string settings = core_.settings().describe();
        if (settings != settings_sent_ || counters_ != counters_sent_) {
            watch_.state(settings, counters_);
            settings_sent_ = std::move(settings);
            counters_sent_ = counters_;
        }
    }

    PrinterWatch& watch_;
    // Pages go here, but the transcript goes to the folder given to finish_and_render(); callers
    // pass the same one to keep them together.
    std::filesystem::path out_dir_;
    std::vector<Completed> completed_;
    // The first drawing failure, held back until finish_and_render() returns it.
    std::string render_error_;
    PrinterCounters counters_;
    // The index of the next line to send, which relies on the transcript only growing.
    std::size_t lines_sent_ = 0;
    std::vector<std::string> progress_sent_;
    std::string settings_sent_;
    PrinterCounters counters_sent_;
};

}  // namespace

std::unique_ptr<PrinterSession> make_core_session() { return std::make_unique<CoreSession>(); }

std::unique_ptr<PrinterSession> make_watched_core_session(PrinterWatch& watch,
                                                          std::filesystem::path out_dir) {
    return std::make_unique<WatchedCoreSession>(watch, std::move(out_dir));
}

}  // namespace quenda::vprinter
