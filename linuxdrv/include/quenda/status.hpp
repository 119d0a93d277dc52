// quenda/status.hpp: the printer's status, one type for both links.
#ifndef QUENDA_STATUS_HPP
#define QUENDA_STATUS_HPP

#include <string_view>

#include "../quenda.h"

namespace quenda {

/// One reading of the unified status code (Read_Status): the same questions
/// answer alike on the serial link (where all is well reads 24) and on the
/// parallel one (144).
class Status {
public:
    constexpr explicit Status(int code) : code_(code) {}

    /// The unified status code as the library gave it, -2 when unreadable.
    constexpr int code() const { return code_; }
    /// False when no port was open or the printer did not answer.
    constexpr bool readable() const { return code_ != QUENDA_STATUS_UNREADABLE; }
    /// All well: online, with paper.
    constexpr bool ready() const {
        return code_ == QUENDA_STATUS_SERIAL_READY || code_ == QUENDA_STATUS_PARALLEL_READY;
    }
    constexpr bool paper_out() const { return code_ == QUENDA_STATUS_PAPER_OUT; }
    /// Only the serial link tells that the paper is near its end.
    constexpr bool paper_near_end() const { return code_ == QUENDA_STATUS_PAPER_NEAR_END; }
    constexpr bool offline() const {
        return code_ == QUENDA_STATUS_SERIAL_OFFLINE || code_ == QUENDA_STATUS_PARALLEL_OFFLINE;
    }
    /// The code's name, as the Python package's Status names it ("serial ready").
    constexpr std::string_view name() const {
        switch (code_) {
            case QUENDA_STATUS_UNREADABLE: return "unreadable";
            case QUENDA_STATUS_NO_SIGNAL: return "no signal";
            case QUENDA_STATUS_PAPER_NEAR_END: return "paper near end";
            case QUENDA_STATUS_SERIAL_OFFLINE: return "serial offline";
            case QUENDA_STATUS_SERIAL_READY: return "serial ready";
            case QUENDA_STATUS_PAPER_OUT: return "paper out";
            case QUENDA_STATUS_PARALLEL_PAPER_ERROR: return "parallel paper error";
            case QUENDA_STATUS_PARALLEL_SELECTED_PAPER_ERROR: return "parallel selected paper error";
            case QUENDA_STATUS_PARALLEL_OFFLINE: return "parallel offline";
            case QUENDA_STATUS_PARALLEL_FAULT: return "parallel fault";
            case QUENDA_STATUS_PARALLEL_READY: return "parallel ready";
            default: return "unknown";
        }
    }
    constexpr bool operator==(const Status&) const = default;

private:
    int code_;
};

/// ReadDrawerStatus's answers; unknown also when a write failed.
enum class Drawer {
    unknown = QUENDA_DRAWER_UNKNOWN,
    open = QUENDA_DRAWER_OPEN,
    closed = QUENDA_DRAWER_CLOSED
};

/// CheckPaperInPresenter's answers.
enum class Presenter {
    empty = QUENDA_PRESENTER_EMPTY,
    holding_paper = QUENDA_PRESENTER_HOLDING_PAPER,
    unknown = QUENDA_PRESENTER_UNKNOWN,
};

}  // namespace quenda

#endif  // QUENDA_STATUS_HPP
