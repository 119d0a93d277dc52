// A test's child process that sees a pseudo-terminal's slave at "/dev/ttyS0".
#ifndef QUENDA_TESTS_TTYS0_CHILD_H
#define QUENDA_TESTS_TTYS0_CHILD_H

#include <sys/types.h>

#include <functional>
#include <string>

#include "ttys0_namespace.h"

namespace quenda_ns {

// Forks; the child enters the namespace (enter_ttys0_namespace), runs `body`
// and exits with its result. Returns the child's pid (-1 when fork failed).
// A child that cannot set up the namespace exits with kNamespaceSetupFailed.
// The child is killed when its parent dies, so a test that dies leaves
// nothing behind.
inline constexpr int kNamespaceSetupFailed = 125;
pid_t fork_with_ttys0(const std::string& slave_path, const std::function<int()>& body);

}  // namespace quenda_ns

#endif
