/*
 * Carries out decoded commands on the printer's state. feed passes bytes to the decoder, whose
 * commands reach take; it answers status requests at once and prints, splits or holds the rest by
 * the paper and offline settings. apply does the work of one command: transcript, work time, mode,
 * then page or style. Closed pages collect in a list or, once a sink is set, go to it in pieces.
 * set changes the settings and releases what waited; finish ends the input and closes both pages,
 * so it comes last.
 */
#include "printer_core.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "code_pages.h"
#include "command_decoder.h"
#include "page_layout.h"
#include "printer_status.h"
#include "symbol_cache.h"
#include "transcript.h"

namespace quenda::vprinter {
namespace {

// Items a streamed page holds before they are handed out as a piece.
constexpr size_t kItemsPerPiece = 64;

// The barcode a barcode command prints, in the layout set so far.
std::optional<Barcode> barcode_of(const Command& c, const BarcodeLayout& layout) {
    const auto* b = std::get_if<BarcodeData>(&c.parameters);
    // An overlong command gives no barcode even when it carries barcode data, in step with apply,
    // which prints nothing for it.
    if (b == nullptr || c.id == CommandId::overlong) return std::nullopt;
    return Barcode{b->symbology, std::string(b->data.begin(), b->data.end()), layout, b->pdf417};
}

// The reporting mode a command selects, if it is one that selects it.
std::optional<ReportingMode> mode_set_by(const Command& c) {
    // Modes are not stacked: switching one off leads to normal whatever was on before. Presenter
    // mode on, then the drawer mode switched off, ends in normal. No value means the command
    // leaves the mode alone.
    switch (c.id) {
        case CommandId::document_mode_on: return ReportingMode::document;
        case CommandId::document_mode_off:
        case CommandId::presenter_mode_off: return ReportingMode::normal;
        case CommandId::presenter_mode_on: return ReportingMode::presenter;
        case CommandId::drawer_mode: return c.as<Switch>().on ? ReportingMode::drawer : ReportingMode::normal;
        default: return std::nullopt;
    }
}

}  // namespace

struct PrinterCore::Impl {
    Impl(Settings s, TimeSource c) : settings(std::move(s)), clock(std::move(c)) {}

    Settings settings;
    TimeSource clock;
    CommandDecoder decoder;
    Transcript transcript;
    SymbolCache symbols;  // what each barcode prints, for its transcript line
    // The mode the printing is in, which picks the page that letters land on. It changes when
    // apply runs the command, so it lags behind report_mode while a mode command is held.
    ReportingMode mode = ReportingMode::normal;
    // What status requests report follows the mode commands as they arrive,
    // even while the printing waits for them: a status request is never held.
    ReportingMode report_mode = ReportingMode::normal;
    TextStyle style{};
    BarcodeLayout barcode{};
    PaperHandling paper{};
    PageLayout receipt{PageKind::receipt};
    PageLayout document{PageKind::document};
    std::vector<Page> pages;
    PageSink page_sink;  // set: pages are handed out, not kept
    std::vector<uint8_t> replies;
    // Status readings made in document mode, serial and parallel alike; set starts the count again
    // when the document setting changes.
    unsigned document_polls = 0;
    // The clock time at which the work accepted so far is done; a time already past means idle.
    std::chrono::nanoseconds busy_until{0};
    int jobs_ended = 0;

    // A command that came while printing was stopped, with its own bytes.
    struct HeldCommand {
        CommandId id;
        const CommandEntry* entry;
        std::vector<uint8_t> bytes;
    };
    std::deque<HeldCommand> held;
    size_t held_bytes = 0;
    bool line_held = false;
    int printed_lines = 0;             // lines pushed onto pages, for a roll counted in rows
    bool hold_reason_pending = false;  // the roll ran out on a command's end: the next hold says so

