// A private directory under /tmp for the files that the console's file
// options read; removed with everything written into it.
#ifndef QUENDA_TESTS_SCRATCH_DIRECTORY_H
#define QUENDA_TESTS_SCRATCH_DIRECTORY_H

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace quenda_test {

class ScratchDirectory {
public:
    ScratchDirectory() {
        char pattern[] = "/tmp/quenda-console-XXXXXX";
        if (mkdtemp(pattern) != nullptr) dir_ = pattern;
    }
    ~ScratchDirectory() {
        for (const std::string& name : names_) unlink(path(name).c_str());
        if (!dir_.empty()) rmdir(dir_.c_str());
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    bool ok() const { return !dir_.empty(); }
    const std::string& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Writes the file and returns its path.
    std::string write(const std::string& name, const std::string& bytes) {
        std::ofstream(path(name), std::ios::binary) << bytes;
        names_.push_back(name);
        return path(name);
    }

private:
    std::string dir_;
    std::vector<std::string> names_;
};

}  // namespace quenda_test

#endif
