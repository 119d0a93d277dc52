// Reading the pictures that quenda-virtual-printer leaves behind.
#pragma once

#include <string>
#include <vector>

#include "programs.h"

namespace quenda_test {

// Width and height of a PNG file, from its header; {0, 0} when not a PNG.
struct Size {
    int width = 0;
    int height = 0;
};
Size png_size(const std::string& path);

// The PNG files in dir, sorted by name.
std::vector<std::string> png_files(const std::string& dir);

}  // namespace quenda_test
