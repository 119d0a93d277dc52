/*
 * Empties one folder of the printer's own files. The folder is opened once, and its entries are
 * listed, examined and unlinked relative to that descriptor, so renaming the path meanwhile does
 * not redirect the removal. An entry goes only when both its name and its type match.
 */
#include "earlier_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quenda::vprinter {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// "001", "001-2": the page number, then the picture number of a long page.
bool is_page_number(const std::string& s) {
    // A digit at the front also guarantees that s[i - 1] exists when the loop meets a '-'. So
    // "001-2" passes, while "-2", "1-" and "1--2" fail.
    if (s.empty() || !is_digit(s.front()) || !is_digit(s.back())) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!is_digit(s[i]) && !(s[i] == '-' && is_digit(s[i - 1]))) return false;
    return true;
}

std::string failed(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

bool is_printer_output_name(const std::string& name) {
    if (name == "transcript.txt") return true;
    const std::string suffix = ".png";
    // The size test comes first: it rejects a bare ".png" and keeps the subtraction from wrapping
    // on shorter names.
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    for (const char* prefix : {"page-", "document-"})
        if (starts_with(stem, prefix)) return is_page_number(stem.substr(std::strlen(prefix)));
    return false;
}

bool remove_earlier_output(const std::filesystem::path& dir, std::string* error) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        // lstat() may overwrite errno, and failed() reads it, so the reason open() gave is kept
        // and put back.
        const int why = errno;
        struct stat st {};
        if (lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            if (error) *error = dir.string() + " is a symbolic link, so it was not cleared";
            return false;
        }
        errno = why;
        if (error) *error = failed("cannot clear " + dir.string() + " of an earlier run's output");
        return false;
    }
    // On success the stream owns fd and closedir() closes it; only on failure is it closed here,
    // after the message has used errno.
    DIR* entries = fdopendir(fd);
    if (entries == nullptr) {
        if (error) *error = failed("cannot read " + dir.string());
        close(fd);
        return false;
    }
    bool all_removed = true;
    while (const dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        struct stat st {};
        if (!is_printer_output_name(name) || fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        // ENOENT means the file went away by itself, which is as good as removed. Other failures
        // do not stop the loop, but only the first is reported.
        if (unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) {
            if (all_removed && error) *error = failed("cannot remove " + (dir / name).string());
            all_removed = false;
        }
    }
    closedir(entries);
    return all_removed;
}

}  // namespace quenda::vprinter
