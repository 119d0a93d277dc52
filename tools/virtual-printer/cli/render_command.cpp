/*
 * Runs a captured byte stream from a file or stdin through a printer core and leaves pages and
 * transcript in a folder. Output is written while the input is read, chunk by chunk. Bad arguments
 * return 2, and failures to read or write return 1.
 */
#include <cstdio>
#include <optional>
#include <string>

#include "command_messages.h"
#include "output_directory.h"
#include "printer_core.h"
#include "printer_output.h"
#include "render_command.h"

namespace quenda::vprinter::cli {

int render_command(std::span<char* const> args) {
    std::string out_dir, input;
    Settings settings;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // An option given as the last word has no value, so it falls through to the settings and
        // is judged there.
        if ((a == "--out" || a == "--input") && i + 1 < args.size()) {
            (a == "--out" ? out_dir : input) = args[++i];
        } else {
            std::string error;
            if (!settings.apply(a, &error)) {
                std::fprintf(stderr, "render: %s\n", error.c_str());
                return 2;
            }
        }
    }
    if (out_dir.empty()) {
        std::fprintf(stderr,
                     "usage: quenda-virtual-printer render --out DIR [--input FILE] [KEY=VALUE ...]\n"
                     "settings: %s\n",
                     Settings{}.describe().c_str());
        return 2;
    }
    std::FILE* in = input.empty() ? stdin : std::fopen(input.c_str(), "rb");
    if (!in) {
        std::perror(input.c_str());
        return 1;
    }
    std::string error;
    std::optional<OutputDirectory> out = OutputDirectory::open(out_dir, &error);
    if (!out) {
        std::fprintf(stderr, "render: %s\n", error.c_str());
        if (in != stdin) std::fclose(in);
        return 1;
    }
    // Done only once the input and the folder are open, so a mistyped input name does not cost the
    // earlier pages.
    remove_earlier_output_or_say("render", out_dir);
    ManualClock clock;  // offline: nothing waits for the paper to move
    PrinterCore core(settings, clock.source());
    PrinterOutput output(std::move(*out));
    output.attach(core);
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        core.feed(buffer, got);
        // Moves the lines out after each chunk, so they do not pile up in the core when no page
        // completes.
        output.write_transcript();
    }
    // Must be asked before the file is closed.
    const bool read_failed = std::ferror(in);
    if (in != stdin) std::fclose(in);
    // Finishes the core before the output, because the last pieces reach the output through the
    // attached callback.
    core.finish();
    const bool written = output.finish(&error);
    // What was read before the error has been written by now; the read error is reported ahead of
    // a write error.
    if (read_failed) {
        std::fprintf(stderr, "render: read error\n");
        return 1;
    }
    if (!written) return report_failure("render", error);
    std::printf("%d page(s), %zu transcript line(s) in %s\n", output.pages_written(),
                output.transcript_lines_written(), out_dir.c_str());
    return 0;
}

}  // namespace quenda::vprinter::cli
