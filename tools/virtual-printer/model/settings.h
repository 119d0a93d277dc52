// The virtual printer's adjustable state: the conditions a user sets before a
// run or changes while it goes on ("paper=out", "drawer=open", ...).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "code_pages.h"

namespace quenda::vprinter {

enum class PaperState { ok, near_end, out };
enum class DrawerState { closed, open };
enum class PresenterState { empty, holding_paper };

// How a document (for authentication) shows up.
struct DocumentSetting {
    enum class Kind { absent, present, after_polls };
    Kind kind = Kind::absent;
    // For after_polls: this many document-mode status reads see no document;
    // the next one and all later ones see it.
    unsigned polls = 0;
};

// How long received work keeps the printer busy.
struct PrintSpeed {
    enum class Unit { instant, bytes_per_second, lines_per_second };
    Unit unit = Unit::instant;
    unsigned rate = 0;  // > 0 unless unit is instant
};

// A roll that runs out after so many more bytes received, or dot rows
// printed (a printed line counts as its 24 rows): the paper reads near its
// end until then and out from then on.
struct PaperRunOut {
    enum class Unit { bytes, rows };
    Unit unit = Unit::bytes;
    unsigned left = 0;
};

struct Settings {
    PaperState paper = PaperState::ok;
    std::optional<PaperRunOut> run_out;  // set: paper is near_end until it runs out
    DrawerState drawer = DrawerState::closed;
    DocumentSetting document{};
    PresenterState presenter = PresenterState::empty;
    bool offline = false;
    CodePage code_page = CodePage::cp850;
    PrintSpeed speed{};
    // Put the serial status requests (05 00) and their replies in the
    // transcript. Off by default, because a parallel link never sends them and
    // the transcript should be the same whichever link carried the bytes.
    bool status_in_transcript = false;
    // The receive buffer, in bytes: while the paper is out or the printer is
    // offline, what arrives waits here, and the printer holds the line once
    // it is three quarters full.
    unsigned receive_buffer = 4096;

    // Applies one assignment "key=value". The keys and values:
    //   paper=ok|near-end|out|out-after:bytes:N|out-after:rows:N
    //   drawer=open|closed
    //   document=absent|present|after:N
    //   presenter=empty|holding      offline=yes|no (also on/off, true/false, 1/0)
    //   codepage=cp850|cp437|latin1
    //   speed=instant|bytes:N|lines:N   (N > 0, per second)
    //   status-transcript=yes|no
    //   buffer=N                     (receive buffer bytes, N >= 64)
    // Returns false, leaves the settings unchanged and (when error is not
    // null) explains why, when the text is not one of these.
    bool apply(std::string_view assignment, std::string* error);

    // The settings as assignments, space separated, in the order above
    // (the buffer only when it is not the usual size).
    std::string describe() const;
};

}  // namespace quenda::vprinter
