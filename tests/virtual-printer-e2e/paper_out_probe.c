/* A program for the paper-out tests, using libquenda as a till would:
 *   paper_out_probe DEVICE receipt
 *     prints "status N", sends a receipt, prints "sent", then reads the status
 *     every 20 ms until it changes (10 s at most) and prints "status N" again;
 *   paper_out_probe DEVICE flood
 *     prints "status N", then sends 64 pieces of 512 bytes, printing
 *     "wrote K" after each one that succeeded and "failed K" after one that
 *     did not; after the first failure it waits for the printer to be ready
 *     and prints "waited, status N". It ends only when the last has gone, or
 *     a signal ends it.
 * Every line goes out at once. Exits with 3 when the port cannot be opened. */
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "quenda.h"

static void say(const char* what, int n) {
    printf("%s %d\n", what, n);
    fflush(stdout);
}

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    if (InitializePort(argv[1]) != 1) return 3;
    const int first = Tarv_PortStatus();
    say("status", first);
    if (strcmp(argv[2], "receipt") == 0) {
        char receipt[] =
            "\x1B\x45"
            "CORNER SHOP\n\x1B\x46"
            "1 x Tea    1,20\n\x1B\x6D";
        if (Tarv_WritePort(receipt, (int)strlen(receipt)) != 0) return 6;
        say("sent", 0);
        int now = first;
        for (int i = 0; i < 500 && now == first; ++i) {
            const struct timespec pause = {0, 20 * 1000 * 1000};
            nanosleep(&pause, NULL);
            now = Tarv_PortStatus();
        }
        say("status", now);
    } else {
        char piece[512];
        memset(piece, 'x', sizeof piece);
        piece[sizeof piece - 1] = '\n';
        int waited = 0;
        for (int k = 1; k <= 64; ++k) {
            if (Tarv_WritePort(piece, (int)sizeof piece) == 0) {
                say("wrote", k);
                continue;
            }
            say("failed", k);
            if (!waited) {
                /* The ready wait and the status, with the printer showing BUSY. */
                Tarv_WaitPrinting(0);
                say("waited, status", Tarv_PortStatus());
                waited = 1;
            }
        }
    }
    return ClosePort() == 1 ? 0 : 5;
}
