/* Interrupts a printing program at random moments:
 *   signal_stress DEVICE RUNS SEED
 * RUNS times, starts a child that opens DEVICE, prints a line, reads the
 * status and closes, over and over; after a random pause of up to 10 ms it
 * sends the child SIGINT, SIGTERM, or both back to back in either order.
 * Every child must end with 99 (the library's clean-up) or be killed by the
 * signal's default disposition (between a close and the next open); a child
 * still alive 5 s later is counted as hung and killed. Prints the counts;
 * exits 0 when every child ended one of the two good ways, 1 otherwise. */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "quenda.h"

static void print_until_stopped(char* device) {
    char line[] = "stress\n";
    for (;;) {
        if (InitializePort(device) == 1) {
            FormatTX(line, 1, 0, 0, 0, 0);
            Le_Status();
            ClosePort();
        }
    }
}

static void pause_ms(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

/* The child's wait status, or -1 when it has not ended within the time. */
static int wait_at_most_ms(pid_t child, long ms) {
    for (long waited = 0; waited <= ms; waited += 5) {
        int status = 0;
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return status;
        if (done < 0 && errno != EINTR) return -1;
        pause_ms(5);
    }
    return -1;
}

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const int runs = atoi(argv[2]);
    srand((unsigned)atoi(argv[3]));
    int interrupted = 0, default_death = 0, hung = 0, other = 0;
    for (int i = 0; i < runs; ++i) {
        fflush(NULL);
        pid_t child = fork();
        if (child < 0) return 2;
        if (child == 0) {
            print_until_stopped(argv[1]);
            _exit(5);
        }
        pause_ms(rand() % 11);
        const int first = rand() % 2 ? SIGINT : SIGTERM;
        const int second = first == SIGINT ? SIGTERM : SIGINT;
        const int both = rand() % 2;
        kill(child, first);
        if (both) kill(child, second);
        int status = wait_at_most_ms(child, 5000);
        if (status == -1) {
            ++hung;
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == 99) {
            ++interrupted;
        } else if (WIFSIGNALED(status) &&
                   (WTERMSIG(status) == first || (both && WTERMSIG(status) == second))) {
            ++default_death;
        } else {
            ++other;
            fprintf(stderr, "run %d: status 0x%x\n", i, (unsigned)status);
        }
    }
    printf("runs %d: exit 99 %d, default death %d, hung %d, other %d\n", runs, interrupted, default_death,
           hung, other);
    return hung == 0 && other == 0 ? 0 : 1;
}