    bool stopped() const { return settings.paper == PaperState::out || settings.offline; }
    // XOFF at three quarters full and XON at a quarter: the gap lets the
    // host's bytes already on their way still find room.
    size_t hold_line_at() const { return settings.receive_buffer - settings.receive_buffer / 4; }
    size_t free_line_at() const { return settings.receive_buffer / 4; }
    // Between the two marks line_held keeps its value. With a receive buffer of 4096 the line is
    // held from 3072 bytes and freed at 1024; at 2000 it stays as it was.
    void update_line() {
        if (held_bytes >= hold_line_at())
            line_held = true;
        else if (held_bytes <= free_line_at())
            line_held = false;
    }
    void take(const Command& c) {
        // This comes before any hold, so a document_mode_on that waits in the buffer already makes
        // the next status request report document mode.
        if (const std::optional<ReportingMode> m = mode_set_by(c)) report_mode = *m;
        if (c.id == CommandId::status_request) {
            apply(c);
            return;
        }
        if (!stopped() && settings.run_out) {
            print_until_the_roll_ends(c);
            return;
        }
        if (!stopped()) {
            print(c);
            return;
        }
        // The flag is cleared as it is read, so only the first command held after the roll ended
        // gives that reason.
        hold(c, settings.offline                            ? "offline"
                : std::exchange(hold_reason_pending, false) ? "the paper ran out"
                                                            : "paper out");
    }
    void print(const Command& c) {
        apply(c);
        hand_out_piece();
    }
    void hold(const Command& c, std::string_view why) {
        // Only the first command of a stop writes the event; later ones just join the queue.
        if (held.empty()) {
            transcript.flush();
            transcript.add_event(std::string(why) +
                                 ": printing stopped, the bytes wait in the receive buffer");
        }
        // The bytes are copied because the command's span does not own them, and the hold can
        // outlast the feed call that brought them.
        held.push_back(HeldCommand{c.id, c.entry, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end())});
        held_bytes += c.bytes.size();
        update_line();
    }
    // With a roll about to end: a byte count ends inside a text run, the
    // rest of the run waiting; a command that does not fit waits whole. A
    // row count ends after the command whose lines reach it.
    void print_until_the_roll_ends(const Command& c) {
        PaperRunOut& roll = *settings.run_out;
        size_t printed = c.bytes.size();
        if (roll.left == 0) printed = 0;  // nothing was left to print on
        if (roll.unit == PaperRunOut::Unit::bytes) {
            // With 5 bytes left, a text run of 8 prints 5 and leaves 3 waiting, while a 6-byte
            // command of another kind prints nothing and waits whole. Either way the roll is used
            // up; left is read before it is cleared.
            if (printed > roll.left) {
                printed = c.id == CommandId::text ? roll.left : 0;
                roll.left = 0;
            } else {
                roll.left -= static_cast<unsigned>(printed);
            }
            if (printed > 0) print(make_command(c.id, c.entry, c.bytes.first(printed)));
        } else if (printed > 0) {
            // The difference is what this one command added, a barcode's height in lines included;
            // a command that pushes no line costs no rows. With 3 lines pushed and room for 2,
            // left stops at 0, where an unsigned subtraction would wrap.
            const int lines_before = printed_lines;
            print(c);
            const int64_t rows = int64_t{printed_lines - lines_before} * kLineHeightDots;
            roll.left = rows >= int64_t{roll.left} ? 0 : roll.left - static_cast<unsigned>(rows);
        }
        if (roll.left > 0) return;
        // roll refers into run_out, so it must not be used after this reset. With the paper out,
        // stopped() holds and take sends later commands to hold.
        settings.run_out.reset();
        settings.paper = PaperState::out;
        if (printed < c.bytes.size())
            hold(make_command(c.id, c.entry, c.bytes.subspan(printed)), "the paper ran out");
        else
            hold_reason_pending = true;
    }
    // Prints what waited, once nothing stops the printer any more.
    void release_held() {
        // set calls this after each accepted change, so both reasons have to be gone: paper put
        // back while the printer is still offline releases nothing.
        if (held.empty() || stopped()) return;
        transcript.add_event("printing resumed: " + std::to_string(held_bytes) +
                             " bytes from the receive buffer");
        while (!held.empty()) {
            HeldCommand h = std::move(held.front());
            held.pop_front();
            // apply rather than take: report_mode already followed these commands when they
            // arrived, and replaying them would turn it back. The local h keeps the bytes alive
            // for the call.
            apply(make_command(h.id, h.entry, h.bytes));
            hand_out_piece();
        }
        held_bytes = 0;
        update_line();
    }

    // Each page keeps its own open line, so a half-filled receipt line survives a spell in
    // document mode.
    PageLayout& layout() { return mode == ReportingMode::document ? document : receipt; }

    bool document_present() const {
        switch (settings.document.kind) {
            case DocumentSetting::Kind::absent: return false;
            case DocumentSetting::Kind::present: return true;
            case DocumentSetting::Kind::after_polls: return document_polls >= settings.document.polls;
        }
        return false;
    }

    bool printing() const { return clock() < busy_until; }

    // The state as one status reading sees it; a reading in document mode
    // is a poll for the document.
    StatusInputs read_inputs(bool count_poll) {
        // Presence is read before this poll is counted. With polls at 3, the first three readings
        // find no document and the fourth finds it.
        const bool present = document_present();
        if (count_poll && report_mode == ReportingMode::document) ++document_polls;
        return StatusInputs{report_mode, settings, present, printing() || line_held};
    }

