// Drives quenda::Printer through one scenario on the printer it is given,
// printing what it saw, for the tests on the virtual printer:
//
//   quenda_printer_probe SCENARIO DEVICE
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "quenda.hpp"

namespace {

// An empty presenter answer is printed as -1. The name is copied into a std::string so that %s
// gets a terminated C string; that temporary lives until printf returns.
void status(const char* device) {
    quenda::Printer printer(device);
    const quenda::Status s = printer.read_status();
    const auto presenter = printer.check_paper_in_presenter();
    std::printf("%d %s ready=%d paper_out=%d near_end=%d offline=%d drawer=%d presenter=%d document=%d\n",
                s.code(), std::string(s.name()).c_str(), s.ready(), s.paper_out(), s.paper_near_end(),
                s.offline(), static_cast<int>(printer.read_drawer_status()),
                presenter ? static_cast<int>(*presenter) : -1, printer.check_doc_inserted());
}

// Only PrinterInUse is caught around the second open, so a different quenda::Error would leave the
// scenario and end in main with exit status 1.
void one_printer(const char* device) {
    quenda::Printer first(device);
    try {
        quenda::Printer second(device);
        std::puts("a second printer opened");
    } catch (const quenda::PrinterInUse& error) {
        std::printf("second: %s\n", error.what());
    }
    // The moved-from printer is used on purpose after this: its is_open() is printed, and a cut
    // through it is expected to throw PortNotOpen.
    quenda::Printer moved = std::move(first);
    std::printf("first open=%d, moved open=%d\n", first.is_open(), moved.is_open());
    try {
        first.cut_paper();
    } catch (const quenda::PortNotOpen& error) {
        std::printf("first: %s\n", error.what());
    }
    moved.format_tx("moved\n");
    // `moved` stays in scope to the end of the function, so it has to give up the port here before
    // `again` opens the same device.
    moved.close();
    quenda::Printer again(device);
    again.format_tx("again\n");
}

void open_fails(const char* device) {
    quenda::Result why;
    // The returned value is a temporary that is destroyed at the end of the condition, so it is
    // gone before the constructor below tries the same device. `why` outlives it and is printed on
    // either outcome.
    if (quenda::Printer::try_open(device, {}, &why)) std::puts("opened");
    std::printf("try_open: %s\n", why.message().c_str());
    try {
        quenda::Printer printer(device);
    } catch (const quenda::PortFailure& error) {
        std::printf("constructor: %s\n", error.what());
    }
}

void unmappable(const char* device) {
    {
        // The inner block destroys this printer before the one below opens the same device with
        // other options.
        quenda::Printer printer(device);
        try {
            printer.format_tx("Total 9,43 €\n");
        } catch (const quenda::UnmappableLetter& error) {
            std::printf("refused: %s\n", error.what());
        }
    }
    quenda::Printer printer(device, {.unmappable = quenda::Unmappable::transliterate});
    printer.format_tx("Total 9,43 €\n");
}

void codes(const char* device) {
    {
        quenda::Printer printer(device);
        try {
            // The cast gets a number past the compiler that is not one of the named cut modes used
            // here, so that the check made at run time is what answers.
            printer.cut_paper(quenda::CutMode(7));
        } catch (const quenda::ArgumentOutOfRange& error) {
            std::printf("thrown: %s | %s | %d | %s\n", error.call().c_str(), error.arguments().c_str(),
                        error.code(), error.what());
        }
    }
    quenda::Printer printer(device, {.errors = quenda::Errors::return_codes});
    const auto show = [](const char* what, const quenda::Result& result) {
        std::printf("%s: ok=%d code=%d %s\n", what, result.ok(), result.code, result.message().c_str());
    };
    // The order matters: two calls expected to be refused, then a valid cut to show that the
    // printer still works after them, then the close and a call on the closed printer. With
    // return_codes each outcome arrives as a Result.
    show("cut 7", printer.cut_paper(quenda::CutMode(7)));
    show("euro", printer.format_tx("€\n"));
    show("cut", printer.cut_paper(quenda::CutMode::full));
    show("close", printer.close());
    show("closed", printer.format_tx("after\n"));
}

// Accented UTF-8 text through the Printer, the same letters as CP850 bytes
// through the C function, and the letters without their accents; a page each.
void accents(const char* device) {
    quenda::Printer printer(device);
    printer.format_tx("Pão Açúcar Café\n");
    printer.cut_paper(quenda::CutMode::full);
    // The literal is split after \xA3 because a hex escape takes in every hex digit that follows:
    // the "ca" of "car" would otherwise become part of it.
    char cp850[] =
        "P\xC6o A\x87\xA3"
        "car Caf\x82\n";
    // FormatTX is given no handle, so it relies on the port that `printer` opened and still holds.
    FormatTX(cp850, 1, 0, 0, 0, 0);
    printer.cut_paper(quenda::CutMode::full);
    printer.format_tx("Pao Acucar Cafe\n");
    printer.cut_paper(quenda::CutMode::full);
}

// Lines of exactly as many letters as a line holds, and one more, in each
// letter type and expansion; each on a page of its own.
void per_line(const char* device) {
    quenda::Printer printer(device);
    for (const auto letters :
         {quenda::LetterType::condensed, quenda::LetterType::normal, quenda::LetterType::elite}) {
        for (const bool expanded : {false, true}) {
            const quenda::Format format{letters, expanded ? quenda::Style::expanded : quenda::Style::none};
            const auto width = static_cast<std::size_t>(quenda::characters_per_line(letters, expanded));
            // Had a line room for 48 letters, the counts would be 1, 48 and 49. With three letter
            // types, expanded or not, that makes 18 pages.
            for (const std::size_t count : {std::size_t{1}, width, width + 1}) {
                printer.format_tx(std::string(count, 'x') + "\n", format);
                printer.cut_paper(quenda::CutMode::full);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 means a wrong argument count or an unknown scenario, 1 a quenda::Error that
    // the scenario let through, and 0 a scenario that ran to its end, including those that catch
    // and print their own errors.
    if (argc != 3) return 2;
    const std::pair<const char*, void (*)(const char*)> scenarios[] = {
        {"status", status},         {"one-printer", one_printer},
        {"open-fails", open_fails}, {"unmappable", unmappable},
        {"codes", codes},           {"per-line", per_line},
        {"accents", accents},
    };
    try {
        for (const auto& [name, run] : scenarios) {
            if (std::strcmp(name, argv[1]) == 0) {
                run(argv[2]);
                return 0;
            }
        }
    } catch (const quenda::Error& error) {
        std::printf("error: %s\n", error.what());
        return 1;
    }
    return 2;
}
