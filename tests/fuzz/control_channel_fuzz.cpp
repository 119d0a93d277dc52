// Fuzz target: any bytes on a control connection of the virtual printer,
// through the control channel into the printer's settings. Nothing may crash
// or trip a sanitizer, and:
//   - every line the client completes gets exactly one answer line, "ok" or
//     "error: WHY", and nothing else is answered;
//   - the answers and the printer's state do not depend on how the bytes
//     were split into reads (whole, at a point the input chooses, or byte by
//     byte).
//
// Input: one byte choosing the split point, then the connection's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "control_channel.h"
#include "fuzz_check.h"
#include "printer_core.h"
#include "printer_link.h"

namespace {

using quenda::vprinter::ControlSession;
using quenda::vprinter::ManualClock;
using quenda::vprinter::PrinterCore;
using quenda::vprinter::PrinterLink;
using quenda::vprinter::Settings;

// The printer's core behind the link, as a run has it.
class CoreLink : public PrinterLink {
public:
    CoreLink() : core_(Settings{}, clock_.source()) {}
    void receive(const std::uint8_t* data, std::size_t count) override { core_.feed(data, count); }
    std::string take_serial_replies() override {
        std::vector<uint8_t> replies = core_.take_serial_replies();
        return std::string(replies.begin(), replies.end());
    }
    std::uint8_t parallel_status_lines() override { return core_.parallel_status_lines(); }
    bool apply(std::string_view assignment, std::string* error) override {
        return core_.set(assignment, error);
    }

    // What the state shows: the parallel lines, and the reply to a status
    // request in every reporting mode.
    std::string observed() {
        std::string seen(1, static_cast<char>(core_.peek_parallel_status_lines()));
        static const uint8_t kModes[] = {0x1B, 0x7E, 0x31, 0x05, 0x00, 0x1B, 0x7E, 0x30,  // document
                                         0x1B, 0x62, 0x01, 0x05, 0x00, 0x1B, 0x62, 0x00,  // drawer
                                         0x1B, 0x4C, 0x05, 0x00, 0x1B, 0x4D,              // presenter
                                         0x05, 0x00};                                     // normal
        core_.feed(kModes, sizeof kModes);
        return seen + take_serial_replies();
    }

private:
    ManualClock clock_;
    PrinterCore core_;
};

struct Outcome {
    std::string replies;
    std::string state;
};

// Feeds `bytes` in pieces that end at each of `cuts` (ascending), then the rest.
Outcome feed(const std::string& bytes, const std::vector<std::size_t>& cuts) {
    CoreLink printer;
    ControlSession session(printer);
    Outcome outcome;
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        outcome.replies += session.receive(bytes.data() + at, cut - at);
        at = cut;
    }
    outcome.replies += session.receive(bytes.data() + at, bytes.size() - at);
    outcome.state = printer.observed();
    return outcome;
}

void check_answers(const std::string& bytes, const std::string& replies) {
    std::size_t lines = 0;
    for (char c : bytes) lines += c == '\n' ? 1 : 0;
    std::size_t answers = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = replies.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string_view answer(replies.data() + start, end - start);
        QUENDA_FUZZ_CHECK(answer == "ok" || (answer.rfind("error: ", 0) == 0 && answer.size() > 7));
        ++answers;
    }
    QUENDA_FUZZ_CHECK(start == replies.size());  // nothing after the last answer line
    QUENDA_FUZZ_CHECK(answers == lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const Outcome whole = feed(bytes, {});
    check_answers(bytes, whole.replies);

    const std::size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    const Outcome halves = feed(bytes, {split});
    QUENDA_FUZZ_CHECK(halves.replies == whole.replies);
    QUENDA_FUZZ_CHECK(halves.state == whole.state);

    std::vector<std::size_t> every;
    for (std::size_t i = 1; i < bytes.size(); ++i) every.push_back(i);
    const Outcome bytewise = feed(bytes, every);
    QUENDA_FUZZ_CHECK(bytewise.replies == whole.replies);
    QUENDA_FUZZ_CHECK(bytewise.state == whole.state);
    return 0;
}
