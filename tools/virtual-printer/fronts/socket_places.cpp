/*
 * Settles where a printer's control socket lives and how another process finds it again.
 * ControlPlace first sweeps up what dead printers left, then listens at the given path, else at a
 * fixed name in the runtime directory, else in a fresh private directory whose socket path it
 * records in a per-user state file. find_control_path looks in the last two places in the same
 * order. A pid file in each private directory lets a later sweep tell an abandoned one from one in
 * use.
 */
#include "socket_places.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quenda::vprinter {
namespace {

constexpr const char* kRuntimeSocketName = "quenda-virtual-printer.sock";
constexpr const char* kStateFileName = "control-socket";
// Used both to make private directories and to recognise them in the sweep; after a change,
// directories made under the old prefix are no longer swept.
constexpr const char* kPrivatePrefix = "quenda-vp-";
constexpr const char* kPidFileName = "printer.pid";

// A relative value counts as unset, since it would name different places for processes started in
// different working directories.
std::string absolute_env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// A directory only this user can enter: owned by it, nothing for group or
// others, and not a symbolic link.
bool is_private_directory(const std::string& path, std::string* why) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        if (why) *why = path + ": " + std::strerror(errno);
        return false;
    }
    // Any group or other bit fails the test: 0750 & 077 leaves 050, while 0700 leaves 0. Because
    // of the lstat above, a symbolic link fails S_ISDIR even when its target would pass.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        if (why) *why = path + " is not a directory of mode 0700 owned by you";
        return false;
    }
    return true;
}

std::string private_runtime_directory() {
    const std::string runtime = absolute_env("XDG_RUNTIME_DIR");
    return !runtime.empty() && is_private_directory(runtime, nullptr) ? runtime : std::string();
}

std::string home_directory() {
    std::string home = absolute_env("HOME");
    if (!home.empty()) return home;
    const passwd* entry = getpwuid(geteuid());
    return entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
}

// The per-user state directory (made, mode 0700, when `create`), or empty
// with the reason.
std::string state_directory(bool create, std::string* why) {
    std::string base = absolute_env("XDG_STATE_HOME");
    std::string home;
    if (base.empty()) {
        home = home_directory();
        if (home.empty()) {
            if (why) *why = "no home directory for the state directory";
            return {};
        }
        base = home + "/.local/state";
    }
    const std::string dir = base + "/quenda-virtual-printer";
    if (create) {
        // The mkdir results are ignored: a directory that exists already is fine, and a real
        // failure shows in the check of `dir` below. `home` is empty when XDG_STATE_HOME gave the
        // base, so no ~/.local is made then.
        if (!home.empty()) mkdir((home + "/.local").c_str(), 0700);
        mkdir(base.c_str(), 0700);
        mkdir(dir.c_str(), 0700);
    }
    return is_private_directory(dir, why) ? dir : std::string();
}

