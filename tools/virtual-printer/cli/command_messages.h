// What the subcommands say on stderr, each after its own prefix
// ("quenda-virtual-printer run", "render").
#pragma once

#include <string>

namespace quenda::vprinter::cli {

// Says `error` and returns 1, a subcommand's exit status when it fails.
int report_failure(const char* prefix, const std::string& error);

// Removes what an earlier run left in `out_dir`; when it cannot, says why,
// and the new pages join what is there.
void remove_earlier_output_or_say(const char* prefix, const std::string& out_dir);

}  // namespace quenda::vprinter::cli
