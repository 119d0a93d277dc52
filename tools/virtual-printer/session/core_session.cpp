/*
 * Joins a printer core to the output that draws and records its pages, and passes changes on to an
 * optional watch. Received bytes are fed to the core, which hands page pieces to the output
 * through the callback set by attach(); the transcript is then pulled and publish() compares the
 * new state with what was last sent. The session owns both core and output, which refer to each
 * other.
 */
#include "core_session.h"

#include "page_text.h"
#include "printer_core.h"
#include "printer_output.h"

namespace quenda::vprinter {
namespace {

class CoreSession : public PrinterSession {
public:
    CoreSession(OutputDirectory out, PageListener* listener, PrinterWatch* watch)
        : core_(Settings{}, steady_time_source()), output_(std::move(out), listener), watch_(watch) {
        // Attached before a byte can be fed, so no page piece is printed without a taker.
        output_.attach(core_);
        publish();
    }

    void receive(const std::uint8_t* data, std::size_t count) override {
        counters_.bytes += count;
        core_.feed(data, count);
        // Waits for the pictures of pages these bytes completed, so the listener hears of them
        // before publish() counts them.
        output_.write_transcript();
        publish();
    }

    std::string take_serial_replies() override {
        std::vector<uint8_t> replies = core_.take_serial_replies();
        // Each reply byte counts as one status request; on the parallel side each call counts as
        // one.
        counters_.status_requests += replies.size();
        if (!replies.empty()) publish();
        return std::string(replies.begin(), replies.end());
    }

    std::uint8_t parallel_status_lines() override {
        const std::uint8_t lines = core_.parallel_status_lines();
        ++counters_.status_requests;
        publish();
        return lines;
    }

    bool holding_line() const override { return core_.holding_line(); }

    bool apply(std::string_view assignment, std::string* error) override {
        const bool ok = core_.set(assignment, error);
        output_.write_transcript();  // what the change let print
        publish();
        return ok;
    }

    bool finish_and_render(const std::string&, std::string* error) override {
        // Comes before output_.finish(), which closes the transcript: the pieces and lines this
        // lets out must still reach it.
        core_.finish();
        const bool ok = output_.finish(error);
        publish();
        return ok;
    }

private:
    // Tells the watch what it shows, when that changed.
    void publish() {
        if (!watch_) return;
        counters_.commands = output_.transcript_lines_written();
        counters_.pages = static_cast<std::uint64_t>(output_.pages_written());
        std::vector<ProgressLine> progress = page_text(core_.page_in_progress());
        // Comparing with the copy sent last keeps the watch quiet when input changes nothing it
        // shows.
        if (progress != progress_sent_) {
            watch_->page_in_progress(progress);
            progress_sent_ = std::move(progress);
        }
        std::string settings = core_.settings().describe();
        if (settings != settings_sent_ || counters_ != counters_sent_) {
            watch_->state(settings, counters_);
            settings_sent_ = std::move(settings);
            counters_sent_ = counters_;
        }
    }

    // Declared before output_ and so destroyed after it: output_ keeps a pointer to this core.
    PrinterCore core_;
    PrinterOutput output_;
    PrinterWatch* watch_;
    PrinterCounters counters_;
    std::vector<ProgressLine> progress_sent_;
    std::string settings_sent_;
    PrinterCounters counters_sent_;
};

}  // namespace

std::unique_ptr<PrinterSession> make_core_session(OutputDirectory out, PageListener* listener) {
    return std::make_unique<CoreSession>(std::move(out), listener, nullptr);
}

std::unique_ptr<PrinterSession> make_watched_core_session(OutputDirectory out, PrinterWatch& watch) {
    // One object serves as both listener and watch: pages and lines reach it through output_,
    // progress and state through publish().
    return std::make_unique<CoreSession>(std::move(out), &watch, &watch);
}

}  // namespace quenda::vprinter
