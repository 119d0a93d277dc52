// The headless virtual printer: a thermal receipt printer 576 dots wide.
//
// Fed the bytes a host sends, it decodes every command, keeps the printer's
// state, answers serial status requests, shows its state on the parallel
// status lines and lays out what it prints as pages. It opens no device and
// starts no thread; a front (serial, parallel, offline file) owns the I/O and
// calls in here. Calls are not locked: a front that calls from several
// threads serialises them itself.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_model.h"
#include "printer_status.h"
#include "settings.h"
#include "time_source.h"

namespace quenda::vprinter {

class SymbolCache;

// Settings the host has sent that change no picture but are kept.
struct PaperHandling {
    int lines_per_slip = 0;  // 0 until set
    bool long_slip = false;
    bool presenter_enabled = false;
    int presenter_timeout = 0;
    bool operator==(const PaperHandling&) const = default;
};

class PrinterCore {
public:
    PrinterCore(Settings settings, TimeSource clock);
    ~PrinterCore();
    PrinterCore(const PrinterCore&) = delete;
    PrinterCore& operator=(const PrinterCore&) = delete;

    // Takes the next bytes from the host, in any split: a command cut
    // between two calls is completed by the next one. While the paper is out
    // or the printer offline, they wait in the receive buffer (status
    // requests are still answered at once) and are printed, in order, when
    // set() brings the paper back and the printer online.
    void feed(const uint8_t* bytes, size_t count);
    void feed(std::string_view bytes) { feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

    // The reply bytes owed for the serial status requests received so far,
    // one per request and in order; they are handed out once.
    std::vector<uint8_t> take_serial_replies();

    // One reading of the parallel status lines (status_line masks). A
    // reading in document mode counts as a document poll.
    uint8_t parallel_status_lines();
    // The same lines without counting a poll.
    uint8_t peek_parallel_status_lines() const;

    // True while the printer holds the line: its receive buffer is three
    // quarters full while the paper is out or it is offline, and it stays so
    // until the buffer is back to a quarter. The parallel lines show BUSY
    // meanwhile; a serial front sends XOFF, and XON once it ends.
    bool holding_line() const;
    // Bytes waiting in the receive buffer to be printed.
    size_t bytes_held() const;

    // True while received work is still "printing" at the set speed. The
    // parallel lines show BUSY meanwhile; the serial link shows nothing of it.
    bool printing() const;

    // Changes one setting at any time; see Settings::apply for the texts.
    bool set(std::string_view assignment, std::string* error);
    const Settings& settings() const;

    // Ends the input: reports a command left incomplete, closes the page and
    // document in progress. Feeding after finish() starts on a fresh decoder.
    void finish();

    // Pages completed so far (cut, document taken out, or finish()).
    const std::vector<Page>& pages() const;
    // What is on the page (or document) being printed now; when streaming,
    // only what was printed since its last piece was handed out.
    std::vector<PageItem> page_in_progress() const;
    // One line per command decoded. A run of text, or of unknown bytes, is
    // one line, written when the run ends (the next command, or finish()).
    const std::vector<std::string>& transcript() const;

    // From now on every page goes to sink as it is printed instead of being
    // kept: in pieces of a few dozen lines, the last as soon as the page ends
    // (so a page of any length costs a few dozen lines of memory). pages()
    // then stays empty. The sink may call take_transcript().
    using PageSink = std::function<void(PagePiece&&)>;
    void stream_pages(PageSink sink);
    // The barcodes it encoded lately, for their transcript lines: a renderer
    // of its pages, on the thread that feeds it, draws from the same ones
    // rather than encode each again.
    SymbolCache& symbols();
    // The transcript lines written since the last call, each ending in a
    // newline, handed out once: transcript() no longer holds them.
    std::string take_transcript();

    // An inspection interface, for tests and tools that look at the
    // printer: the state as it stands, read without changing it.
    ReportingMode mode() const;
    bool document_present() const;
    const TextStyle& text_style() const;
    const BarcodeLayout& barcode_layout() const;
    const PaperHandling& paper_handling() const;
    int jobs_ended() const;  // end-of-job markers (03) received

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quenda::vprinter
