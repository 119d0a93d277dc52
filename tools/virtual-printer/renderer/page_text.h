// The page in progress as the live view shows it: styled text, not a
// picture. Letters stand in the columns their dots fall in; graphics and
// barcodes show as what they are.
#pragma once

#include <vector>

#include "page_model.h"
#include "printer_watch.h"

namespace quenda::vprinter {

// One line a page item: a text line's runs, one a style, with spaces before
// letters placed further right and a shaded block for each letter's width
// of graphic; a barcode as "[Code 128 data]".
std::vector<ProgressLine> page_text(const std::vector<PageItem>& items);

}  // namespace quenda::vprinter