    void add_work(size_t units) {
        if (settings.speed.unit == PrintSpeed::Unit::instant || units == 0) return;
        const auto now = clock();
        // Work queues behind earlier work, and idle time earns no credit. At a rate of 100, 50
        // units take half a second: busy until 2.0 s with the clock at 1.8 s, the end moves to 2.5
        // s.
        const auto start = std::max(now, busy_until);
        busy_until = start + std::chrono::nanoseconds(static_cast<int64_t>(units) * 1'000'000'000LL /
                                                      settings.speed.rate);
    }
    void add_lines(int lines) {
        // Lines are counted at any speed setting, as a roll measured in rows needs them; they cost
        // time only when the speed is in lines.
        printed_lines += lines;
        if (settings.speed.unit == PrintSpeed::Unit::lines_per_second) add_work(static_cast<size_t>(lines));
    }

    void close_page(PageLayout& l, PageEnd end) {
        // Without a sink hand_out_piece takes nothing early, so this last piece is the whole page.
        std::optional<PagePiece> piece = l.end_page(end);
        if (!piece) return;
        if (page_sink)
            page_sink(std::move(*piece));
        else
            pages.push_back(Page{piece->kind, piece->number, end, std::move(piece->items)});
    }

    // A streamed page in progress hands out what it holds now and then.
    void hand_out_piece() {
        // Finished items alone count towards the limit, and take_piece leaves the open line in
        // place, so a piece never cuts a line in two.
        if (!page_sink || layout().items_waiting() < kItemsPerPiece) return;
        if (std::optional<PagePiece> piece = layout().take_piece()) page_sink(std::move(*piece));
    }

    void print_barcode(const Barcode& b) {
        const int pushed = layout().add_barcode(b);
        // add_barcode counts the barcode as one line; that one is replaced by its height in lines,
        // rounded up. After an open line, a barcode two lines and a dot high gives 2 - 1 + 3 = 4.
        add_lines(pushed - 1 + (barcode.height_dots + kLineHeightDots - 1) / kLineHeightDots);
    }

    void apply(const Command& c);
};

void PrinterCore::Impl::apply(const Command& c) {
    // A status request returns before the work time and the mode, so asking never makes the
    // printer busier. In document mode it does count as a poll.
    if (c.id == CommandId::status_request) {
        const uint8_t reply = serial_status_reply(read_inputs(true));
        replies.push_back(reply);
        if (settings.status_in_transcript) transcript.add_status_request(reply);
        return;
    }
    // A barcode's line says what the printer did where it differs from the request.
    const std::optional<Barcode> printed = barcode_of(c, barcode);
    // Commands are logged when they take effect, so held ones follow the "printing resumed" event.
    transcript.add(c, settings.code_page,
                   printed ? barcode_note(*printed, *symbols.get(*printed)) : std::string());
    if (settings.speed.unit == PrintSpeed::Unit::bytes_per_second) add_work(c.bytes.size());

    if (const std::optional<ReportingMode> m = mode_set_by(c)) mode = *m;
    switch (c.id) {
        case CommandId::text: add_lines(layout().add_letters(c.bytes, settings.code_page, style)); break;
        case CommandId::line_feed: add_lines(layout().line_feed()); break;
        case CommandId::carriage_return: add_lines(layout().carriage_return()); break;
        case CommandId::end_of_job: ++jobs_ended; break;
        case CommandId::normal_letters: style.condensed = false; break;
        case CommandId::expanded: style.expanded = c.as<Switch>().on; break;
        case CommandId::condensed: style.condensed = true; break;
        case CommandId::italic_on: style.italic = true; break;
        case CommandId::italic_off: style.italic = false; break;
        case CommandId::underline: style.underline = c.as<Underline>().weight; break;
        case CommandId::emphasized_on: style.emphasized = true; break;
        case CommandId::emphasized_off: style.emphasized = false; break;
        // A cut closes the receipt in document mode too.
        case CommandId::partial_cut: close_page(receipt, PageEnd::partial_cut); break;
        case CommandId::full_cut: close_page(receipt, PageEnd::full_cut); break;
        case CommandId::lines_per_slip: paper.lines_per_slip = c.as<Number>().used; break;
        case CommandId::long_slip: paper.long_slip = c.as<Switch>().on; break;
        case CommandId::presenter_enable: paper.presenter_enabled = c.as<Switch>().on; break;
        case CommandId::presenter_timeout: paper.presenter_timeout = c.as<Number>().used; break;
        // The document is named outright: the mode is already back to normal here, and layout()
        // would give the receipt.
        case CommandId::document_mode_off: close_page(document, PageEnd::document_out); break;
        case CommandId::document_mode_on:
        case CommandId::document_print_zero:
        case CommandId::drawer_mode:
        case CommandId::presenter_mode_on:
        case CommandId::presenter_mode_off: break;  // the mode is set above
        case CommandId::graphic: add_lines(layout().add_graphic(c.as<GraphicColumns>())); break;
        case CommandId::barcode_height: barcode.height_dots = c.as<Number>().used; break;
        case CommandId::barcode_module_width: barcode.module_dots = c.as<Number>().used; break;
        case CommandId::barcode_text_position:
            barcode.text_position = static_cast<HumanReadable>(c.as<Number>().used);
            break;
        case CommandId::barcode_text_font: barcode.text_condensed = c.as<Switch>().on; break;
        case CommandId::barcode_margin: barcode.margin_dots = c.as<Number>().used; break;
        case CommandId::barcode_terminated:
        case CommandId::barcode_counted:
        // printed holds a value only if these three ids carry BarcodeData; one without it must not
        // reach this line.
        case CommandId::pdf417: print_barcode(*printed); break;
        case CommandId::status_request:
        case CommandId::unknown:
        case CommandId::incomplete:
        case CommandId::overlong: break;
    }
}

