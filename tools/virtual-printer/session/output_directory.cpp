/*
 * Holds the output folder as an open descriptor and creates every file relative to it. open()
 * makes missing folders, then judges the folder it actually opened. Both ways of making a file
 * start from an exclusively created temporary name: write_file() renames it once the content is
 * complete, create_file() renames it at once and hands the descriptor to the caller. The object
 * owns the folder's descriptor, and -1 marks one that was moved from.
 */
#include "output_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "retry_on_eintr.h"

namespace quenda::vprinter {
namespace {

constexpr mode_t kWidestFolderMode = 0755;
constexpr mode_t kFileMode = 0644;

std::string because(const std::string& what, int error_number) {
    return what + ": " + std::strerror(error_number);
}

mode_t current_umask() {
    // umask() reports the old mask only by setting a new one, so the second call puts it back.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The mode of a folder made here: at most 0755 less the umask, and its owner
// can always use it.
mode_t new_folder_mode() { return (kWidestFolderMode & ~current_umask()) | S_IRWXU; }

// mkdir -p, each folder made with new_folder_mode(); true when dir exists
// afterwards (whatever it is: open() judges that).
bool create_missing(const std::filesystem::path& dir, std::string* error) {
    // With umask 022 this is 0755, with 077 it is 0700, and with 0777 still 0700, because the
    // owner's bits are added last.
    const mode_t mode = new_folder_mode();
    std::filesystem::path so_far;
    for (const auto& part : dir) {
        so_far /= part;
        if (mkdir(so_far.c_str(), kWidestFolderMode) != 0) {
            // Folders already there keep their mode. A plain file passes here too: it makes the
            // next mkdir() fail, or the caller's open() when it is the last part.
            if (errno == EEXIST) continue;
            if (error) *error = because("cannot create " + so_far.string(), errno);
            return false;
        }
        // The umask may have taken the owner's own rights: give them back,
        // on the folder just made and never through a link.
        const int fd = ::open(so_far.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // fchmod() is not subject to the umask, unlike the mode given to mkdir().
        const bool set = fd >= 0 && fchmod(fd, mode) == 0;
        // Saved before close(), which may change errno.
        const int why = errno;
        if (fd >= 0) close(fd);
        if (!set) {
            if (error) *error = because("cannot set the mode of " + so_far.string(), why);
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<OutputDirectory> OutputDirectory::open(const std::filesystem::path& dir, std::string* error) {
    // symlink_status() does not follow links, so a dangling link counts as existing and is refused
    // below instead of being passed to mkdir().
    if (!std::filesystem::exists(std::filesystem::symlink_status(dir)) && !create_missing(dir, error))
        return std::nullopt;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        struct stat st {};
        if (lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            if (error) *error = dir.string() + " is a symbolic link: refused as the output folder";
        } else if (error) {
            *error = because("cannot open the output folder " + dir.string(), why);
        }
        return std::nullopt;
    }
    // From here the object owns fd, so the refusals below close it by returning.
    OutputDirectory opened(dir, fd);
    struct stat st {};
    // Asks the descriptor, not the path: the owner checked is that of the folder that will be
    // written to.
    if (fstat(fd, &st) != 0) {
        if (error) *error = because("cannot examine " + dir.string(), errno);
        return std::nullopt;
    }
    if (st.st_uid != geteuid() && st.st_uid != 0) {
        if (error)
            *error = dir.string() + " belongs to another user (uid " + std::to_string(st.st_uid) +
                     "): refused as the output folder";
        return std::nullopt;
    }
    return opened;
}

OutputDirectory::OutputDirectory(OutputDirectory&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

OutputDirectory& OutputDirectory::operator=(OutputDirectory&& other) noexcept {
    // Without this test, assigning an object to itself would close the descriptor it goes on
    // using.
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

OutputDirectory::~OutputDirectory() {
    if (fd_ >= 0) close(fd_);
}

int OutputDirectory::create_temporary(const std::string& name, std::string* temporary,
                                      std::string* error) const {
    // One generator per thread, so threads writing files at the same time share no state here.
    static thread_local std::minstd_rand next(std::random_device{}());
    // For "page-001.png" the name tried is ".page-001.png." and a number. O_EXCL refuses a name
    // that exists, so a clash only costs another attempt.
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = "." + name + "." + std::to_string(next());
        const int fd =
            openat(fd_, temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
        // Only a taken name is worth another try; any other error would meet the next name as
        // well.
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0 && error) *error = because("cannot create a file in " + path_.string(), errno);
            return fd;
        }
    }
    if (error) *error = "cannot create a file in " + path_.string() + ": every name tried was taken";
    return -1;
}

bool OutputDirectory::rename_into_place(const std::string& temporary, const std::string& name,
                                        std::string* error) const {
    // Both names lie in the same folder, so the rename replaces an existing file in one step.
    if (renameat(fd_, temporary.c_str(), fd_, name.c_str()) == 0) return true;
    if (error) *error = because("cannot write " + (path_ / name).string(), errno);
    unlinkat(fd_, temporary.c_str(), 0);
    return false;
}

bool OutputDirectory::write_file(const std::string& name, std::span<const uint8_t> bytes,
                                 std::string* error) const {
    std::string temporary;
    const int fd = create_temporary(name, &temporary, error);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        // write() may take fewer bytes than offered: if it takes 4096 of 10000, the next call
        // starts at byte 4096.
        const ssize_t n = retry_on_eintr([&] { return write(fd, bytes.data() + done, bytes.size() - done); });
        // A write that takes nothing sets no errno, so it is reported as EIO; going on would loop
        // forever.
        if (n <= 0) {
            if (error) *error = because("cannot write " + (path_ / name).string(), n < 0 ? errno : EIO);
            close(fd);
            unlinkat(fd_, temporary.c_str(), 0);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // close() can report a write error that came late, so it is checked before the rename, while
    // an earlier file under this name is still whole.
    if (close(fd) != 0) {
        if (error) *error = because("cannot write " + (path_ / name).string(), errno);
        unlinkat(fd_, temporary.c_str(), 0);
        return false;
    }
    return rename_into_place(temporary, name, error);
}

int OutputDirectory::create_file(const std::string& name, std::string* error) const {
    std::string temporary;
    const int fd = create_temporary(name, &temporary, error);
    if (fd < 0) return -1;
    // Renaming does not disturb the open descriptor: later writes go to the file under its final
    // name.
    if (!rename_into_place(temporary, name, error)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace quenda::vprinter
