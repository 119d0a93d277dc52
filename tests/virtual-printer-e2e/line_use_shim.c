/* Preloaded into the sample receipt: counts its calls into libquenda, and the
 * write(2) and tcdrain(3) calls on /dev/ttyS0 that those calls make, and
 * prints the counts on standard error at exit:
 *
 *   line use: calls C writes W drains D
 *
 * Each counted library function passes its arguments on to the real one. The
 * list holds every function the receipt calls; a call to another one would go
 * uncounted, so the receipt would seem to drain more per call, not less. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "quenda.h"

static long calls, writes, drains;
static dev_t line_device;
static int line_known;
static ssize_t (*real_write)(int, const void*, size_t);
static int (*real_tcdrain)(int);

__attribute__((constructor)) static void start(void) {
    struct stat st;
    line_known = stat("/dev/ttyS0", &st) == 0 && S_ISCHR(st.st_mode);
    line_device = st.st_rdev;
    /* POSIX's way to take a function from dlsym. */
    *(void**)&real_write = dlsym(RTLD_NEXT, "write");
    *(void**)&real_tcdrain = dlsym(RTLD_NEXT, "tcdrain");
}

__attribute__((destructor)) static void report(void) {
    fprintf(stderr, "line use: calls %ld writes %ld drains %ld\n", calls, writes, drains);
}

static int on_the_line(int fd) {
    struct stat st;
    return line_known && fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == line_device;
}

ssize_t write(int fd, const void* buffer, size_t count) {
    if (on_the_line(fd)) ++writes;
    return real_write(fd, buffer, count);
}

int tcdrain(int fd) {
    if (on_the_line(fd)) ++drains;
    return real_tcdrain(fd);
}

#define COUNTED(name, parameters, arguments)                        \
    int name parameters {                                           \
        static int(*real) parameters;                               \
        if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, #name); \
        ++calls;                                                    \
        return real arguments;                                      \
    }
#define COUNTED_CODE(name) COUNTED(name, (char* code), (code))

COUNTED(InitializePort, (char* port), (port))
COUNTED(ClosePort, (void), ())
COUNTED(FormatTX, (char* text, short type, short italic, short underlined, short expanded, short emphasized),
        (text, type, italic, underlined, expanded, emphasized))
COUNTED(AuthenticateDoc, (char* text, int timeout), (text, timeout))
COUNTED(ReadDrawerStatus, (void), ())
COUNTED(CutPaper, (int mode), (mode))
COUNTED(ConfigureBarcode, (int height, int width, int position, int font, int margin),
        (height, width, position, font, margin))
COUNTED(Print_PDF417_Barcode, (int ecc, int height, int width, int columns, char* code),
        (ecc, height, width, columns, code))
COUNTED_CODE(Print_UPCA_Barcode)
COUNTED_CODE(Print_UPCE_Barcode)
COUNTED_CODE(Print_EAN13_Barcode)
COUNTED_CODE(Print_EAN8_Barcode)
COUNTED_CODE(Print_CODE39_Barcode)
COUNTED_CODE(Print_ITF_Barcode)
COUNTED_CODE(Print_CODABAR_Barcode)
COUNTED_CODE(Print_CODE93_Barcode)
COUNTED_CODE(Print_CODE128_Barcode)
COUNTED_CODE(Print_ISBN_Barcode)
COUNTED_CODE(Print_MSI_Barcode)
COUNTED_CODE(Print_PLESSEY_Barcode)
