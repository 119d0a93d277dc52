// The text filter's work on one line: UTF-8 to the printer's code page,
// letters it lacks transliterated or, with no replacement, printed as '?'.
#ifndef QUENDA_CUPS_TEXT_LINES_H
#define QUENDA_CUPS_TEXT_LINES_H

#include <map>
#include <string>
#include <string_view>

namespace quenda::cups {

class TextLines {
public:
    // The line (without its line feed) in CP850: tabs to the next column
    // of eight, carriage returns and other control bytes dropped.
    std::string convert(std::string_view utf8_line);

    // What was printed in place of a letter the code page lacks, letter by
    // letter (its UTF-8 text), over every line converted so far.
    const std::map<std::string, std::string>& replaced() const { return replaced_; }

private:
    std::map<std::string, std::string> replaced_;
};

}  // namespace quenda::cups

#endif
