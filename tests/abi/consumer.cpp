// The public header from C++, with every warning as an error: the names link
// with C linkage and the parameter types are the ones of the C interface.
#include <quenda.h>

#include <type_traits>

static_assert(std::is_same_v<decltype(&IniciaPorta), int (*)(char*)>);
static_assert(std::is_same_v<decltype(&ConfiguraTaxaSerial), void (*)(unsigned int)>);
static_assert(std::is_same_v<decltype(&FormatTX), int (*)(char*, short, short, short, short, short)>);
static_assert(std::is_same_v<decltype(&CommandTX), int (*)(char*, short)>);
static_assert(std::is_same_v<decltype(Tarv_SerPort), v24_port_t*>);
static_assert(sizeof(Tarv_PrinterState) == 4 && std::is_signed_v<decltype(Tarv_PrinterState)>);

int main() {
    char name[] = "COM1";
    if (InitializePort(name) != 0) return 1;
    if (Tarv_PortType != -1) return 2;
    if (ClosePort() != 0) return 3;
    if (Tarv_SetSerBaud(57600) != 0 || Tarv_SerBaudRate != 16) return 4;
    return 0;
}