PrinterCore::PrinterCore(Settings settings, TimeSource clock)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(clock))) {}

PrinterCore::~PrinterCore() = default;

void PrinterCore::feed(const uint8_t* bytes, size_t count) {
    impl_->decoder.feed(bytes, count, [this](const Command& c) { impl_->take(c); });
}

bool PrinterCore::holding_line() const { return impl_->line_held; }
size_t PrinterCore::bytes_held() const { return impl_->held_bytes; }

std::vector<uint8_t> PrinterCore::take_serial_replies() {
    std::vector<uint8_t> out;
    // The swap hands out each reply once and leaves the queue empty.
    out.swap(impl_->replies);
    return out;
}

// Reading the lines counts as a poll in document mode, so repeated calls can make the document
// appear.
uint8_t PrinterCore::parallel_status_lines() {
    return vprinter::parallel_status_lines(impl_->read_inputs(true));
}

// The same reading without counting a poll, for looking on without changing what the host will
// see.
uint8_t PrinterCore::peek_parallel_status_lines() const {
    const Impl& i = *impl_;
    return vprinter::parallel_status_lines(
        StatusInputs{i.report_mode, i.settings, i.document_present(), i.printing() || i.line_held});
}

bool PrinterCore::printing() const { return impl_->printing(); }

bool PrinterCore::set(std::string_view assignment, std::string* error) {
    // The assignment is tried on a copy, so a refused one leaves the settings as they were.
    Settings changed = impl_->settings;
    if (!changed.apply(assignment, error)) return false;
    // Other changes keep the count: opening the drawer after two polls does not start the wait for
    // the document again.
    if (changed.document.kind != impl_->settings.document.kind ||
        changed.document.polls != impl_->settings.document.polls)
        impl_->document_polls = 0;
    impl_->settings = changed;
    impl_->hold_reason_pending = false;
    // If the receive buffer's size changed, both marks moved, and release_held does not look at
    // them while the printer is stopped.
    impl_->update_line();
    impl_->release_held();
    return true;
}

const Settings& PrinterCore::settings() const { return impl_->settings; }

SymbolCache& PrinterCore::symbols() { return impl_->symbols; }

void PrinterCore::finish() {
    // The decoder goes first because it may still deliver a command, which can print or be held
    // and so belongs in the count and pages below.
    impl_->decoder.finish([this](const Command& c) { impl_->take(c); });
    impl_->transcript.flush();
    if (impl_->held_bytes > 0)
        impl_->transcript.add_event("input ended with " + std::to_string(impl_->held_bytes) +
                                    " bytes still in the receive buffer, never printed");
    // A page with nothing on it yields no piece, so neither call adds an empty page.
    impl_->close_page(impl_->receipt, PageEnd::end_of_input);
    impl_->close_page(impl_->document, PageEnd::end_of_input);
}

const std::vector<Page>& PrinterCore::pages() const { return impl_->pages; }
std::vector<PageItem> PrinterCore::page_in_progress() const {
    const Impl& i = *impl_;
    // Once pieces are streamed, this shows only what came after the last one.
    return (i.mode == ReportingMode::document ? i.document : i.receipt).items_so_far();
}
const std::vector<std::string>& PrinterCore::transcript() const { return impl_->transcript.lines(); }
// Pages closed before this call stay in pages(); later ones go to the sink.
void PrinterCore::stream_pages(PageSink sink) { impl_->page_sink = std::move(sink); }
std::string PrinterCore::take_transcript() { return impl_->transcript.take_text(); }
// The printing's mode, which can differ from the one status replies report while commands are
// held.
ReportingMode PrinterCore::mode() const { return impl_->mode; }
bool PrinterCore::document_present() const { return impl_->document_present(); }
const TextStyle& PrinterCore::text_style() const { return impl_->style; }
const BarcodeLayout& PrinterCore::barcode_layout() const { return impl_->barcode; }
const PaperHandling& PrinterCore::paper_handling() const { return impl_->paper; }
int PrinterCore::jobs_ended() const { return impl_->jobs_ended; }

}  // namespace quenda::vprinter
