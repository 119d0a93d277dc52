// test-quenda: the console on the standard input and output.
#include <cstdio>

#include "console.h"

namespace {

std::FILE* open_for_reading(const char* name) { return std::fopen(name, "r"); }

}  // namespace

int main() { return run_console({stdin, stdout, open_for_reading}); }
