/*
 * Prints what went wrong to stderr under the caller's prefix. A failed command gets exit status 1
 * back, while a failed clean-up is only a warning and the command goes on.
 */
#include "command_messages.h"

#include <cstdio>

#include "earlier_output.h"

namespace quenda::vprinter::cli {

int report_failure(const char* prefix, const std::string& error) {
    std::fprintf(stderr, "%s: %s\n", prefix, error.c_str());
    return 1;
}

void remove_earlier_output_or_say(const char* prefix, const std::string& out_dir) {
    std::string why;
    if (!remove_earlier_output(out_dir, &why))
        std::fprintf(stderr, "%s: %s; the new pages join what is there\n", prefix, why.c_str());
}

}  // namespace quenda::vprinter::cli
