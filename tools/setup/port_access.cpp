/*
 * Judges from a node's owner, group and mode whether a user may both read and write it, and words
 * the advice. judge_access() makes no system call, so its answer depends on its arguments alone;
 * current_identity() gathers who is asking. Two group lists are kept because a process holds the
 * groups it was started with while the account may have gained others since: a group found only in
 * the account's list turns the advice from joining it into logging in again.
 */
#include "port_access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace quenda_setup {
namespace {

bool has(const std::vector<gid_t>& groups, gid_t group) {
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// The mask drops the file type, so a character device's 020660 shows as "0660".
std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace

Access judge_access(const std::string& device, const Node& node, const Identity& who) {
    const mode_t rw_owner = S_IRUSR | S_IWUSR, rw_group = S_IRGRP | S_IWGRP, rw_other = S_IROTH | S_IWOTH;
    const std::string group = node.group_name.empty() ? "gid " + std::to_string(node.group) : node.group_name;
    const std::string facts = " (group " + group + ", mode " + octal(node.mode) + ")";
    // The kernel checks the owner's bits for the owner, the group's for a member, the others' for the rest.
    bool can;
    if (who.uid == 0)
        can = true;
    else if (who.uid == node.owner)
        can = (node.mode & rw_owner) == rw_owner;
    else if (has(who.session_groups, node.group))
        can = (node.mode & rw_group) == rw_group;
    else
        can = (node.mode & rw_other) == rw_other;
    if (can) return {true, who.user + " can open " + device + facts + "."};
    // Joining a group helps neither the owner, whose own bits decide, nor anyone at a node such as
    // 0600, whose group lacks the bits.
    if ((node.mode & rw_group) != rw_group || who.uid == node.owner)
        return {false, who.user + " cannot open " + device + facts +
                           ", and no group may: give it GROUP=\"dialout\", MODE=\"0660\" in its udev rule."};
    // The group has both bits at this point, so whoever gets here lacks it in the session.
    if (has(who.account_groups, node.group))
        return {false, who.user + " is in group " + group +
                           ", but this session began before: log in again to open " + device + facts + "."};
    return {false, who.user + " cannot open " + device + facts + ": join group " + group + " (sudo adduser " +
                       who.user + " " + group + "), then log in again."};
}

namespace {

std::vector<gid_t> account_groups(const passwd& account) {
    int found = 64;
    std::vector<gid_t> groups(static_cast<size_t>(found));
    // When 64 entries are too few, getgrouplist() returns -1 and leaves the needed count in
    // `found`, which sizes the second call.
    if (getgrouplist(account.pw_name, account.pw_gid, groups.data(), &found) < 0) {
        groups.resize(static_cast<size_t>(found));
        getgrouplist(account.pw_name, account.pw_gid, groups.data(), &found);
    }
    groups.resize(static_cast<size_t>(std::max(found, 0)));
    return groups;
}

}  // namespace

Identity current_identity() {
    Identity who;
    // Under sudo the question is about the user who asked: judged by the
    // groups of the account, as at that user's next login.
    const char* sudo_user = getuid() == 0 ? std::getenv("SUDO_USER") : nullptr;
    // A SUDO_USER that names no account falls through to the identity of the process itself.
    if (const passwd* asker = sudo_user != nullptr ? getpwnam(sudo_user) : nullptr; asker != nullptr) {
        who.uid = asker->pw_uid;
        who.user = asker->pw_name;
        who.account_groups = account_groups(*asker);
        who.session_groups = who.account_groups;
        return who;
    }
    who.uid = getuid();
    // getgroups() need not include the primary group. A duplicate does no harm, as the list is
    // only searched.
    who.session_groups.push_back(getgid());
    const int count = getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<size_t>(count));
        if (getgroups(count, groups.data()) == count)
            who.session_groups.insert(who.session_groups.end(), groups.begin(), groups.end());
    }
    // A uid without an account is shown as "uid 1234" and keeps an empty account list.
    const passwd* account = getpwuid(who.uid);
    who.user = account != nullptr ? account->pw_name : "uid " + std::to_string(who.uid);
    if (account != nullptr) who.account_groups = account_groups(*account);
    return who;
}

}  // namespace quenda_setup
