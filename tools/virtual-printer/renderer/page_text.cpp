/*
 * Turns page items into lines of styled text, one line for each item. A barcode becomes a
 * bracketed label, while a text line is walked run by run, its dot positions converted to columns
 * and the gaps filled with spaces. Neighbouring pieces of one style are merged, so a new run
 * starts where the style changes.
 */
#include "page_text.h"

#include <algorithm>
#include <string>
#include <variant>

#include "code_pages.h"
#include "symbology.h"

namespace quenda::vprinter {
namespace {

// Letters of the same style as the last run join it.
void add_run(ProgressLine& line, ProgressRun run) {
    if (run.text.empty()) return;
    if (!line.empty() && line.back().same_style(run)) {
        line.back().text += run.text;
        return;
    }
    line.push_back(std::move(run));
}

}  // namespace

std::vector<ProgressLine> page_text(const std::vector<PageItem>& items) {
    const int column_dots = TextStyle{}.letter_width();
    std::vector<ProgressLine> lines;
    for (const PageItem& item : items) {
        if (const auto* barcode = std::get_if<Barcode>(&item)) {
            lines.push_back(
                {{std::string("[") + symbology_name(barcode->symbology) + " " + barcode->data + "]"}});
            continue;
        }
        ProgressLine line;
        std::size_t column = 0;
        for (const LineRun& run : std::get<TextLine>(item).runs) {
            const int x = std::visit([](const auto& r) { return r.x; }, run);
            // Rounded down, while a run's end is rounded up: with 12-dot columns, a run starting
            // at dot 30 begins in column 2, and one ending there leaves the next free column at 3.
            const auto at = static_cast<std::size_t>(x / column_dots);
            if (at > column) add_run(line, {std::string(at - column, ' ')});
            // A run starting left of the column reached gets no spaces and doesn't move the column
            // back.
            column = std::max(column, at);
            // Where the run ends, in columns of normal letters (condensed
            // letters are narrower: four take three columns).
            int end_dots = x;
            if (const auto* text = std::get_if<TextRun>(&run)) {
                const TextStyle& s = text->style;
                add_run(line, {to_utf8(text->letters), s.condensed, s.expanded, s.italic, s.emphasized,
                               s.underline});
                end_dots += static_cast<int>(text->letters.size()) * s.letter_width();
            } else {
                const auto dots = std::get<GraphicRun>(run).columns.size();
                std::string blocks;
                // Rounds up, so 25 dots give three blocks; no dots give empty text, which add_run
                // drops.
                for (std::size_t i = 0; i < (dots + 11) / 12; ++i) blocks += "\u2592";
                add_run(line, {blocks});
                end_dots += static_cast<int>(dots);
            }
            column = std::max(column, static_cast<std::size_t>((end_dots + column_dots - 1) / column_dots));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace quenda::vprinter