// The state file's one line, or empty when there is no file of ours there.
std::string read_state_file(const std::string& file) {
    UniqueFd fd(open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    // Checked on the open descriptor, so the file judged is the one that is read, whatever the
    // path names by then.
    if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return {};
    std::string text;
    char buffer[512];
    ssize_t n;
    while (text.size() < 4096 && (n = read(fd.get(), buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    const std::size_t end = text.find('\n');
    // A line without its newline counts as no record, so a cut-off path is not used.
    return end == std::string::npos ? std::string() : text.substr(0, end);
}

// Replaces the state file in one step, so that `set` reads a whole line.
bool write_state_file(const std::string& dir, const std::string& socket_path, std::string* why) {
    // Made in the same directory because rename is atomic only within one file system. mkostemp
    // fills in the X's in place, so `temporary` names the real file afterwards.
    std::string temporary = dir + "/" + kStateFileName + ".XXXXXX";
    UniqueFd fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid()) {
        if (why) *why = "cannot write in " + dir + ": " + std::strerror(errno);
        return false;
    }
    const std::string line = socket_path + "\n";
    const bool written = write(fd.get(), line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (!written || rename(temporary.c_str(), (dir + "/" + kStateFileName).c_str()) != 0) {
        if (why) *why = "cannot write " + dir + "/" + kStateFileName + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::string private_base() {
    const std::string base = absolute_env("TMPDIR");
    return base.empty() ? "/tmp" : base;
}

// The pid a private directory records; 0 when it records none of ours.
pid_t recorded_pid(int dir_fd) {
    UniqueFd fd(openat(dir_fd, kPidFileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return 0;
    char text[24] = {};
    if (read(fd.get(), text, sizeof text - 1) <= 0) return 0;
    long pid = 0;
    // Stops at the first character that is not a digit: "4711\n" gives 4711. Text that starts with
    // none gives 0, which process_gone does not take for a dead process.
    for (const char* c = text; *c >= '0' && *c <= '9' && pid < 1L << 30; ++c) pid = pid * 10 + (*c - '0');
    return static_cast<pid_t>(pid);
}

// Signal 0 only asks whether the process exists. EPERM means it does, under another user, so ESRCH
// alone counts as gone. Pid 0 must not reach kill, where it would mean the caller's own process
// group.
bool process_gone(pid_t pid) { return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the private directory `name` in `base` when a printer of this user
// left it: its recorded pid is dead, and it holds only sockets no one
// listens on besides the pid file. Anything else there keeps it.
void remove_if_abandoned(const std::string& base, const std::string& name) {
    const std::string path = base + "/" + name;
    UniqueFd dir(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    // A directory whose printer has not written its pid yet records 0 and is left alone.
    if (!dir.valid() || fstat(dir.get(), &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0 ||
        !process_gone(recorded_pid(dir.get())))
        return;
    // closedir closes the descriptor it works on; the duplicate keeps `dir` usable for the
    // unlinkat calls below.
    DIR* entries = fdopendir(dup(dir.get()));
    if (entries == nullptr) return;
    std::vector<std::string> sockets;
    bool only_what_it_left = true;
    while (const dirent* entry = readdir(entries)) {
        const std::string file = entry->d_name;
        if (file == "." || file == ".." || file == kPidFileName) continue;
        struct stat f {};
        if (fstatat(dir.get(), file.c_str(), &f, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(f.st_mode) &&
            !someone_listens(path + "/" + file)) {
            sockets.push_back(file);
        } else {
            only_what_it_left = false;
        }
    }
    closedir(entries);
    if (!only_what_it_left) return;
    // The pid file goes after the sockets: if this is interrupted between them, the next sweep
    // still finds a dead pid and can finish. rmdir refuses a directory that has gained a file
    // meanwhile.
    for (const std::string& socket : sockets) unlinkat(dir.get(), socket.c_str(), 0);
    unlinkat(dir.get(), kPidFileName, 0);
    rmdir(path.c_str());
}

// What printers of this user killed outright left: see ControlPlace.
void remove_abandoned_places() {
    const std::string base = private_base();
    if (DIR* entries = opendir(base.c_str())) {
        while (const dirent* entry = readdir(entries))
            if (std::strncmp(entry->d_name, kPrivatePrefix, std::strlen(kPrivatePrefix)) == 0)
                remove_if_abandoned(base, entry->d_name);
        closedir(entries);
    }
    // Without `create`, so that a sweep leaves no new directories behind.
    const std::string state = state_directory(false, nullptr);
    if (state.empty()) return;
    const std::string file = state + "/" + kStateFileName;
    const std::string named = read_state_file(file);
    if (!named.empty() && !someone_listens(named)) unlink(file.c_str());
}

}  // namespace

// rmdir works only on an empty directory, so sockets inside must be gone first. ControlPlace
// resets its listener before this runs, and RunPorts declares its private directory ahead of the
// parallel listener.
PrivateDirectory::~PrivateDirectory() {
    if (path_.empty()) return;
    unlink((path_ + "/" + kPidFileName).c_str());
    rmdir(path_.c_str());
}

bool PrivateDirectory::create(std::string* error) {
    const std::string base = private_base();
    std::string pattern = base + "/" + kPrivatePrefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        if (error) *error = "cannot create a private directory in " + base + ": " + std::strerror(errno);
        return false;
    }
    // Set before the pid file is written, so that the destructor also removes the directory when
    // that write fails.
    path_ = pattern;
    // Whoever finds the directory after a SIGKILL can tell its printer is gone.
    UniqueFd pid(open((path_ + "/" + kPidFileName).c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    const std::string text = std::to_string(getpid()) + "\n";
    if (!pid.valid() || write(pid.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        if (error) *error = "cannot write in " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

ControlPlace::~ControlPlace() {
    const std::string socket = listener_.path();
    listener_.reset();
    // A printer started later may have put its own socket in the state file; that record must
    // stay.
    if (!state_file_.empty() && read_state_file(state_file_) == socket) unlink(state_file_.c_str());
}

bool ControlPlace::open(const std::string& given_path, std::string* error) {
    remove_abandoned_places();
    if (!given_path.empty()) {
        listener_ = listen_local(given_path, error);
        return listener_.valid();
    }
    const std::string runtime = private_runtime_directory();
    if (!runtime.empty()) {
        listener_ = listen_local(runtime + "/" + kRuntimeSocketName, error);
        // A failure here is final; it does not fall through to the private directory.
        return listener_.valid();
    }
    if (!directory_.create(error)) return false;
    listener_ = listen_local(directory_.path() + "/control.sock", error);
    if (!listener_.valid()) return false;
    const std::string state = state_directory(true, &not_findable_);
    // The printer serves all the same without a state file. not_findable_ keeps the reason for the
    // caller to announce, and state_file_ stays empty, so the destructor leaves the file alone.
    if (state.empty() || !write_state_file(state, listener_.path(), &not_findable_)) return true;
    state_file_ = state + "/" + kStateFileName;
    return true;
}

// A printer given its own path is not found here, as `open` records nothing for it.
std::string find_control_path(std::string* why) {
    std::string ended;  // a socket found whose printer has gone
    const std::string runtime = private_runtime_directory();
    if (!runtime.empty()) {
        const std::string path = runtime + "/" + kRuntimeSocketName;
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
            if (someone_listens(path)) return path;
            // Only remembered: a printer in a private directory may still be running, so the state
            // file is tried as well.
            ended = path;
        }
    }
    std::string state_why;
    const std::string state = state_directory(false, &state_why);
    const std::string path = state.empty() ? std::string() : read_state_file(state + "/" + kStateFileName);
    if (!path.empty()) {
        if (someone_listens(path)) return path;
        ended = path;
    }
    if (!why) return {};
    if (!ended.empty()) {
        *why = "no virtual printer is running (the last one, at " + ended + ", has ended)";
    } else {
        *why = "no running virtual printer found (none in $XDG_RUNTIME_DIR, and " +
               (state.empty() ? state_why : "no " + state + "/" + kStateFileName) +
               "); name its socket with --control PATH";
    }
    return {};
}

}  // namespace quenda::vprinter
