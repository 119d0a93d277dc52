/* A program that is interrupted while it holds the port, as real ones are:
 *   cleanup_probe exit-handler DEVICE   closes the port again from an exit
 *                                       handler after SIGINT
 *   cleanup_probe both-signals DEVICE   gets SIGINT and SIGTERM back to back
 * Each opens DEVICE and prints a line first. The library's clean-up ends it
 * with 99; 3 means the port did not open, 4 that no signal ended it. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "quenda.h"

static void close_again(void) {
    /* Nothing is left open: 0, and nothing is touched. */
    fprintf(stderr, "at exit: ClosePort %d\n", ClosePort());
}

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    if (InitializePort(argv[2]) != 1) return 3;
    char line[] = "interrupted\n";
    FormatTX(line, 1, 0, 0, 0, 0);
    if (strcmp(argv[1], "exit-handler") == 0) {
        atexit(close_again);
        raise(SIGINT);
    } else if (strcmp(argv[1], "both-signals") == 0) {
        sigset_t both;
        sigemptyset(&both);
        sigaddset(&both, SIGINT);
        sigaddset(&both, SIGTERM);
        sigprocmask(SIG_BLOCK, &both, NULL);
        kill(getpid(), SIGINT);
        kill(getpid(), SIGTERM);
        sigprocmask(SIG_UNBLOCK, &both, NULL);
    }
    return 4;
}
