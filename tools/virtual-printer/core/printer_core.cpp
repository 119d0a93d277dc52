#include "printer_core.h"

#include <algorithm>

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
    const uint8_t* p = c.payload();
    const size_t n = c.payload_size();
    switch (c.id) {
        case CommandId::barcode_terminated:
            return Barcode{*c.entry->symbology, std::string(p, p + n - 1), layout, {}};
        case CommandId::barcode_counted:
            return Barcode{*c.entry->symbology, std::string(p + 1, p + n), layout, {}};
        case CommandId::pdf417:
            return Barcode{Symbology::pdf417, std::string(p + 6, p + n), layout,
                           Pdf417Parameters{p[0], p[1], p[2], p[3]}};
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
    ReportingMode mode = ReportingMode::normal;
    TextStyle style{};
    BarcodeLayout barcode{};
    PaperHandling paper{};
    PageLayout receipt{PageKind::receipt};
    PageLayout document{PageKind::document};
    std::vector<Page> pages;
    PageSink page_sink;  // set: pages are handed out, not kept
    std::vector<uint8_t> replies;
    unsigned document_polls = 0;
    std::chrono::nanoseconds busy_until{0};
    int jobs_ended = 0;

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
        const bool present = document_present();
        if (count_poll && mode == ReportingMode::document) ++document_polls;
        return StatusInputs{mode, settings, present, printing()};
    }

    void add_work(size_t units) {
        if (settings.speed.unit == PrintSpeed::Unit::instant || units == 0) return;
        const auto now = clock();
        const auto start = std::max(now, busy_until);
        busy_until = start + std::chrono::nanoseconds(static_cast<int64_t>(units) * 1'000'000'000LL /
                                                      settings.speed.rate);
    }
    void add_lines(int lines) {
        if (settings.speed.unit == PrintSpeed::Unit::lines_per_second) add_work(static_cast<size_t>(lines));
    }

    void close_page(PageLayout& l, PageEnd end) {
        std::optional<PagePiece> piece = l.end_page(end);
        if (!piece) return;
        if (page_sink)
            page_sink(std::move(*piece));
        else
            pages.push_back(Page{piece->kind, piece->number, end, std::move(piece->items)});
    }

    // A streamed page in progress hands out what it holds now and then.
    void hand_out_piece() {
        if (!page_sink || layout().items_waiting() < kItemsPerPiece) return;
        if (std::optional<PagePiece> piece = layout().take_piece()) page_sink(std::move(*piece));
    }

    void print_barcode(const Barcode& b) {
        const int pushed = layout().add_barcode(b);
        add_lines(pushed - 1 + (barcode.height_dots + kLineHeightDots - 1) / kLineHeightDots);
    }

    void apply(const Command& c);
};

