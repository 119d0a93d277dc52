// A string literal where the library's C interface takes char* but only reads.
#ifndef QUENDA_TESTS_C_TEXT_H
#define QUENDA_TESTS_C_TEXT_H

namespace quenda_test {

inline char* c_text(const char* text) { return const_cast<char*>(text); }

}  // namespace quenda_test

#endif
