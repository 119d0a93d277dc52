// Starting programs from a test, finding them, and a scratch directory for
// what they read and leave behind.
#ifndef QUENDA_TESTS_PROGRAMS_H
#define QUENDA_TESTS_PROGRAMS_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace quenda_test {

struct ProgramStart {
    std::vector<std::string> argv;  // argv[0] is looked up in PATH
    // "NAME=VALUE" sets NAME for the program; a bare "NAME" removes it.
    std::vector<std::string> environment;
    // The program's standard input, output and error; -1 keeps this process's.
    int in = -1, out = -1, err = -1;
    // When not empty: the program runs in a private mount namespace in
    // which this pseudo-terminal slave is bound over /dev/ttyS0.
    std::string ttys0_slave;
};

// Starts the program as a child that has no other descriptor of this
// process and the default disposition of SIGPIPE. Its pid, or -1. A program
// that cannot be run exits with 127.
pid_t start_program(const ProgramStart& start);

struct Outcome {
    int exit_status = -1;  // 128 + the signal when one ended it; -1: not started
    std::string out;       // its standard output
    std::string err;       // its standard error
};

// Runs the program to its end with `input` on its standard input and the
// environment changed as ProgramStart::environment says.
Outcome run(const std::vector<std::string>& argv, const std::string& input = {},
            const std::vector<std::string>& environment = {});

// True when `program` is an executable file in a directory of PATH.
bool on_path(const std::string& program);

std::string read_file(const std::string& path);

// A fresh directory under /tmp, removed with everything in it at destruction.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Writes the file and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

}  // namespace quenda_test

#endif
