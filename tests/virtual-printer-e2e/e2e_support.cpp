/*
 * Takes a picture's size from its first bytes and lists pictures in a fixed order, for tests to
 * check a run's output.
 */
#include "e2e_support.h"

#include <algorithm>
#include <filesystem>

namespace quenda_test {

Size png_size(const std::string& path) {
    // Width and height are at offsets 16 and 20, so 24 bytes suffice.
    std::string header = read_file(path).substr(0, 24);
    if (header.size() < 24 || header.compare(1, 3, "PNG") != 0) return {};
    // Most significant byte first: 00 00 02 50 gives 592. The unsigned cast stops bytes above 127
    // turning negative.
    auto be32 = [&header](std::size_t at) {
        int value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(header[at + i]);
        return value;
    };
    return {be32(16), be32(20)};
}

std::vector<std::string> png_files(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ignored;
    // A directory that cannot be opened gives an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
        if (entry.path().extension() == ".png") files.push_back(entry.path().string());
    // Directory iteration has no specified order.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace quenda_test
