/* A C99 program that uses libquenda through its public header alone, built
 * with every warning as an error. Run fresh, it also sees the state that the
 * library starts with when it is loaded. */
#include <quenda.h>

#include <stddef.h>
#include <stdio.h>
#include <string.h>

static int failures = 0;

#define CHECK(condition)                                                    \
    do {                                                                    \
        if (!(condition)) {                                                 \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                     \
        }                                                                   \
    } while (0)

int main(void) {
    char usb[] = "/dev/ttyUSB0";
    char data[] = "x";
    /* The port list is reachable without libieee1284's header: this compiles. */
    const struct parport_list* ports = &Tarv_ParPorts;
    (void)ports;

    /* The state of a freshly loaded library. */
    CHECK(Tarv_PrinterState == 0);
    CHECK(Tarv_PrinterModel == 0);
    CHECK(Tarv_WaitForPrinter == 0);
    CHECK(Tarv_BarWidth == 1);
    CHECK(Tarv_SerBaudRate == 13);
    CHECK(Tarv_PortType == 0);
    CHECK(Tarv_SerPort == NULL);
    CHECK(Tarv_ParPortIndex == 0);

    /* Closed: everything but the baud rate is refused. */
    CHECK(ClosePort() == 0);
    CHECK(ConfigPrinterModel(5) == 0);
    CHECK(EnableWaitPrinting(1) == 0);
    SetSerialBaudRate(115200);
    CHECK(Tarv_SerBaudRate == 17);
    ConfiguraTaxaSerial(14400);
    CHECK(Tarv_SerBaudRate == 17);
    CHECK(Tarv_SetSerBaud(1800) == -2);

    /* A name of no supported kind. */
    CHECK(InitializePort(usb) == 0);
    CHECK(Tarv_PortType == -1);
    CHECK(Tarv_PrinterState == 0);
    CHECK(Tarv_WritePort(data, 1) == -2);
    CHECK(Tarv_PortStatus() == -2);
    Tarv_WaitPrinting(0);

    /* Reserved entry points take anything. */
    PrintBitmap(NULL, 0);
    SelectDithering(3);
    CHECK(Tarv_PrinterState == 0 && Tarv_PortType == -1);

    /* The version macros, and the string made of the numbers. */
    {
        char version[40];
        snprintf(version, sizeof version, "%d.%d.%d", QUENDA_VERSION_MAJOR, QUENDA_VERSION_MINOR,
                 QUENDA_VERSION_PATCH);
        CHECK(strcmp(version, QUENDA_VERSION) == 0);
    }

    return failures == 0 ? 0 : 1;
}
