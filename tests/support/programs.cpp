/*
 * Starts programs with a chosen environment and chosen standard streams, either by a plain fork or
 * in a namespace with its own /dev/ttyS0. run() builds on start_program and passes input and
 * output through files in a scratch directory, so a program with much output cannot block on a
 * full pipe.
 */
#include "programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "ttys0_child.h"

extern char** environ;

namespace quenda_test {
namespace {

// This process's environment with the changes applied.
std::vector<std::string> environment_with(const std::vector<std::string>& changes) {
    std::vector<std::string> result;
    for (char** e = environ; *e != nullptr; ++e) result.emplace_back(*e);
    for (const std::string& change : changes) {
        // Without "=" the name is the whole string, so the entry is erased and not added again.
        // "A=" is longer than its name and sets A to an empty value.
        const std::string name = change.substr(0, change.find('='));
        std::erase_if(
            result, [&name](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
        if (change.size() > name.size()) result.push_back(change);
    }
    return result;
}

// The pointers lead into the given strings, which must stay alive and unchanged until exec.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

pid_t start_program(const ProgramStart& start) {
    if (start.argv.empty()) return -1;
    // Everything the child needs is built before the fork.
    std::vector<std::string> argv = start.argv, envp = environment_with(start.environment);
    std::vector<char*> args = pointers(argv), env = pointers(envp);
    const int in = start.in, out = start.out, err = start.err;
    std::function<int()> exec = [&args, &env, in, out, err] {
        // An ignored signal stays ignored across exec, so the default has to be restored here.
        signal(SIGPIPE, SIG_DFL);
        if ((in >= 0 && dup2(in, STDIN_FILENO) < 0) || (out >= 0 && dup2(out, STDOUT_FILENO) < 0) ||
            (err >= 0 && dup2(err, STDERR_FILENO) < 0))
            return 126;
        close_range(3, ~0U, 0);
        execvpe(args[0], args.data(), env.data());
        return 127;
    };
    // Output still in stdio buffers would be copied by the fork and could appear twice.
    std::fflush(nullptr);
    if (!start.ttys0_slave.empty()) return quenda_ns::fork_with_ttys0(start.ttys0_slave, exec);
    const pid_t pid = fork();
    // _exit skips the exit handlers and static destructors that the child inherited from the test.
    if (pid == 0) _exit(exec());
    return pid;
}

Outcome run(const std::vector<std::string>& argv, const std::string& input,
            const std::vector<std::string>& environment) {
    Outcome outcome;
    ScratchDirectory io;
    // Close-on-exec applies to these descriptors only; the copies that dup2 makes in the child
    // stay open.
    const int in = open(io.write("in", input).c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open((io / "out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const int err = open((io / "err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (in >= 0 && out >= 0 && err >= 0) {
        const pid_t pid = start_program({argv, environment, in, out, err, {}});
        if (pid > 0) {
            const int status = quenda_ns::wait_for_child(pid);
            // A program ended by signal 15 gives 143; a failed wait leaves the -1.
            if (status != -1)
                outcome.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
    for (int fd : {in, out, err})
        if (fd >= 0) close(fd);
    outcome.out = read_file(io / "out");
    outcome.err = read_file(io / "err");
    return outcome;
}

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

std::string read_file(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ScratchDirectory::ScratchDirectory() {
    char pattern[] = "/tmp/quenda-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::write(const std::string& name, const std::string& bytes) const {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before its path is returned.
    std::ofstream(*this / name, std::ios::binary) << bytes;
    return *this / name;
}

}  // namespace quenda_test
