// The character sets that map the bytes 80..FF to letters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quenda::vprinter {

enum class CodePage { cp850, cp437, latin1 };

// The letter a byte stands for; bytes below 80 are ASCII in every page.
char32_t decode_byte(CodePage page, uint8_t byte);
std::string to_utf8(std::u32string_view letters);
void append_utf8(std::string& out, char32_t letter);

}  // namespace quenda::vprinter
