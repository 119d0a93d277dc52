// A printer for the fronts' own tests: it keeps every byte received, answers
// each serial status request 05 00 with a set reply byte and shows set
// parallel lines. "reply=N" and "lines=N" change them; other settings are
// refused, so the tests see refusals too.
#pragma once

#include <string>
#include <vector>

#include "run_front.h"

namespace quenda_test {

class ScriptedPrinter : public quenda::vprinter::PrinterSession {
public:
    std::string received;
    std::vector<std::string> applied;
    unsigned char reply = 0x01;
    unsigned char lines = 0x58;  // NACK | SELECT | NFAULT: online, idle
    std::string rendered_to;
    bool render_fails = false;

    void receive(const std::uint8_t* data, std::size_t count) override;
    std::string take_serial_replies() override;
    std::uint8_t parallel_status_lines() override { return lines; }
    bool apply(std::string_view assignment, std::string* error) override;
    bool finish_and_render(const std::string& out_dir, std::string* error) override;

private:
    std::size_t scanned_ = 0;  // requests are looked for from here on
    std::string owed_;
};

}  // namespace quenda_test
