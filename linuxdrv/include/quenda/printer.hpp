// quenda/printer.hpp: the printer on its port, owned by one object.
#ifndef QUENDA_PRINTER_HPP
#define QUENDA_PRINTER_HPP

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "../quenda.h"
#include "code_page.hpp"
#include "enums.hpp"
#include "result_error.hpp"
#include "status.hpp"

namespace quenda {

/// Whether a Printer reports what fails by exceptions or by the Result it returns.
enum class Errors { throw_exceptions, return_codes };

/// How a Printer opens and works.
struct Options {
    unsigned baud_rate = 0;  ///< serial bits per second; 0 keeps the library's rate (9600 at first)
    PrinterModel model = PrinterModel::thermal;
    bool wait_printing = false;  ///< the end-of-job marker after each text, and WaitPrinting waits
    Errors errors = Errors::throw_exceptions;
    Unmappable unmappable = Unmappable::raise;  ///< for the letters the code page lacks
};

namespace detail {

// A text argument as a C call would show it, control bytes escaped, long ones cut.
inline std::string quoted(std::string_view text) {
    constexpr std::size_t limit = 40;
    std::size_t cut = text.size() <= limit ? text.size() : limit - 3;
    while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) --cut;
    std::string shown = "\"";
    for (const char c : text.substr(0, cut)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown + (text.size() <= limit ? "\"" : "...\"");
}

// Why an open of this device failed: the library says only that it did.
inline std::string open_failure_reason(std::string_view device) {
    const auto starts = [&](std::string_view prefix) {
        if (device.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = device[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            char p = prefix[i];
            if (p >= 'A' && p <= 'Z') p = static_cast<char>(p - 'A' + 'a');
            if (c != p) return false;
        }
        return true;
    };
    const bool serial = starts("/dev/ttyS");
    if (!serial && !starts("/dev/parport")) {
        return "the name must begin with /dev/ttyS (a serial port) or /dev/parport (a parallel port)";
    }
    const std::string path(device);
    if (::access(path.c_str(), F_OK) != 0) return path + ": " + std::strerror(errno);
    if (::access(path.c_str(), R_OK | W_OK) != 0) {
        return path + ": " + std::strerror(errno) + (serial ? " (is the user in the dialout group?)" : "");
    }
    return serial ? path + " exists but could not be opened as a serial port: another program may hold it"
                  : path + " is not a parallel port libieee1284 lists, or it is busy";
}

// The program's own handlers of the signals the library takes while a port is open.
class SavedHandlers {
public:
    void save() {
        for (std::size_t i = 0; i < signals.size(); ++i) ::sigaction(signals[i], nullptr, &actions_[i]);
    }
    void restore() const {
        for (std::size_t i = 0; i < signals.size(); ++i) ::sigaction(signals[i], &actions_[i], nullptr);
    }

private:
    static constexpr std::array<int, 2> signals{SIGINT, SIGTERM};
    std::array<struct sigaction, 2> actions_{};
};

// The twelve linear barcodes' C functions, by Symbology.
inline auto barcode_function(Symbology symbology) -> std::pair<int (*)(char*), const char*> {
    switch (symbology) {
        case Symbology::upca: return {Print_UPCA_Barcode, "Print_UPCA_Barcode"};
        case Symbology::upce: return {Print_UPCE_Barcode, "Print_UPCE_Barcode"};
        case Symbology::ean13: return {Print_EAN13_Barcode, "Print_EAN13_Barcode"};
        case Symbology::ean8: return {Print_EAN8_Barcode, "Print_EAN8_Barcode"};
        case Symbology::code39: return {Print_CODE39_Barcode, "Print_CODE39_Barcode"};
        case Symbology::itf: return {Print_ITF_Barcode, "Print_ITF_Barcode"};
        case Symbology::codabar: return {Print_CODABAR_Barcode, "Print_CODABAR_Barcode"};
        case Symbology::code93: return {Print_CODE93_Barcode, "Print_CODE93_Barcode"};
        case Symbology::code128: return {Print_CODE128_Barcode, "Print_CODE128_Barcode"};
        case Symbology::isbn: return {Print_ISBN_Barcode, "Print_ISBN_Barcode"};
        case Symbology::msi: return {Print_MSI_Barcode, "Print_MSI_Barcode"};
        case Symbology::plessey: return {Print_PLESSEY_Barcode, "Print_PLESSEY_Barcode"};
    }
    return {nullptr, "a symbology the printer does not have"};
}

}  // namespace detail

/// The printer on its port: the constructor opens the port, the destructor
/// closes it. Move-only, and one at a time: the library holds one port for
/// the whole process, so a Printer while a port is open (another Printer, or
/// InitializePort) is refused with PrinterInUse.
///
/// Texts are UTF-8, printed in the printer's code page (CP850); a letter it
/// lacks throws UnmappableLetter, or is transliterated when the options ask.
/// With Errors::throw_exceptions (the default) a call that fails throws the
/// ResultError that says why; with Errors::return_codes it returns a Result
/// that is not ok() instead. Call it from one thread at a time.
///
/// While the port is open, SIGINT and SIGTERM end the process through the
/// library (exit status 99); the program's own handlers return at the close.
class Printer {
public:
    /// Opens the port; throws PortFailure saying why it could not, PrinterInUse
    /// when a port is open already, ArgumentOutOfRange for a baud rate the
    /// printer lacks.
    explicit Printer(std::string_view device = "/dev/ttyS0", const Options& options = {})
        : options_(options) {
        if (Tarv_PrinterState != 0) throw PrinterInUse(in_use);
        throw_unless_ok(open(device));
    }

