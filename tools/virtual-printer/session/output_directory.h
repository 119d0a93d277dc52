// The folder the printer writes into, opened so that no one else can steer
// what it writes: not through a folder that is a symbolic link or another
// user's, not through a link planted under one of its file names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace quenda::vprinter {

class OutputDirectory {
public:
    // Opens dir, creating it (and its missing parents) when it does not
    // exist, with mode 0755 less the umask and never less than 0700. Refuses
    // a dir that is a symbolic link, is no directory, or belongs to another
    // user than this process's (unless root owns it). Nothing, with the
    // reason, when refused or failed.
    static std::optional<OutputDirectory> open(const std::filesystem::path& dir, std::string* error);

    OutputDirectory(OutputDirectory&& other) noexcept;
    OutputDirectory& operator=(OutputDirectory&& other) noexcept;
    ~OutputDirectory();

    const std::filesystem::path& path() const { return path_; }

    // Writes the whole file `name` in the folder: into a new temporary file
    // (created exclusively, never through a link) renamed over `name`, so a
    // link found at `name` is replaced, not followed, and no one sees the
    // file half written.
    bool write_file(const std::string& name, std::span<const uint8_t> bytes, std::string* error) const;
    // Creates `name` the same way, empty and in place at once, for writing as
    // it goes; the descriptor to write to, or -1 with the reason.
    int create_file(const std::string& name, std::string* error) const;

private:
    OutputDirectory(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    // A new temporary file in the folder: its descriptor and name.
    int create_temporary(const std::string& name, std::string* temporary, std::string* error) const;
    bool rename_into_place(const std::string& temporary, const std::string& name, std::string* error) const;

    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace quenda::vprinter
