// Told of each page as soon as it is complete and its pictures are written:
// a front that shows pages as they come subscribes here. Like PrinterLink it
// knows nothing of the printer's insides.
#pragma once

#include <string>
#include <vector>

namespace quenda::vprinter {

struct CompletedPage {
    bool document = false;           // a document rather than a receipt
    int number = 0;                  // counted per kind, from 1
    std::vector<std::string> files;  // its pictures, in order (page-001.png, page-001-2.png, ...)
};

class PageListener {
public:
    virtual ~PageListener() = default;
    // Called once a page, in the order the pages ended, after the files (and
    // the transcript lines that came before the page's end) are written.
    virtual void page_complete(const CompletedPage& page) = 0;
};

}  // namespace quenda::vprinter
