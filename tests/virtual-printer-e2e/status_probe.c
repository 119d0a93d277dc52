/* A program for the fronts' tests, using libquenda as any application would:
 *   status_probe DEVICE [SET...]
 *   status_probe DEVICE hold
 * opens DEVICE, sends "AB" and prints "status N" for one status read through
 * the port link; then, for
 * each SET ("drawer=open"), asks the virtual printer's control socket for the
 * change and prints "status N" again. Exits with 3 when the port cannot be
 * opened, 4 when the control socket refuses, 0 otherwise. With "hold" it keeps
 * the port open until it is killed. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "quenda.h"

static int ask_control(const char* assignment) {
    const char* path = getenv("QUENDA_VP_CONTROL");
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path == NULL || strlen(path) >= sizeof address.sun_path) return 0;
    strcpy(address.sun_path, path);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, (struct sockaddr*)&address, sizeof address) != 0) return 0;
    char request[256];
    int n = snprintf(request, sizeof request, "set %s\n", assignment);
    int ok = write(fd, request, (size_t)n) == n;
    char reply[3] = {0};
    ok = ok && read(fd, reply, 3) == 3 && memcmp(reply, "ok\n", 3) == 0;
    close(fd);
    return ok;
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (InitializePort(argv[1]) != 1) return 3;
    char text[] = "AB";
    if (Tarv_WritePort(text, 2) != 0) return 6;
    printf("status %d\n", Tarv_PortStatus());
    if (argc == 3 && strcmp(argv[2], "hold") == 0) {
        fflush(stdout);
        for (;;) pause();
    }
    for (int i = 2; i < argc; ++i) {
        if (!ask_control(argv[i])) return 4;
        printf("status %d\n", Tarv_PortStatus());
    }
    fflush(stdout);
    return ClosePort() == 1 ? 0 : 5;
}
