// The transcript: one line for every command decoded, with its bytes in hex
// and what it means ("1B 57 01  expanded on"). It depends only on the bytes,
// never on how they were split into reads nor on the link that carried them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code_pages.h"
#include "command_decoder.h"

namespace quenda::vprinter {

// Appends the line (without its newline) for one command that stands alone
// (not text, not unknown bytes).
void describe_command(const Command& command, std::string& out);

// Bytes in hex, separated by spaces: "1B 57 01".
void append_hex_bytes(std::string& out, const uint8_t* bytes, size_t count);

class Transcript {
public:
    // Adds a decoded command. Runs of text, runs of lone unknown bytes and
    // the document-mode command with its optional 00 are held until the next
    // command shows where they end. A note (what was printed other than
    // asked) goes at the end of a command's line.
    void add(const Command& command, CodePage code_page, std::string_view note = {});
    // A status request and the reply it got (only when asked for).
    void add_status_request(uint8_t reply);
    // A line of the printer's own, not a command: "-- paper out: ...".
    void add_event(std::string_view what);
    // Writes out whatever is held.
    void flush();
    // The lines written and not yet taken, one an entry.
    const std::vector<std::string>& lines() const;
    // The lines written since the last call, each ending in a newline;
    // lines() then holds none of them.
    std::string take_text();

private:
    enum class Held { nothing, text, unknown, document_mode_on };
    void end_line();
    void write_unknown_sequence();

    Held held_ = Held::nothing;
    // An unknown ESC or GS sequence waits for the text after it: its line says
    // how many bytes were then taken as letters (its parameters, most likely).
    std::string unknown_sequence_;
    size_t text_after_unknown_ = 0;
    std::string held_letters_;  // a text run, quoted, in UTF-8
    std::vector<uint8_t> unknown_;
    std::string text_;                        // the lines, each ending in a newline: no allocation a line
    mutable std::vector<std::string> lines_;  // text_ split, up to split_up_to_
    mutable size_t split_up_to_ = 0;
};

}  // namespace quenda::vprinter