    /// Opens the port without throwing: no Printer, and why in *why, when it cannot.
    static std::optional<Printer> try_open(std::string_view device, const Options& options = {},
                                           Result* why = nullptr) {
        Printer printer(options);
        Result opened = printer.open(device);
        if (!opened) {
            if (why != nullptr) *why = std::move(opened);
            return std::nullopt;
        }
        return printer;
    }

    Printer(Printer&& other) noexcept
        : options_(other.options_), handlers_(other.handlers_), open_(std::exchange(other.open_, false)) {}
    Printer& operator=(Printer&& other) noexcept {
        if (this != &other) {
            close_quietly();
            options_ = other.options_;
            handlers_ = other.handlers_;
            open_ = std::exchange(other.open_, false);
        }
        return *this;
    }
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    ~Printer() { close_quietly(); }

    /// Closes the port now (the destructor then does nothing). A close that
    /// fails leaves the Printer open, to be tried again.
    Result close() {
        if (!open_) return {"ClosePort", "", QUENDA_RESULT_DONE, Outcome::done, "this Printer is closed"};
        Result closed{"ClosePort", "", ClosePort(), Outcome::done, ""};
        if (closed.code != QUENDA_RESULT_DONE && Tarv_PrinterState != 0) {
            closed.outcome = Outcome::port_failure;
            closed.detail = "the port is still held";
            return report(std::move(closed));
        }
        if (closed.code != QUENDA_RESULT_DONE)
            closed.detail = "the port was closed already, through ClosePort";
        open_ = false;
        handlers_.restore();
        return closed;
    }
    bool is_open() const { return open_; }
    const Options& options() const { return options_; }

    // ---- Text and raw blocks ----------------------------------------------

    /// Prints UTF-8 text in the letters and styles given, then resets them (FormatTX).
    Result format_tx(std::string_view text, Format format = {}) {
        const std::string arguments = detail::quoted(text) + format_arguments(format);
        std::optional<std::string> bytes = converted("FormatTX", arguments, text);
        if (!bytes) return last_;
        return format_code_page(*bytes, format, arguments);
    }
    /// Prints text already in the code page, as encode() gives it.
    Result format_tx(const Encoded& text, Format format = {}) {
        return format_code_page(text.bytes, format,
                                detail::quoted(decode(text.bytes)) + format_arguments(format));
    }

    /// Sends UTF-8 text in the printer's current letters and styles (TarvosaTX).
    Result tarvosa_tx(std::string_view text) {
        const std::string arguments = detail::quoted(text);
        std::optional<std::string> bytes = converted("TarvosaTX", arguments, text);
        if (!bytes) return last_;
        return call("TarvosaTX", arguments, [&] { return TarvosaTX(bytes->data()); });
    }

    /// Sends a raw block, zero bytes included, at most 32767 bytes (CommandTX).
    Result command_tx(std::span<const std::byte> block) {
        const std::string arguments = std::to_string(block.size()) + " bytes";
        if (block.size() > SHRT_MAX) return refused("CommandTX", arguments, "at most 32767 bytes");
        std::string copy(reinterpret_cast<const char*>(block.data()), block.size());
        return call("CommandTX", arguments,
                    [&] { return CommandTX(copy.data(), static_cast<short>(copy.size())); });
    }
    Result command_tx(std::string_view block) { return command_tx(std::as_bytes(std::span(block))); }

    /// Sends graphic-character data, at most 32767 bytes (GraphicChar).
    Result graphic_char(std::span<const std::byte> block) {
        const std::string arguments = std::to_string(block.size()) + " bytes";
        if (block.size() > SHRT_MAX) return refused("GraphicChar", arguments, "at most 32767 bytes");
        std::string copy(reinterpret_cast<const char*>(block.data()), block.size());
        return call("GraphicChar", arguments,
                    [&] { return GraphicChar(copy.data(), static_cast<int>(copy.size())); });
    }

