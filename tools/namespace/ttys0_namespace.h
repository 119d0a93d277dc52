// Runs code in a child process that sees a pseudo-terminal's slave at
// "/dev/ttyS0", so that the library opens "/dev/ttyS0" exactly as it would on
// a real machine. The bind lives in a private mount namespace of the child:
// the machine's own /dev/ttyS0 is never opened.
#ifndef QUENDA_TESTS_TTYS0_NAMESPACE_H
#define QUENDA_TESTS_TTYS0_NAMESPACE_H

#include <sys/types.h>

#include <string>

namespace quenda_ns {

// Empty when a namespace with the bind can be made here; otherwise why not
// (for GTEST_SKIP). Probed once, in a throw-away child.
const std::string& ttys0_namespace_unavailable();

// Waits for the child; its raw wait status.
int wait_for_child(pid_t pid);

// Sets up the namespace in the calling process: as root a mount namespace,
// otherwise a user namespace too, in which `slave_path` is bound over
// /dev/ttyS0. Empty on success, otherwise what failed.
std::string enter_ttys0_namespace(const std::string& slave_path);

}  // namespace quenda_ns

#endif
