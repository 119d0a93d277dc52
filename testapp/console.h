// test-quenda's console: exercises every operation of libquenda by hand. A
// numbered menu offers each English-named operation; the console asks for
// its arguments, calls it and prints what the result means. It checks no
// argument itself: the library's answer is what is shown.
#pragma once

#include <cstdio>

struct ConsoleStreams {
    std::FILE* in;   // the answers typed
    std::FILE* out;  // the menu, the prompts and the results
    // Opens a file named at a prompt for reading; null when it cannot.
    std::FILE* (*open_file)(const char* name);
};

// Runs the console until option 99 or the end of its input; returns the
// program's exit status.
int run_console(const ConsoleStreams& streams);
