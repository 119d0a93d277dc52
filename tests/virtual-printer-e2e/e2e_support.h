// Running quenda-virtual-printer and the decoders as a user would, and
// reading what they leave behind.
#pragma once

#include <string>
#include <vector>

namespace quenda_e2e {

struct Outcome {
    int exit_status = -1;  // -1: could not be run
    std::string out;       // standard output
    std::string err;       // standard error
};

// Runs argv with `input` on its standard input.
Outcome run(const std::vector<std::string>& argv, const std::string& input = {});

// True when `program` is found in PATH.
bool on_path(const std::string& program);

std::string read_file(const std::string& path);

// A fresh directory under /tmp, removed with its files at destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Width and height of a PNG file, from its header; {0, 0} when not a PNG.
struct Size {
    int width = 0;
    int height = 0;
};
Size png_size(const std::string& path);

// The PNG files in dir, sorted by name.
std::vector<std::string> png_files(const std::string& dir);

}  // namespace quenda_e2e
