#include "page_model.h"

#include <cstdio>

namespace quenda::vprinter {

std::string page_file_name(const Page& page) {
    char name[32];
    std::snprintf(name, sizeof name, "%s-%03d.png", page.kind == PageKind::document ? "document" : "page",
                  page.number);
    return name;
}

}  // namespace quenda::vprinter
