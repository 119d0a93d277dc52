// `quenda-virtual-printer run`: runs a program with the virtual printer on
// "/dev/ttyS0" (and, with --parallel, on "/dev/parport0"), then draws what it
// printed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "printer_link.h"

namespace quenda::vprinter {

struct RunOptions {
    std::vector<std::string> assignments;  // "drawer=open", in the order given
    std::string out_dir = "receipts";
    std::string control_path;  // empty: a private place (socket_places.h)
    // Told, before the program starts, where the control socket is when no
    // path was given, and why `set` cannot find it unaided (empty when it can).
    std::function<void(const std::string& path, const std::string& not_findable)> announce_control;
    // Called once everything that can fail has been checked and the program
    // has started, before the first byte is read: what an earlier run left
    // goes only now.
    std::function<void()> starting;
    bool parallel = false;
    std::string standin;  // empty: default_standin_path()
    std::string web;      // "[ADDRESS:]PORT" of the live view; empty: none
    std::vector<std::string> program;
};

inline constexpr const char* kRunUsage =
    "usage: quenda-virtual-printer run [--paper=ok|near-end|out] [--drawer=open|closed]\n"
    "         [--document=absent|present|after:N] [--presenter=empty|holding] [--offline]\n"
    "         [--set KEY=VALUE]... [--out DIR] [--control PATH] [--parallel] [--standin PATH]\n"
    "         [--web [ADDRESS:]PORT] -- PROGRAM [ARGS...]\n";

// False, with the reason, for arguments that are not a run.
bool parse_run_arguments(const std::vector<std::string>& args, RunOptions* options, std::string* error);

// Where the parallel stand-in is looked for when --standin is not given:
// beside this executable (the build tree), else where it is installed.
std::string default_standin_path();

// Applies the assignments, runs the program to its end while serving the
// printer, then renders. Returns the program's exit status (128 + signal when
// killed); -1 with `error` set when the run could not be set up.
int run_on_virtual_printer(const RunOptions& options, PrinterSession& printer, std::string* error);

}  // namespace quenda::vprinter
