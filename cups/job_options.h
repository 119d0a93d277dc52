// The job options of the backend: -o quenda-cut=partial|full|none and
// -o quenda-letter=normal|condensed|elite.
#ifndef QUENDA_CUPS_JOB_OPTIONS_H
#define QUENDA_CUPS_JOB_OPTIONS_H

#include <optional>
#include <string>

namespace quenda::cups {

struct JobOptions {
    int cut = 0;            // CutPaper's mode: 0 partial, 1 full; -1 no cut
    short letter_type = 1;  // FormatTX's: 0 condensed, 1 normal, 2 elite
};

// The options of CUPS's option string (argv[5]); nothing, with *why set,
// for a value the printer has no meaning for.
std::optional<JobOptions> parse_job_options(const char* option_string, std::string* why);

}  // namespace quenda::cups

#endif
