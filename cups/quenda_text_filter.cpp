// quenda-text: CUPS's filter from text/plain to the backend's text, lines
// in the printer's code page (CP850). A form feed stays a form feed, the
// backend's cut; each copy ends with one.
//
//   quenda-text JOB USER TITLE COPIES OPTIONS [FILE]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text_lines.h"

int main(int argc, char** argv) {
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    if (argc < 6 || argc > 7) {
        std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
        return 1;
    }
    std::FILE* input = argc == 7 ? std::fopen(argv[6], "rb") : stdin;
    if (input == nullptr) {
        std::fprintf(stderr, "ERROR: cannot read %s: %s\n", argv[6], std::strerror(errno));
        return 1;
    }
    // The printer cannot repeat a job: the copies are made here.
    int copies = std::atoi(argv[4]);
    if (copies < 1) copies = 1;

    quenda::cups::TextLines lines;
    std::string printed, line;
    int c;
    while ((c = std::fgetc(input)) != EOF) {
        if (c == '\n' || c == '\f') {
            printed += lines.convert(line);
            printed += static_cast<char>(c);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    if (!line.empty()) printed += lines.convert(line) + "\n";
    if (printed.empty() || printed.back() != '\f') printed += '\f';
    for (const auto& [letter, with] : lines.replaced())
        std::fprintf(stderr, "WARNING: the printer's code page has no %s: printed as %s\n", letter.c_str(),
                     with.c_str());
    for (int copy = 0; copy < copies; ++copy)
        if (std::fwrite(printed.data(), 1, printed.size(), stdout) != printed.size()) return 1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
