// What a printer tells a front that shows it live (the web view): besides
// each page once it is complete and written and the transcript lines before
// it (PageListener), the page in progress, its state and its counters. The
// printer calls these on the thread that feeds it, so an implementation must
// never block: it hands them on to its own thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "page_listener.h"

namespace quenda::vprinter {

struct PrinterCounters {
    std::uint64_t bytes = 0;            // received, status requests included
    std::uint64_t commands = 0;         // transcript lines: a run of letters is one
    std::uint64_t pages = 0;            // completed, receipts and documents
    std::uint64_t status_requests = 0;  // serial requests answered and parallel reads
    bool operator==(const PrinterCounters&) const = default;
};

// Letters of one style in a line of the page in progress; the spaces before
// letters placed further right are a run of their own, unstyled.
struct ProgressRun {
    std::string text;  // UTF-8; a graphic as a shaded block a letter wide
    bool condensed = false;
    bool expanded = false;
    bool italic = false;
    bool emphasized = false;
    std::uint8_t underline = 0;  // 0 none, 1 thin, 2 thick
    bool same_style(const ProgressRun& o) const {
        return condensed == o.condensed && expanded == o.expanded && italic == o.italic &&
               emphasized == o.emphasized && underline == o.underline;
    }
    bool operator==(const ProgressRun&) const = default;
};
using ProgressLine = std::vector<ProgressRun>;

class PrinterWatch : public PageListener {
public:
    // The newest lines of the page in progress, a line each, with their styles.
    virtual void page_in_progress(const std::vector<ProgressLine>& lines) = 0;
    // The settings ("paper=ok drawer=closed ...") and the counters.
    virtual void state(const std::string& settings, const PrinterCounters& counters) = 0;
};

}  // namespace quenda::vprinter
