// Told of each page as soon as it is complete and its pictures are written:
// a front that shows pages as they come subscribes here. Like PrinterLink it
// knows nothing of the printer's insides.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace quenda::vprinter {

struct CompletedPage {
    bool document = false;           // a document rather than a receipt
    int number = 0;                  // counted per kind, from 1
    std::vector<std::string> files;  // its pictures, in order (page-001.png, page-001-2.png, ...)
    std::chrono::system_clock::time_point ended_at{};  // its end, before its pictures were drawn
};

class PageListener {
public:
    virtual ~PageListener() = default;
    // Called once a page, in the order the pages ended, after the files (and
    // the transcript lines that came before the page's end) are written.
    virtual void page_complete(const CompletedPage& page) = 0;
    // The transcript lines just written (each ending in a newline): those
    // of a page come before the page is told complete.
    virtual void transcript_written(const std::string& /*lines*/) {}
};

}  // namespace quenda::vprinter
