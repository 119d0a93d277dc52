// The status read, the document, drawer and presenter queries, the document
// authentication and the wait for the end of printing.
#include <time.h>

#include <iterator>

#include "monotonic_clock.h"
#include "piece_sender.h"
#include "quenda.h"
#include "result_codes.h"
#include "status_reading.h"
#include "text_length.h"
#include "write_completion.h"

namespace {

using quenda::Piece;
using quenda::piece;

constexpr char kDocumentModeOn[] = {0x1B, 0x7E, 0x31};
constexpr char kDocumentModeOff[] = {0x1B, 0x7E, 0x30};
constexpr char kDrawerModeOn[] = {0x1B, 0x62, 0x01};
constexpr char kDrawerModeOff[] = {0x1B, 0x62, 0x00};
constexpr char kPresenterModeOn[] = {0x1B, 0x4C};
constexpr char kPresenterModeOff[] = {0x1B, 0x4D};
// Document mode for printing: the query's command followed by a zero byte.
constexpr char kDocumentPrintOn[] = {0x1B, 0x7E, 0x31, 0x00};
constexpr char kCarriageReturn[] = {0x0D};

constexpr int kMicrosecondsPerSecond = 1000000;
constexpr int kNanosecondsPerMicrosecond = 1000;
constexpr long kNanosecondsPerSecond = 1000000000L;
// The authentication polls once for every 20 ms of its time-out.
constexpr int kMillisecondsPerPoll = 20;

// A query switches the printer into a reporting mode, reads the status after
// each wait (only the last reading counts), switches the mode off and
// translates the status code.
struct Query {
    Piece mode_on;
    int readings;
    int waits_microseconds[2];
    Piece mode_off;
    int on_5_or_48;    // serial 5 and parallel 48 mean the same
    int on_24_or_144;  // likewise serial 24 and parallel 144
    int on_other;
};

constexpr Query kDocumentQuery{piece(kDocumentModeOn), 1, {20, 0}, piece(kDocumentModeOff), 1, 1, 0};
constexpr Query kDrawerQuery{piece(kDrawerModeOn), 1, {125000, 0}, piece(kDrawerModeOff), 2, 1, 0};
// Two readings are made (on serial, two status requests); only the second
// counts.
constexpr Query kPresenterQuery{
    piece(kPresenterModeOn), 2, {50000, 75000}, piece(kPresenterModeOff), 2, 1, 3};

timespec after(timespec start, int microseconds) {
    start.tv_sec += microseconds / kMicrosecondsPerSecond;
    start.tv_nsec += static_cast<long>(microseconds % kMicrosecondsPerSecond) * kNanosecondsPerMicrosecond;
    if (start.tv_nsec >= kNanosecondsPerSecond) {
        start.tv_nsec -= kNanosecondsPerSecond;
        ++start.tv_sec;
    }
    return start;
}

void pause_microseconds(int microseconds) {
    quenda::sleep_until(after(quenda::monotonic_now(), microseconds));
}

int meaning(const Query& query, int status) {
    switch (status) {
        case quenda::kStatusSerialBit2:
        case quenda::kStatusParallelSelectedPaperError: return query.on_5_or_48;
        case quenda::kStatusSerialBit0:
        case quenda::kStatusParallelSelected: return query.on_24_or_144;
        default: return query.on_other;
    }
}

// One reading of the status. The request is not waited for on its own: the
// reply shows it arrived, and the operation's end drains the line anyway.
quenda::StatusReading read_status() {
    if (Tarv_PrinterState == 0) return {quenda::kStatusUnread, false};
    return quenda::read_port_status();
}

enum class Ending { kDrained, kLeftToTheCaller };

// The mode command is on the line (send_pieces waited for it) before the
// first status request goes out. A query that is one step of a longer
// operation leaves its last wait to that operation.
int run_query(const Query& query, Ending ending = Ending::kDrained) {
    if (Tarv_PrinterState == 0) return quenda::kNotDone;
    if (!quenda::send_pieces({query.mode_on})) return quenda::kNotDone;
    int status = quenda::kStatusUnread;
    for (int i = 0; i < query.readings; ++i) {
        pause_microseconds(query.waits_microseconds[i]);
        const quenda::StatusReading reading = read_status();
        // A refused request is a refused write: nothing more is sent.
        if (reading.request_refused) return quenda::kNotDone;
        status = reading.code;
    }
    // The mode is switched off whatever the reading was.
    const bool off = ending == Ending::kDrained ? quenda::send_pieces({query.mode_off})
                                                : quenda::write_pieces({query.mode_off});
    return off ? meaning(query, status) : quenda::kNotDone;
}

// Polls the document query until a document is seen. Each poll starts
// 20 ms after the previous one started, so the polls fill the time-out; a
// poll that took longer is followed at once. A poll's last command is
// drained by the next poll, or by the caller.
bool await_document(int polls) {
    timespec poll_start{};
    for (int k = 0; k < polls; ++k) {
        if (k > 0) quenda::sleep_until(after(poll_start, kMillisecondsPerPoll * 1000));
        poll_start = quenda::monotonic_now();
        // A poll that failed at a write counts as no document.
        if (run_query(kDocumentQuery, Ending::kLeftToTheCaller) == 1) return true;
    }
    return false;
}

}  // namespace

unsigned int Le_Status(void) {
    int status = read_status().code;
    if (Tarv_PrinterState != 0 && quenda::finish_writes() != quenda::kLinkOk) status = quenda::kStatusUnread;
    return static_cast<unsigned int>(status);
}

int DocumentInserted(void) { return run_query(kDocumentQuery); }

int AutenticaDoc(char* String, int Tempo) {
    if (Tarv_PrinterState == 0) return quenda::kNotDone;
    int length = 0;
    if (Tempo <= 0 || !quenda::text_length(String, &length)) return quenda::kOutOfRange;
    if (!await_document(Tempo / kMillisecondsPerPoll)) {
        quenda::finish_writes();  // the result is 0 either way
        return quenda::kNotDone;
    }
    // The poll that saw the document has switched document mode off again.
    const Piece pieces[] = {
        piece(kDocumentPrintOn), {String, length}, piece(kCarriageReturn), piece(kDocumentModeOff)};
    return quenda::sent_result(quenda::send_pieces(pieces, std::size(pieces)));
}

int Le_Status_Gaveta(void) { return run_query(kDrawerQuery); }

int VerificaPapelPresenter(void) { return run_query(kPresenterQuery); }

void EsperaImpressao(void) {
    if (Tarv_PrinterState == 0 || Tarv_WaitForPrinter == 0) return;
    Tarv_WaitPrinting(Tarv_PrinterModel);
}
