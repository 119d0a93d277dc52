/* Preloaded into quenda-virtual-printer to play a machine where no namespace
 * can be made (a container without the right, a kernel without user
 * namespaces): every unshare(2) fails as it would there. */
#define _GNU_SOURCE
#include <errno.h>
#include <sched.h>

int unshare(int flags) {
    (void)flags;
    errno = EPERM;
    return -1;
}
