// Byte strings in tests: built from values, shown as hexadecimal.
#ifndef QUENDA_TESTS_BYTE_STRINGS_H
#define QUENDA_TESTS_BYTE_STRINGS_H

#include <initializer_list>
#include <string>
#include <vector>

namespace quenda_test {

// Bytes as text for readable failures: "1B 57 00".
std::string hex(const std::string& bytes);
std::vector<std::string> hex(const std::vector<std::string>& pieces);

// Builds a byte string from values, e.g. bytes({0x1B, 0x57, 0x00}).
std::string bytes(std::initializer_list<int> values);

// The pieces of several lists, one list after another.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts);

}  // namespace quenda_test

#endif
