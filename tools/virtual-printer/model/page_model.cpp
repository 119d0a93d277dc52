/*
 * Formats a page's file name, zero-padding the number to three digits; 1000 keeps all four.
 */
#include "page_model.h"

#include <cstdio>

namespace quenda::vprinter {

std::string page_file_name(PageKind kind, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "%s-%03d.png", kind == PageKind::document ? "document" : "page", number);
    return name;
}

}  // namespace quenda::vprinter
