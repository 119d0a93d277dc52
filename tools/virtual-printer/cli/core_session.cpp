#include "core_session.h"

#include "printer_core.h"
#include "printer_output.h"

namespace quenda::vprinter {
namespace {

class CoreSession : public PrinterSession {
public:
    CoreSession(OutputDirectory out, PageListener* listener)
        : core_(Settings{}, steady_time_source()), output_(std::move(out), listener) {
        output_.attach(core_);
    }

    void receive(const std::uint8_t* data, std::size_t count) override {
        core_.feed(data, count);
        output_.write_transcript();
    }

    std::string take_serial_replies() override {
        std::vector<uint8_t> replies = core_.take_serial_replies();
        return std::string(replies.begin(), replies.end());
    }

    std::uint8_t parallel_status_lines() override { return core_.parallel_status_lines(); }

    bool apply(std::string_view assignment, std::string* error) override {
        return core_.set(assignment, error);
    }

    bool finish_and_render(const std::string&, std::string* error) override {
        core_.finish();
        return output_.finish(error);
    }

private:
    PrinterCore core_;
    PrinterOutput output_;
};

}  // namespace

std::unique_ptr<PrinterSession> make_core_session(OutputDirectory out, PageListener* listener) {
    return std::make_unique<CoreSession>(std::move(out), listener);
}

}  // namespace quenda::vprinter
