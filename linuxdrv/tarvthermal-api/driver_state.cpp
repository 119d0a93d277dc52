// The driver's process-wide state and the operations that set it.
#include "quenda.h"

int Tarv_PrinterState = 0;
int Tarv_PrinterModel = 0;
int Tarv_WaitForPrinter = 0;
int Tarv_BarWidth = 1;

namespace {

// Stores a 0/1 switch while a port is open; negative values are out of range too.
int store_switch(int* setting, int value) {
    if (Tarv_PrinterState == 0) return 0;
    if (static_cast<unsigned int>(value) > 1u) return -2;
    *setting = value;
    return 1;
}

}  // namespace

int IniciaPorta(char* pcPorta) {
    // One port at a time: the earlier one is closed first, and kept if it
    // cannot be.
    if (Tarv_PrinterState == 1 && FechaPorta() != 1) return 0;
    if (Tarv_OpenPort(pcPorta) != 0) return 0;
    Tarv_PrinterState = 1;
    return 1;
}

int FechaPorta(void) {
    if (Tarv_PrinterState == 0) return 0;
    if (Tarv_ClosePort() != 0) return 0;
    Tarv_PrinterState = 0;
    return 1;
}

int ConfiguraModeloImpressora(int Modelo) { return store_switch(&Tarv_PrinterModel, Modelo); }

int HabilitaEsperaImpressao(int Habilita) { return store_switch(&Tarv_WaitForPrinter, Habilita); }

void ConfiguraTaxaSerial(unsigned int taxa) {
    if (Tarv_PrinterState == 1) return;
    Tarv_SetSerBaud(taxa);
}
