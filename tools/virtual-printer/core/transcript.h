// The transcript: one line for every command decoded, with its bytes in hex
// and what it means ("1B 57 01  expanded on"). It depends only on the bytes,
// never on how they were split into reads nor on the link that carried them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code_pages.h"
#include "command_decoder.h"

namespace quenda::vprinter {

// The line for one command that stands alone (not text, not unknown bytes).
std::string describe_command(const Command& command);

// Bytes in hex, separated by spaces: "1B 57 01".
std::string hex_bytes(const uint8_t* bytes, size_t count);

class Transcript {
public:
    // Adds a decoded command. Runs of text, runs of lone unknown bytes and
    // the document-mode command with its optional 00 are held until the next
    // command shows where they end.
    void add(const Command& command, CodePage code_page);
    // A status request and the reply it got (only when asked for).
    void add_status_request(uint8_t reply);
    // Writes out whatever is held.
    void flush();
    const std::vector<std::string>& lines() const { return lines_; }

private:
    enum class Held { nothing, text, unknown, document_mode_on };
    Held held_ = Held::nothing;
    std::u32string text_;
    std::vector<uint8_t> unknown_;
    std::vector<std::string> lines_;
};

}  // namespace quenda::vprinter