    // ---- Status and queries -------------------------------------------------

    /// The printer's status (Read_Status); Status::readable() is false when it could not be read.
    Status read_status() {
        if (!open_) return Status(QUENDA_STATUS_UNREADABLE);
        return Status(static_cast<int>(Read_Status()));
    }
    /// Whether a document is inserted (CheckDocInserted); false also when a write failed.
    bool check_doc_inserted() { return open_ && CheckDocInserted() == QUENDA_DOCUMENT_INSERTED; }
    /// The cash drawer (ReadDrawerStatus); unknown also when a write failed.
    Drawer read_drawer_status() { return open_ ? Drawer(ReadDrawerStatus()) : Drawer::unknown; }
    /// Paper in the presenter (CheckPaperInPresenter); std::nullopt, or a
    /// PortFailure thrown, when the query could not be written.
    std::optional<Presenter> check_paper_in_presenter() {
        int answer = QUENDA_PRESENTER_FAILED;
        const Result asked = call("CheckPaperInPresenter", "", [&] {
            answer = CheckPaperInPresenter();
            return answer == QUENDA_PRESENTER_FAILED ? QUENDA_RESULT_FAILED : QUENDA_RESULT_DONE;
        });
        if (!asked) return std::nullopt;
        return Presenter(answer);
    }
    /// Prints UTF-8 text on an inserted document, waiting up to timeout for one
    /// (AuthenticateDoc): true when printed, false when no document came.
    bool authenticate_doc(std::string_view text, std::chrono::milliseconds timeout) {
        const std::string arguments = detail::quoted(text) + ", " + std::to_string(timeout.count());
        std::optional<std::string> bytes = converted("AuthenticateDoc", arguments, text);
        if (!bytes) return false;
        if (timeout.count() < 1 || timeout.count() > INT_MAX) {
            refused("AuthenticateDoc", arguments, "the time-out is 1 to 2147483647 ms");
            return false;
        }
        int answer = 0;
        call("AuthenticateDoc", arguments, [&] {
            answer = AuthenticateDoc(bytes->data(), static_cast<int>(timeout.count()));
            return answer == 0 ? QUENDA_RESULT_DONE : answer;  // no document is an answer, not a failure
        });
        return answer == 1;
    }
    /// Waits for the end of printing when Options::wait_printing is on (WaitPrinting); no time-out.
    void wait_printing() {
        if (open_) WaitPrinting();
    }

    // ---- Paper ---------------------------------------------------------------

    Result cut_paper(CutMode mode = CutMode::full) {
        return call("CutPaper", std::to_string(int(mode)), [&] { return CutPaper(int(mode)); });
    }
    /// Lines per slip, 1 to 150; the thermal model only.
    Result config_slip_size(int lines) {
        return call("ConfigSlipSize", std::to_string(lines), [&] { return ConfigSlipSize(lines); });
    }
    Result enable_long_slip(bool enable) {
        return call("EnableLongSlip", std::to_string(int(enable)),
                    [&] { return EnableLongSlip(int(enable)); });
    }
    Result enable_retractable_fcn(bool enable) {
        return call("EnableRetractableFcn", std::to_string(int(enable)),
                    [&] { return EnableRetractableFcn(int(enable)); });
    }
    /// The presenter's time-out, 0 to 60.
    Result configure_retractable_fcn(int timeout) {
        return call("ConfigureRetractableFcn", std::to_string(timeout),
                    [&] { return ConfigureRetractableFcn(timeout); });
    }

    // ---- Barcodes --------------------------------------------------------------

    Result configure_barcode(const BarcodeLayout& layout = {}) {
        const std::string arguments = std::to_string(layout.height) + ", " +
                                      std::to_string(int(layout.width)) + ", " +
                                      std::to_string(int(layout.text)) + ", " +
                                      std::to_string(int(layout.font)) + ", " + std::to_string(layout.margin);
        return call("ConfigureBarcode", arguments, [&] {
            return ConfigureBarcode(layout.height, int(layout.width), int(layout.text), int(layout.font),
                                    layout.margin);
        });
    }
    /// A linear barcode of code; the library checks the length and characters
    /// the symbology allows.
    Result print_barcode(Symbology symbology, std::string_view code) {
        const auto found = detail::barcode_function(symbology);
        int (*const function)(char*) = found.first;
        const char* const name = found.second;
        const std::string arguments = detail::quoted(code);
        if (function == nullptr) return refused(name, arguments, "no such symbology");
        std::optional<std::string> bytes = converted(name, arguments, code);
        if (!bytes) return last_;
        return call(name, arguments, [&] { return function(bytes->data()); });
    }
    Result print_pdf417_barcode(std::string_view code, const Pdf417& symbol = {}) {
        const std::string arguments = std::to_string(symbol.ecc) + ", " + std::to_string(symbol.height) +
                                      ", " + std::to_string(symbol.width) + ", " +
                                      std::to_string(symbol.columns) + ", " + detail::quoted(code);
        std::optional<std::string> bytes = converted("Print_PDF417_Barcode", arguments, code);
        if (!bytes) return last_;
        return call("Print_PDF417_Barcode", arguments, [&] {
            return Print_PDF417_Barcode(symbol.ecc, symbol.height, symbol.width, symbol.columns,
                                        bytes->data());
        });
    }

private:
    static constexpr const char* in_use =
        "a port is open already in this process: the library drives one printer; close it first";

