// Fuzz target: any byte stream into the virtual printer's core. Nothing may
// crash or trip a sanitizer, and the core must make the same of the stream
// whether it arrives whole, in chunks chosen by the input, or byte by byte:
// the same transcript, pages, serial replies and final state.
//
// Input: one byte choosing the settings, one byte choosing the chunk sizes,
// then the stream itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "printer_core.h"

namespace {

using quenda::vprinter::ManualClock;
using quenda::vprinter::PrinterCore;
using quenda::vprinter::Settings;

Settings settings_from(uint8_t choice) {
    Settings settings;
    static const char* const kCodePages[] = {"codepage=cp850", "codepage=cp437", "codepage=latin1"};
    static const char* const kDocuments[] = {"document=absent", "document=present", "document=after:2"};
    static const char* const kDrawers[] = {"drawer=closed", "drawer=open"};
    static const char* const kPapers[] = {"paper=ok", "paper=out"};
    const char* const assignments[] = {
        kCodePages[choice % 3],
        kDocuments[(choice / 3) % 3],
        kDrawers[(choice / 9) % 2],
        kPapers[(choice / 18) % 2],
        (choice & 0x80) != 0 ? "status-transcript=yes" : "status-transcript=no",
    };
    for (const char* assignment : assignments) {
        QUENDA_FUZZ_CHECK(settings.apply(assignment, nullptr));
    }
    return settings;
}

// Everything the core shows after finish().
struct Outcome {
    std::vector<std::string> transcript;
    std::vector<quenda::vprinter::Page> pages;
    std::vector<uint8_t> replies;
    int jobs_ended = 0;
    bool document_present = false;
    uint8_t status_lines = 0;
    bool operator==(const Outcome&) const = default;
};

// Feeds the stream in chunks of the sizes `next_chunk` gives (at least 1).
template <typename NextChunk>
Outcome decode(const Settings& settings, const uint8_t* stream, size_t size, NextChunk next_chunk) {
    ManualClock clock;
    PrinterCore core(settings, clock.source());
    Outcome outcome;
    for (size_t at = 0; at < size;) {
        size_t chunk = next_chunk();
        if (chunk > size - at) chunk = size - at;
        core.feed(stream + at, chunk);
        at += chunk;
        // Replies are taken as a front would, between reads.
        for (uint8_t reply : core.take_serial_replies()) outcome.replies.push_back(reply);
    }
    core.finish();
    for (uint8_t reply : core.take_serial_replies()) outcome.replies.push_back(reply);
    outcome.transcript = core.transcript();
    outcome.pages = core.pages();
    outcome.jobs_ended = core.jobs_ended();
    outcome.document_present = core.document_present();
    outcome.status_lines = core.peek_parallel_status_lines();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Settings settings = settings_from(data[0]);
    uint32_t state = 0x9E3779B9u ^ data[1];
    const uint32_t largest_chunk = 1u + data[1] % 64u;
    const uint8_t* stream = data + 2;
    const size_t length = size - 2;

    const Outcome whole = decode(settings, stream, length, [&] { return length; });
    const Outcome chunked = decode(settings, stream, length, [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<size_t>(1u + state % largest_chunk);
    });
    const Outcome bytewise = decode(settings, stream, length, [] { return size_t{1}; });
    QUENDA_FUZZ_CHECK(whole == chunked);
    QUENDA_FUZZ_CHECK(whole == bytewise);

    // Each kind of page is numbered 1, 2, 3, ... in the order it came out.
    int numbers[2] = {0, 0};
    for (const auto& page : whole.pages) {
        int& last = numbers[page.kind == quenda::vprinter::PageKind::receipt ? 0 : 1];
        QUENDA_FUZZ_CHECK(page.number == last + 1);
        last = page.number;
    }
    for (const std::string& line : whole.transcript) QUENDA_FUZZ_CHECK(!line.empty());
    return 0;
}
