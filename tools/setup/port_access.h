// Whether a user can open a port's device node, judged from its owner,
// group and mode (the node is never opened), and what to do when not.
#ifndef QUENDA_SETUP_PORT_ACCESS_H
#define QUENDA_SETUP_PORT_ACCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace quenda_setup {

struct Node {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    std::string group_name;  // of `group`; empty when it has none
};

struct Identity {
    uid_t uid = 0;
    std::string user;                   // the user's name
    std::vector<gid_t> session_groups;  // the groups of this process (primary included)
    std::vector<gid_t> account_groups;  // the groups the account is in now
};

struct Access {
    bool can_open = false;
    std::string advice;  // one line: what to do, or that nothing is needed
};

// Read and write are both needed to print.
Access judge_access(const std::string& device, const Node& node, const Identity& who);

// The identity of this process's user; under sudo, of the user who ran sudo,
// with the groups of that account.
Identity current_identity();

}  // namespace quenda_setup

#endif