    explicit Printer(const Options& options) : options_(options) {}

    Result open(std::string_view device) {
        const std::string arguments = detail::quoted(device);
        if (Tarv_PrinterState != 0) {
            return {"InitializePort", arguments, QUENDA_RESULT_FAILED, Outcome::port_failure, in_use};
        }
        if (device.find('\0') != std::string_view::npos) {
            return {"InitializePort", arguments, QUENDA_RESULT_INVALID_ARGUMENT, Outcome::invalid_argument,
                    "a device name cannot hold a zero byte"};
        }
        if (options_.baud_rate != 0 && Tarv_SetSerBaud(options_.baud_rate) != 0) {
            return {"Tarv_SetSerBaud", std::to_string(options_.baud_rate), QUENDA_RESULT_INVALID_ARGUMENT,
                    Outcome::invalid_argument, "not a serial rate of the printer"};
        }
        std::string name(device);
        handlers_.save();
        Result opened{"InitializePort", arguments, InitializePort(name.data()), Outcome::done, ""};
        if (opened.code != QUENDA_RESULT_DONE) {
            handlers_.restore();
            opened.outcome = Outcome::port_failure;
            opened.detail = detail::open_failure_reason(device);
            return opened;
        }
        open_ = true;
        // The model and the waiting are the library's settings: a new Printer sets them afresh.
        ConfigPrinterModel(int(options_.model));
        EnableWaitPrinting(options_.wait_printing ? 1 : 0);
        return opened;
    }

    void close_quietly() noexcept {
        if (open_ && ClosePort() == QUENDA_RESULT_DONE) handlers_.restore();
        open_ = false;
    }

    static std::string format_arguments(Format format) {
        std::string shown = ", " + std::to_string(int(format.letters));
        for (const Style style : {Style::italic, Style::underlined, Style::expanded, Style::emphasized}) {
            shown += has(format.style, style) ? ", 1" : ", 0";
        }
        return shown;
    }

    Result format_code_page(std::string bytes, Format format, const std::string& arguments) {
        if (bytes.find('\0') != std::string::npos) {
            return refused("FormatTX", arguments,
                           "a text cannot hold a zero byte (the library would stop there)");
        }
        const auto on = [&](Style style) { return static_cast<short>(has(format.style, style) ? 1 : 0); };
        return call("FormatTX", arguments, [&] {
            return FormatTX(bytes.data(), short(format.letters), on(Style::italic), on(Style::underlined),
                            on(Style::expanded), on(Style::emphasized));
        });
    }

    // The text in the code page, or nothing (and last_ the refusal) when it cannot be.
    std::optional<std::string> converted(const char* name, const std::string& arguments,
                                         std::string_view text) {
        try {
            std::string bytes = encode(text, options_.unmappable).bytes;
            if (bytes.find('\0') != std::string::npos) {
                refused(name, arguments, "a text cannot hold a zero byte (the library would stop there)");
                return std::nullopt;
            }
            return bytes;
        } catch (const Error& error) {
            if (options_.errors == Errors::throw_exceptions) throw;
            last_ = {name, arguments, QUENDA_RESULT_INVALID_ARGUMENT, Outcome::invalid_argument,
                     error.what()};
            return std::nullopt;
        }
    }

    Result refused(const char* name, const std::string& arguments, const char* why) {
        return report({name, arguments, QUENDA_RESULT_INVALID_ARGUMENT, Outcome::invalid_argument, why});
    }

    template <class Call>
    Result call(const char* name, const std::string& arguments, Call&& c_call) {
        if (!open_) {
            return report(
                {name, arguments, QUENDA_RESULT_FAILED, Outcome::port_not_open, "this Printer is closed"});
        }
        const int code = c_call();
        return report({name, arguments, code, outcome_of(code), ""});
    }

    Result report(Result result) {
        if (options_.errors == Errors::throw_exceptions) throw_unless_ok(result);
        last_ = result;
        return result;
    }

    Options options_;
    detail::SavedHandlers handlers_;
    bool open_ = false;
    Result last_;
};

}  // namespace quenda

#endif  // QUENDA_PRINTER_HPP
