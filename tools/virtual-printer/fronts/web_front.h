// The web front: a live view of the printer in a browser. An HTTP server on
// its own thread serves one page that shows the pages as they complete, the
// page in progress, the transcript, the state and the counters, updated
// through Server-Sent Events, and changes the state through the control
// socket exactly as `quenda-virtual-printer set` does.
//
// The printer's thread only hands events over (PrinterWatch, a short lock and
// no waiting on any browser); a slow or closed browser never holds it up.
// Safe by default: loopback unless an address is given, nothing served
// without the secret of its URL (or the cookie it sets), changes only by POST
// with the token the page was served with, requests whose Host or Origin is
// not this server's refused, and no file served but the pages announced and
// the transcript.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "printer_watch.h"

namespace quenda::vprinter {

struct WebOptions {
    std::string address = "127.0.0.1";
    int port = 0;              // 0: any free port
    std::string out_dir;       // where the pages are written
    std::string control_path;  // the control socket state changes go to
    std::string link;          // the link in use, as shown ("serial", ...)
};

// "[ADDRESS:]PORT" ("8631", "0.0.0.0:8631", "[::1]:8631"); the address is
// 127.0.0.1 when none is given. False, with the reason, otherwise.
bool parse_web_address(const std::string& text, WebOptions* options, std::string* error);

class WebFront : public PrinterWatch {
public:
    explicit WebFront(WebOptions options);
    ~WebFront() override;
    WebFront(const WebFront&) = delete;
    WebFront& operator=(const WebFront&) = delete;

    // Binds the address and serves on a thread of its own, with every signal
    // blocked (they are the printer's event loop's). False with the reason
    // when the address cannot be bound.
    bool start(std::string* error);
    // "http://127.0.0.1:8631/?token=SECRET"; valid after start().
    std::string url() const;
    // Where the run's control socket is, when it was not known at the start;
    // until then the page's changes are answered "not ready".
    void control_socket_at(const std::string& path);
    // Tells the pages that the run has ended, lets those that read take what
    // is left (a moment at most), and stops serving, closing every connection.
    void stop();

    // Pages are numbered from 0 in the order they complete; each transcript
    // line names the page that completes next after it.
    void page_complete(const CompletedPage& page) override;
    void transcript_written(const std::string& lines) override;
    void page_in_progress(const std::vector<ProgressLine>& lines) override;
    void state(const std::string& settings, const PrinterCounters& counters) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quenda::vprinter