void PrinterCore::Impl::apply(const Command& c) {
    if (c.id == CommandId::status_request) {
        const uint8_t reply = serial_status_reply(read_inputs(true));
        replies.push_back(reply);
        if (settings.status_in_transcript) transcript.add_status_request(reply);
        return;
    }
    // A barcode's line says what the printer did where it differs from the request.
    const std::optional<Barcode> printed = barcode_of(c, barcode);
    transcript.add(c, settings.code_page,
                   printed ? barcode_note(*printed, *symbols.get(*printed)) : std::string());
    if (settings.speed.unit == PrintSpeed::Unit::bytes_per_second) add_work(c.bytes.size());

    const uint8_t* p = c.payload();
    const size_t n = c.payload_size();
    const uint8_t v = n > 0 ? p[0] : 0;
    switch (c.id) {
        case CommandId::text: add_lines(layout().add_letters(c.bytes, settings.code_page, style)); break;
        case CommandId::line_feed: add_lines(layout().line_feed()); break;
        case CommandId::carriage_return: add_lines(layout().carriage_return()); break;
        case CommandId::end_of_job: ++jobs_ended; break;
        case CommandId::normal_letters: style.condensed = false; break;
        case CommandId::expanded: style.expanded = v != 0; break;
        case CommandId::condensed: style.condensed = true; break;
        case CommandId::italic_on: style.italic = true; break;
        case CommandId::italic_off: style.italic = false; break;
        case CommandId::underline:
            style.underline = (v == 0 || v == '0') ? 0 : (v == 2 || v == '2') ? 2 : 1;
            break;
        case CommandId::emphasized_on: style.emphasized = true; break;
        case CommandId::emphasized_off: style.emphasized = false; break;
        case CommandId::partial_cut: close_page(receipt, PageEnd::partial_cut); break;
        case CommandId::full_cut: close_page(receipt, PageEnd::full_cut); break;
        case CommandId::lines_per_slip: paper.lines_per_slip = v; break;
        case CommandId::long_slip: paper.long_slip = v != 0; break;
        case CommandId::presenter_enable: paper.presenter_enabled = v != 0; break;
        case CommandId::presenter_timeout: paper.presenter_timeout = v; break;
        case CommandId::document_mode_on: mode = ReportingMode::document; break;
        case CommandId::document_print_zero: break;
        case CommandId::document_mode_off:
            close_page(document, PageEnd::document_out);
            mode = ReportingMode::normal;
            break;
        case CommandId::drawer_mode: mode = v != 0 ? ReportingMode::drawer : ReportingMode::normal; break;
        case CommandId::presenter_mode_on: mode = ReportingMode::presenter; break;
        case CommandId::presenter_mode_off: mode = ReportingMode::normal; break;
        case CommandId::graphic: {
            std::vector<uint16_t> columns((n - 2) / 2);
            for (size_t i = 0; i < columns.size(); ++i)
                columns[i] = static_cast<uint16_t>(p[2 + 2 * i] << 8 | p[3 + 2 * i]);
            add_lines(layout().add_graphic(columns));
            break;
        }
        case CommandId::barcode_height: barcode.height_dots = std::max<int>(v, 1); break;
        case CommandId::barcode_module_width: barcode.module_dots = std::clamp<int>(v, 2, 4); break;
        case CommandId::barcode_text_position:
            barcode.text_position = v <= 3 ? static_cast<HumanReadable>(v) : HumanReadable::none;
            break;
        case CommandId::barcode_text_font: barcode.text_condensed = v == 1; break;
        case CommandId::barcode_margin:
            barcode.margin_dots = std::min(p[0] + 256 * p[1], kPaperWidthDots - 1);
            break;
        case CommandId::barcode_terminated:
        case CommandId::barcode_counted:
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
    impl_->decoder.feed(bytes, count, [this](const Command& c) {
        impl_->apply(c);
        impl_->hand_out_piece();
    });
}

std::vector<uint8_t> PrinterCore::take_serial_replies() {
    std::vector<uint8_t> out;
    out.swap(impl_->replies);
    return out;
}

uint8_t PrinterCore::parallel_status_lines() {
    return vprinter::parallel_status_lines(impl_->read_inputs(true));
}

uint8_t PrinterCore::peek_parallel_status_lines() const {
    const Impl& i = *impl_;
    return vprinter::parallel_status_lines(
        StatusInputs{i.mode, i.settings, i.document_present(), i.printing()});
}

bool PrinterCore::printing() const { return impl_->printing(); }

bool PrinterCore::set(std::string_view assignment, std::string* error) {
    Settings changed = impl_->settings;
    if (!changed.apply(assignment, error)) return false;
    if (changed.document.kind != impl_->settings.document.kind ||
        changed.document.polls != impl_->settings.document.polls)
        impl_->document_polls = 0;
    impl_->settings = changed;
    return true;
}

const Settings& PrinterCore::settings() const { return impl_->settings; }

void PrinterCore::finish() {
    impl_->decoder.finish([this](const Command& c) { impl_->apply(c); });
    impl_->transcript.flush();
    impl_->close_page(impl_->receipt, PageEnd::end_of_input);
    impl_->close_page(impl_->document, PageEnd::end_of_input);
}

const std::vector<Page>& PrinterCore::pages() const { return impl_->pages; }
std::vector<PageItem> PrinterCore::page_in_progress() const {
    const Impl& i = *impl_;
    return (i.mode == ReportingMode::document ? i.document : i.receipt).items_so_far();
}
const std::vector<std::string>& PrinterCore::transcript() const { return impl_->transcript.lines(); }
void PrinterCore::stream_pages(PageSink sink) { impl_->page_sink = std::move(sink); }
std::string PrinterCore::take_transcript() { return impl_->transcript.take_text(); }
ReportingMode PrinterCore::mode() const { return impl_->mode; }
bool PrinterCore::document_present() const { return impl_->document_present(); }
const TextStyle& PrinterCore::text_style() const { return impl_->style; }
const BarcodeLayout& PrinterCore::barcode_layout() const { return impl_->barcode; }
const PaperHandling& PrinterCore::paper_handling() const { return impl_->paper; }
int PrinterCore::jobs_ended() const { return impl_->jobs_ended; }

}  // namespace quenda::vprinter
