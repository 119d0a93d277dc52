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
QUENDA_TWIN(int, FormatTX, FormataTX,
            (char* BufTX, short LetterType, short Italic, short Underlined, short Expanded, short Emphasized),
            (BufTX, LetterType, Italic, Underlined, Expanded, Emphasized))
QUENDA_TWIN(int, CommandTX, ComandoTX, (char* BufTrans, short BufTransSize), (BufTrans, BufTransSize))
QUENDA_TWIN(int, GraphicChar, CaracterGrafico, (char* Character, int CharacterSize),
            (Character, CharacterSize))

// Status queries and document authentication
QUENDA_TWIN(unsigned int, Read_Status, Le_Status, (void), ())
QUENDA_TWIN(int, CheckDocInserted, DocumentInserted, (void), ())
QUENDA_TWIN(int, AuthenticateDoc, AutenticaDoc, (char* String, int Timeout), (String, Timeout))
QUENDA_TWIN(int, ReadDrawerStatus, Le_Status_Gaveta, (void), ())
QUENDA_TWIN(int, CheckPaperInPresenter, VerificaPapelPresenter, (void), ())
QUENDA_TWIN(void, WaitPrinting, EsperaImpressao, (void), ())

// Paper handling
QUENDA_TWIN(int, CutPaper, AcionaGuilhotina, (int Mode), (Mode))
QUENDA_TWIN(int, ConfigSlipSize, ConfiguraTamanhoExtrato, (int Lines), (Lines))
QUENDA_TWIN(int, EnableLongSlip, HabilitaExtratoLongo, (int Enable), (Enable))
QUENDA_TWIN(int, EnableRetractableFcn, HabilitaPresenterRetratil, (int Flag), (Flag))
QUENDA_TWIN(int, ConfigureRetractableFcn, ProgramaPresenterRetratil, (int Timeout), (Timeout))

// Barcodes
QUENDA_TWIN(int, ConfigureBarcode, ConfiguraCodigoBarras,
            (int Height, int Width, int CharPosition, int Font, int Margin),
            (Height, Width, CharPosition, Font, Margin))
QUENDA_TWIN(int, Print_UPCA_Barcode, ImprimeCodigoBarrasUPCA, (char* Code), (Code))
QUENDA_TWIN(int, Print_UPCE_Barcode, ImprimeCodigoBarrasUPCE, (char* Code), (Code))
QUENDA_TWIN(int, Print_EAN13_Barcode, ImprimeCodigoBarrasEAN13, (char* Code), (Code))
QUENDA_TWIN(int, Print_EAN8_Barcode, ImprimeCodigoBarrasEAN8, (char* Code), (Code))
QUENDA_TWIN(int, Print_CODE39_Barcode, ImprimeCodigoBarrasCODE39, (char* Code), (Code))
QUENDA_TWIN(int, Print_ITF_Barcode, ImprimeCodigoBarrasITF, (char* Code), (Code))
QUENDA_TWIN(int, Print_CODABAR_Barcode, ImprimeCodigoBarrasCODABAR, (char* Code), (Code))
QUENDA_TWIN(int, Print_CODE93_Barcode, ImprimeCodigoBarrasCODE93, (char* Code), (Code))
QUENDA_TWIN(int, Print_CODE128_Barcode, ImprimeCodigoBarrasCODE128, (char* Code), (Code))
QUENDA_TWIN(int, Print_ISBN_Barcode, ImprimeCodigoBarrasISBN, (char* Code), (Code))
QUENDA_TWIN(int, Print_MSI_Barcode, ImprimeCodigoBarrasMSI, (char* Code), (Code))
QUENDA_TWIN(int, Print_PLESSEY_Barcode, ImprimeCodigoBarrasPLESSEY, (char* Code), (Code))
QUENDA_TWIN(int, Print_PDF417_Barcode, ImprimeCodigoBarrasPDF417,
            (int ECC, int Height, int Width, int Columns, char* Code), (ECC, Height, Width, Columns, Code))
