// The driver's process-wide state and the operations that set it.
#include "port_links.h"
#include "quenda.h"
#include "result_codes.h"
#include "signal_cleanup.h"

int Tarv_PrinterState = 0;
int Tarv_PrinterModel = 0;
int Tarv_WaitForPrinter = 0;
int Tarv_BarWidth = 1;

namespace {

// Stores a 0/1 switch while a port is open; negative values are out of range too.
int store_switch(int* setting, int value) {
    if (Tarv_PrinterState == 0) return quenda::kNotDone;
    if (static_cast<unsigned int>(value) > 1u) return quenda::kOutOfRange;
    *setting = value;
    return quenda::kDone;
}

// The clean-up after SIGINT or SIGTERM closes the driver as well: an exit
// handler or a static destructor of the program that closes the port finds
// nothing left to close.
void forget_open_port() { Tarv_PrinterState = 0; }

}  // namespace

int IniciaPorta(char* pcPorta) {
    if (Tarv_PrinterState == 1) {
        // A name that picks no link leaves the open port alone.
        if (quenda::port_kind_of(pcPorta) == quenda::kNoPortKind) return quenda::kNotDone;
        // One port at a time: the earlier one is closed first, and kept if
        // it cannot be.
        if (FechaPorta() != quenda::kDone) return quenda::kNotDone;
    }
    quenda::forget_on_interrupt(forget_open_port);
    if (Tarv_OpenPort(pcPorta) != quenda::kLinkOk) return quenda::kNotDone;
    Tarv_PrinterState = 1;
    return quenda::kDone;
}

int FechaPorta(void) {
    if (Tarv_PrinterState == 0) return quenda::kNotDone;
    if (Tarv_ClosePort() != quenda::kLinkOk) return quenda::kNotDone;
    Tarv_PrinterState = 0;
    return quenda::kDone;
}

int ConfiguraModeloImpressora(int Modelo) { return store_switch(&Tarv_PrinterModel, Modelo); }

int HabilitaEsperaImpressao(int Habilita) { return store_switch(&Tarv_WaitForPrinter, Habilita); }

void ConfiguraTaxaSerial(unsigned int taxa) {
    if (Tarv_PrinterState == 1) return;
    Tarv_SetSerBaud(taxa);
}
