// The English names of the printer operations, one row each.
#include "english_twin.h"

// Opening, closing and settings
QUENDA_TWIN(int, InitializePort, IniciaPorta, (char* pcPort), (pcPort))
QUENDA_TWIN(int, ClosePort, FechaPorta, (void), ())
QUENDA_TWIN(int, ConfigPrinterModel, ConfiguraModeloImpressora, (int Model), (Model))
QUENDA_TWIN(int, EnableWaitPrinting, HabilitaEsperaImpressao, (int Enable), (Enable))
QUENDA_TWIN(void, SetSerialBaudRate, ConfiguraTaxaSerial, (unsigned int baudrate), (baudrate))

// Reserved entry points
QUENDA_TWIN(int, PrintBitmap, ImprimeBitmap, (char* FileName, int mode), (FileName, mode))
QUENDA_TWIN(int, PrintBmpSpecial, ImprimeBmpEspecial, (char* FileName, int xScale, int yScale, int angle),
            (FileName, xScale, yScale, angle))
QUENDA_TWIN(int, SetPaperWidth, AjustaLarguraPapel, (int width), (width))
QUENDA_TWIN(int, SelectPrintQuality, SelecionaQualidadeImpressao, (int quality), (quality))

// Text and raw transmission

// Status queries and document authentication

// Paper handling

// Barcodes
