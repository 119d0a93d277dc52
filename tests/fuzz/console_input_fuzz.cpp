// Fuzz target: anything typed at test-quenda's console, over the library's
// objects on the recording fakes of both links: menu numbers (in or out of
// range, signed, beyond an int, not numbers at all), texts longer than their
// buffers, file names, and the end of input anywhere. Nothing may crash or
// trip a sanitizer, and:
//   - the console ends (libFuzzer reports one that hangs), at option 99 or
//     at the end of its input, and either is met at a prompt: what it shows
//     last is a question;
//   - no prompt is shown again without input being read, so the menu comes
//     at most once per input byte, plus once.
// Files named at a prompt are never opened: "text.txt" and "block.bin" read
// fixed contents, every other name cannot be opened. The serial printer
// answers no status request at first, then, so that a document wait of any
// length typed at the prompt ends soon, every one with 01 (document
// inserted, in document mode); the parallel one shows a document at once.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console.h"
#include "driver_fixture.h"
#include "fuzz_check.h"

namespace {

// A text with a zero byte inside (TarvosaTX stops there), and a block of
// commands and letters (CommandTX sends all of it).
const char kText[] = "Hello\n\x1B\x45World\x1B\x46\n\0never sent";
const char kBlock[] =
    "\x1B\x57\x01Wide\x1B\x57\x00\n\x1D\x6B\x02"
    "5901234123457\x00\x1B\x77";

std::FILE* open_named(const char* name) {
    if (std::strcmp(name, "text.txt") == 0) return fmemopen(const_cast<char*>(kText), sizeof kText - 1, "r");
    if (std::strcmp(name, "block.bin") == 0)
        return fmemopen(const_cast<char*>(kBlock), sizeof kBlock - 1, "r");
    return nullptr;
}

// Status reads the serial printer leaves unanswered before it answers all.
constexpr int kSilentReads = 64;

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quenda_test::reset_library();
    fake::v24().on_call = [reads = 0](const std::string& name) mutable {
        if (name == "v24Read" && ++reads > kSilentReads && fake::v24().replies.empty())
            fake::v24().replies.push_back(0x01);
    };
    std::FILE* in = size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "r") : std::fopen("/dev/null", "r");
    char* shown = nullptr;
    std::size_t shown_size = 0;
    std::FILE* out = open_memstream(&shown, &shown_size);
    QUENDA_FUZZ_CHECK(in != nullptr && out != nullptr);

    run_console({in, out, open_named});
    std::fclose(in);
    std::fclose(out);
    const std::string output(shown, shown_size);
    std::free(shown);

    const auto ends_with = [&output](const char* tail) {
        const std::size_t n = std::strlen(tail);
        return output.size() >= n && output.compare(output.size() - n, n, tail) == 0;
    };
    QUENDA_FUZZ_CHECK(ends_with(": ") || ends_with(")"));
    QUENDA_FUZZ_CHECK(count(output, "\nYour option: ") <= size + 1);
    quenda_test::reset_library();
    return 0;
}
