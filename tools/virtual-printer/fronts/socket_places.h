// Where a run's sockets live, so that no other user can reach, replace or
// stand in for them, and how `set` finds the control socket of the run.
//
// A run given no control path listens in a private directory (mode 0700):
// $XDG_RUNTIME_DIR when it is one (owned by this user, closed to others),
// otherwise a new one made under $TMPDIR (or /tmp), whose socket path it
// writes to `control-socket` in the per-user state directory
// ($XDG_STATE_HOME/quenda-virtual-printer, by default
// ~/.local/state/quenda-virtual-printer, also mode 0700).
#pragma once

#include <string>

#include "local_socket.h"

namespace quenda::vprinter {

// A new directory of mode 0700 under $TMPDIR (or /tmp), holding the
// printer's pid in `printer.pid` and removed at the end together with the
// files named to it.
class PrivateDirectory {
public:
    PrivateDirectory() = default;
    ~PrivateDirectory();
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

    bool create(std::string* error);
    bool created() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The control socket of a run, listening, and what tells `set` where it is.
// Going away it removes only what it made: its socket (while the file at the
// path is still that socket), its directory, and the state file while that
// still names its socket. A printer killed outright (SIGKILL) cannot; so
// opening one first removes what such printers of this user left: each
// private directory whose recorded pid is dead and on whose sockets no one
// listens (and that holds nothing else), and a state file naming a socket
// no one listens on.
class ControlPlace {
public:
    ControlPlace() = default;
    ~ControlPlace();
    ControlPlace(const ControlPlace&) = delete;
    ControlPlace& operator=(const ControlPlace&) = delete;

    // Listens at `given_path`, or in the private place described above when
    // it is empty. False, with the reason, when it cannot.
    bool open(const std::string& given_path, std::string* error);
    int listener() const { return listener_.get(); }
    const std::string& socket_path() const { return listener_.path(); }
    // Why `set` cannot find this socket without being told (no state
    // directory to be had); empty when it can.
    const std::string& not_findable() const { return not_findable_; }

private:
    PrivateDirectory directory_;
    LocalListener listener_;
    std::string state_file_;
    std::string not_findable_;
};

// The control socket `set` talks to when given none: the one in
// $XDG_RUNTIME_DIR when a printer listens there, else the one the state file
// names. Empty, with the reason, when there is neither, or no printer
// listens on the one found.
std::string find_control_path(std::string* why);

}  // namespace quenda::vprinter
