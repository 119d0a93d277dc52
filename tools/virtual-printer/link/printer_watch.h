// What a printer tells a front that shows it live (the web view): the lines
// of its transcript, each page once it is complete and written, the page in
// progress, its state and its counters. The printer calls these on the
// thread that feeds it, so an implementation must never block: it hands
// them on to its own thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quenda::vprinter {

struct PrinterCounters {
    std::uint64_t bytes = 0;            // received, status requests included
    std::uint64_t commands = 0;         // transcript lines: a run of letters is one
    std::uint64_t pages = 0;            // completed, receipts and documents
    std::uint64_t status_requests = 0;  // serial requests answered and parallel reads
    bool operator==(const PrinterCounters&) const = default;
};

class PrinterWatch {
public:
    virtual ~PrinterWatch() = default;
    // Transcript line `number` (from 0) went onto page `page`: pages are
    // numbered from 0 in the order they complete, so a line of the page in
    // progress names the page that completes next.
    virtual void transcript_line(std::size_t number, const std::string& text, std::size_t page) = 0;
    // Page `page` ("page 1", "document 1") is complete and written as
    // `files`, names in the output folder. `cut_at`: when it was completed.
    virtual void page_complete(std::size_t page, const std::string& title,
                               const std::vector<std::string>& files,
                               std::chrono::system_clock::time_point cut_at) = 0;
    // The page in progress as text, a line each.
    virtual void page_in_progress(const std::vector<std::string>& lines) = 0;
    // The settings ("paper=ok drawer=closed ...") and the counters.
    virtual void state(const std::string& settings, const PrinterCounters& counters) = 0;
};

}  // namespace quenda::vprinter
