// quenda/result_error.hpp: the library's results as exceptions, and as values
// for programs that want the codes.
#ifndef QUENDA_RESULT_ERROR_HPP
#define QUENDA_RESULT_ERROR_HPP

#include <string>
#include <string_view>
#include <utility>

#include "../quenda.h"
#include "error.hpp"

namespace quenda {

/// How a call went, as far as the code and the driver's state tell.
enum class Outcome {
    done,              ///< result 1
    port_not_open,     ///< result 0 with no port open
    port_failure,      ///< result 0 with a port open; an open or a close that failed
    invalid_argument,  ///< result -2, or an argument this layer refused before calling
    unexpected,        ///< any other result
};

/// What a call of the library gave: its name, its arguments as written, its code.
struct Result {
    std::string call;       ///< the C function, "CutPaper"
    std::string arguments;  ///< its arguments as a C call shows them, "2"
    int code = QUENDA_RESULT_DONE;
    Outcome outcome = Outcome::done;
    std::string detail;  ///< why, when this layer knows more than the code says

    bool ok() const { return outcome == Outcome::done; }
    explicit operator bool() const { return ok(); }

    /// What the outcome means.
    std::string_view meaning() const {
        switch (outcome) {
            case Outcome::done: return "done";
            case Outcome::port_not_open: return "no port is open";
            case Outcome::port_failure: return "the port reported a failure";
            case Outcome::invalid_argument:
                return "an argument out of range, or refused for the configured printer model";
            case Outcome::unexpected: break;
        }
        return "an unexpected result";
    }
    /// "CutPaper(2) returned -2: an argument out of range, ...", as the Python package says it.
    std::string message() const {
        std::string text = call + "(" + arguments + ") returned " + std::to_string(code) + ": ";
        text += meaning();
        if (!detail.empty()) text += " (" + detail + ")";
        return text;
    }
};

/// The outcome of a result code of the printer operations, read while the
/// driver's state is still that of the call.
inline Outcome outcome_of(int code) {
    switch (code) {
        case QUENDA_RESULT_DONE: return Outcome::done;
        case QUENDA_RESULT_INVALID_ARGUMENT: return Outcome::invalid_argument;
        case QUENDA_RESULT_FAILED:
            return Tarv_PrinterState == 0 ? Outcome::port_not_open : Outcome::port_failure;
        default: return Outcome::unexpected;
    }
}

/// A call of the library that did not succeed.
class ResultError : public Error {
public:
    explicit ResultError(Result result) : Error(result.message()), result_(std::move(result)) {}
    const Result& result() const noexcept { return result_; }
    const std::string& call() const noexcept { return result_.call; }
    const std::string& arguments() const noexcept { return result_.arguments; }
    int code() const noexcept { return result_.code; }

private:
    Result result_;
};

/// Result 0 with no port open: the call reached no printer.
class PortNotOpen : public ResultError {
public:
    using ResultError::ResultError;
};
/// Result 0 with a port open, or an open or close that failed: the port reported a failure.
class PortFailure : public ResultError {
public:
    using ResultError::ResultError;
};
/// Result -2: an argument out of range or refused for the printer model; nothing was sent.
class ArgumentOutOfRange : public ResultError {
public:
    using ResultError::ResultError;
};

/// A port is already open in this process: the library holds one printer.
class PrinterInUse : public Error {
public:
    using Error::Error;
};

/// Throws the ResultError that fits the result; returns when it is done.
inline void throw_unless_ok(const Result& result) {
    switch (result.outcome) {
        case Outcome::done: return;
        case Outcome::port_not_open: throw PortNotOpen(result);
        case Outcome::port_failure: throw PortFailure(result);
        case Outcome::invalid_argument: throw ArgumentOutOfRange(result);
        case Outcome::unexpected: break;
    }
    throw ResultError(result);
}

}  // namespace quenda

#endif  // QUENDA_RESULT_ERROR_HPP
