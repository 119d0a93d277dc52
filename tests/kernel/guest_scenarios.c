/* The library's side of the kernel scenarios, run inside a QEMU guest on the
 * kernel's own 8250 and parport drivers:
 *
 *   guest_scenarios open-close [RATE]       open (at RATE), close
 *   guest_scenarios queries                 the status, drawer, document and
 *                                           presenter queries, each after the
 *                                           host set the printer's state
 *   guest_scenarios line-wait MODEL LINE    the wait for the end of printing
 *                                           while the host holds LINE (dsr or
 *                                           cts) low
 *   guest_scenarios wait-forever FILE       the same wait with DSR held low for
 *                                           good; FILE appears once it waits
 *   guest_scenarios xoff                    a CommandTX held by XOFF
 *   guest_scenarios parallel                open, status, wait and close on
 *                                           /dev/parport0
 *   guest_scenarios unplug-write            writes until a write fails: the
 *                                           host unplugs the adapter meanwhile
 *   guest_scenarios unplug-wait             asks for the status until no reply
 *                                           comes: the same while it waits
 *
 * It talks to the host over its standard input and output (the guest's
 * console): "@@ sync WHAT" asks the host to do WHAT and waits for its "go";
 * "@@ result SCENARIO key=value..." reports what was measured. The host
 * checks the results and the bytes its printer received. */
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "quenda.h"

static char default_serial_port[] = "/dev/ttyS0";
static char* serial_port = default_serial_port;
static char parallel_port[] = "/dev/parport0";

static long long now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* Asks the host to do something and waits until it has. */
static int host_sync(const char* what) {
    char reply[64];
    printf("@@ sync %s\n", what);
    fflush(stdout);
    if (fgets(reply, sizeof reply, stdin) == NULL) return 0;
    return strncmp(reply, "go", 2) == 0;
}

/* A second descriptor on the port the library holds: the modem lines and the
 * received-byte count as the kernel driver sees them. The library takes the
 * port exclusively (TIOCEXCL); the guest's init runs as root, which that does
 * not stop. */
static int watch_port(void) { return open(serial_port, O_RDONLY | O_NOCTTY | O_NONBLOCK); }

static int line_bits(int fd) {
    int bits = 0;
    return ioctl(fd, TIOCMGET, &bits) == 0 ? bits : -1;
}

/* Waits up to `limit_ms` until `bit` reads low; the milliseconds it took, or
 * -1 when it never did. */
static long long await_line_low(int fd, int bit, long long limit_ms) {
    const long long start = now_ms();
    while (now_ms() - start < limit_ms) {
        int bits = line_bits(fd);
        if (bits >= 0 && (bits & bit) == 0) return now_ms() - start;
        usleep(5000);
    }
    return -1;
}

static int received_count(int fd) {
    struct serial_icounter_struct counts;
    memset(&counts, 0, sizeof counts);
    return ioctl(fd, TIOCGICOUNT, &counts) == 0 ? counts.rx : -1;
}

static int open_close(int argc, char** argv) {
    unsigned int rate = argc > 2 ? (unsigned int)strtoul(argv[2], NULL, 10) : 0;
    if (rate != 0) SetSerialBaudRate(rate);
    int opened = InitializePort(serial_port);
    int closed = ClosePort();
    printf("@@ result open-close rate=%u open=%d close=%d\n", rate, opened, closed);
    return opened == 1 && closed == 1 ? 0 : 1;
}

static int queries(void) {
    static const struct {
        const char* assignment;
        const char* query;
    } cases[] = {
        /* Each status case starts from the state the one before left. */
        {"paper=out", "status"},          {"paper=near-end", "status"},
        {"paper=ok", "status"},           {"offline=yes", "status"},
        {"offline=no", "status"},         {"drawer=open", "drawer"},
        {"drawer=closed", "drawer"},      {"document=present", "document"},
        {"document=absent", "document"},  {"presenter=holding", "presenter"},
        {"presenter=empty", "presenter"},
    };
    if (InitializePort(serial_port) != 1) return 1;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char what[64];
        snprintf(what, sizeof what, "set %s", cases[i].assignment);
        if (!host_sync(what)) return 1;
        long long answer;
        if (strcmp(cases[i].query, "status") == 0)
            answer = (int)Read_Status();
        else if (strcmp(cases[i].query, "drawer") == 0)
            answer = ReadDrawerStatus();
        else if (strcmp(cases[i].query, "document") == 0)
            answer = DocumentInserted();
        else
            answer = CheckPaperInPresenter();
        printf("@@ result queries %s %s=%lld\n", cases[i].assignment, cases[i].query, answer);
    }
    return ClosePort() == 1 ? 0 : 1;
}

static int line_bit(const char* line) { return strcmp(line, "cts") == 0 ? TIOCM_CTS : TIOCM_DSR; }

static int line_wait(int argc, char** argv) {
    if (argc < 4) return 2;
    const int model = atoi(argv[2]);
    const char* line = argv[3];
    if (InitializePort(serial_port) != 1) return 1;
    ConfigPrinterModel(model);
    EnableWaitPrinting(1);
    int fd = watch_port();
    char what[32];
    snprintf(what, sizeof what, "hold %s", line);
    if (fd < 0 || !host_sync(what)) return 1;
    /* The host holds the line before its "go"; see it low before waiting. */
    const long long seen_after = await_line_low(fd, line_bit(line), 2000);
    const long long start = now_ms();
    WaitPrinting();
    const long long waited = now_ms() - start;
    const int bits = line_bits(fd);
    close(fd);
    host_sync("release");
    printf("@@ result line-wait model=%d held=%s seen-low-after-ms=%lld waited-ms=%lld dsr=%d cts=%d\n",
           model, line, seen_after, waited, (bits & TIOCM_DSR) != 0, (bits & TIOCM_CTS) != 0);
    return ClosePort() == 1 ? 0 : 1;
}

