// What the fronts' tests share: the program's standard output captured, and
// the options of a run whose control socket is control.sock in a scratch
// directory.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "programs.h"
#include "run_front.h"
#include "ttys0_namespace.h"

namespace quenda_test {

using quenda::vprinter::RunOptions;

// Collects what the program writes on the standard output it shares with us.
class CapturedStdout {
public:
    CapturedStdout() {
        std::fflush(stdout);
        file_ = std::tmpfile();
        saved_ = dup(STDOUT_FILENO);
        dup2(fileno(file_), STDOUT_FILENO);
    }
    std::string finish() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        std::string text;
        std::rewind(file_);
        int c;
        while ((c = std::fgetc(file_)) != EOF) text.push_back(static_cast<char>(c));
        std::fclose(file_);
        return text;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

inline RunOptions options_for(const ScratchDirectory& dir, bool parallel, std::vector<std::string> program) {
    RunOptions options;
    options.control_path = dir / "control.sock";
    options.out_dir = dir.path() + "/out";
    options.parallel = parallel;
    options.standin = QUENDA_TEST_STANDIN;
    options.program = std::move(program);
    return options;
}

inline bool serial_unavailable() { return !quenda_ns::ttys0_namespace_unavailable().empty(); }

}  // namespace quenda_test