static int wait_forever(int argc, char** argv) {
    if (argc < 3) return 2;
    if (InitializePort(serial_port) != 1) return 1;
    ConfigPrinterModel(0);
    EnableWaitPrinting(1);
    int fd = watch_port();
    if (fd < 0 || !host_sync("hold dsr-for-good")) return 1;
    if (await_line_low(fd, TIOCM_DSR, 2000) < 0) return 1;
    close(fd);
    FILE* waiting = fopen(argv[2], "w");
    if (waiting != NULL) fclose(waiting);
    WaitPrinting(); /* until SIGTERM: the library releases the port, exits 99 */
    return 1;
}

/* A block longer than the UART's FIFO, every byte accounted for on the host. */
static int xoff(void) {
    char block[512];
    for (size_t i = 0; i < sizeof block; ++i) block[i] = (char)('A' + i % 26);
    if (InitializePort(serial_port) != 1) return 1;
    int fd = watch_port();
    /* Nothing left to read, so the poll below has the receive work to wait for. */
    if (fd >= 0) tcflush(fd, TCIFLUSH);
    const int before = fd >= 0 ? received_count(fd) : -1;
    if (before < 0 || !host_sync("xoff")) return 1;
    /* The XOFF has reached the UART once the driver counted a byte in. */
    const long long start_wait = now_ms();
    while (received_count(fd) == before && now_ms() - start_wait < 2000) usleep(2000);
    const int xoff_seen = received_count(fd) > before;
    /* The count rises in the interrupt; the tty stops its output only when
     * the line discipline takes the byte from the receive work. A poll that
     * finds no input waits for that work, so after it the output is stopped
     * and the whole block must wait for the XON. */
    struct pollfd input = {.fd = fd, .events = POLLIN};
    const int stopped = xoff_seen && poll(&input, 1, 0) == 0;
    /* The host holds the line from here, however long the guest took. */
    if (!host_sync("xoff-stopped")) return 1;
    const long long start = now_ms();
    const int sent = CommandTX(block, (short)sizeof block);
    const long long took = now_ms() - start;
    close(fd);
    host_sync("xoff-done");
    printf("@@ result xoff xoff-seen=%d stopped=%d sent=%d bytes=%zu write-ms=%lld\n", xoff_seen, stopped,
           sent, sizeof block, took);
    return ClosePort() == 1 && sent == 1 ? 0 : 1;
}

static int parallel(void) {
    long long start = now_ms();
    const int opened = InitializePort(parallel_port);
    const long long open_ms = now_ms() - start;
    const unsigned int status = Read_Status();
    EnableWaitPrinting(1);
    start = now_ms();
    WaitPrinting();
    const long long wait_ms = now_ms() - start;
    const int closed = ClosePort();
    printf("@@ result parallel open=%d open-ms=%lld status=%u wait-ms=%lld close=%d\n", opened, open_ms,
           status, wait_ms, closed);
    return opened == 1 && closed == 1 ? 0 : 1;
}

/* How long after the host's unplug an operation in progress may take to fail. */
enum { unplug_bound_ms = 10000 };

/* One operation again and again on the open port until it fails, while the
 * host unplugs the adapter; then the calls after it. */
static int until_unplugged(const char* scenario, int (*operation)(void)) {
    if (InitializePort(serial_port) != 1) return 1;
    int answered = operation();
    if (answered != 1) return 1;
    if (!host_sync("unplug-soon")) return 1;
    const long long start = now_ms();
    long long calls = 1;
    int result;
    while ((result = operation()) == 1 && now_ms() - start < unplug_bound_ms) ++calls;
    const long long failed_after = now_ms() - start;
    char text[] = "after the unplug\n";
    const int format = FormatTX(text, 0, 0, 0, 0, 0);
    const unsigned int status = Read_Status();
    const int closed = ClosePort();
    printf(
        "@@ result %s calls-before=%lld failing-result=%d failed-after-ms=%lld format-after=%d "
        "status-after=%u "
        "close=%d\n",
        scenario, calls, result, failed_after, format, status, closed);
    return result == 1 ? 1 : 0;
}

/* Bytes the printer takes and prints nothing for: the normal-letters command. */
static int write_block(void) {
    static char block[4096];
    memset(block, 0x12, sizeof block);
    return CommandTX(block, (short)sizeof block);
}

static int ask_status(void) {
    const unsigned int status = Read_Status();
    return status == (unsigned int)-2 ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc > 2 && strcmp(argv[1], "--port") == 0) {
        serial_port = argv[2];
        argc -= 2;
        argv += 2;
    }
    const char* what = argc > 1 ? argv[1] : "";
    if (strcmp(what, "open-close") == 0) return open_close(argc, argv);
    if (strcmp(what, "queries") == 0) return queries();
    if (strcmp(what, "line-wait") == 0) return line_wait(argc, argv);
    if (strcmp(what, "wait-forever") == 0) return wait_forever(argc, argv);
    if (strcmp(what, "xoff") == 0) return xoff();
    if (strcmp(what, "parallel") == 0) return parallel();
    if (strcmp(what, "unplug-write") == 0) return until_unplugged("unplug-write", write_block);
    if (strcmp(what, "unplug-wait") == 0) return until_unplugged("unplug-wait", ask_status);
    fprintf(stderr,
            "usage: guest_scenarios [--port PORT] open-close|queries|line-wait|wait-forever|xoff|parallel|"
            "unplug-write|unplug-wait ...\n");
    return 2;
}
