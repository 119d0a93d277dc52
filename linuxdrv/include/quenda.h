/*
 * libquenda: driver library for the Tarvosa Quenda point-of-sale receipt printer
 * (thermal model, with a dot-matrix variant chosen at run time).
 *
 * One printer, one open port, one calling thread: every operation acts on the
 * process-wide state below. The library prints nothing, reads no file and no
 * environment variable, and throws nothing.
 *
 * While a port is open (from InitializePort, or Tarv_OpenPort, until a close
 * that succeeds) the library's clean-up is the handler of SIGINT and SIGTERM,
 * in place of any handler of the program's own: either signal releases the
 * port, marks the driver closed (a ClosePort from an exit handler then finds
 * nothing to close and returns 0) and ends the process through exit(99), with
 * both signals held back meanwhile. A successful close sets both signals to
 * their default disposition, not to the program's own handler; a close with
 * nothing open leaves them alone. A program that needs its own handling
 * blocks SIGINT and SIGTERM (sigprocmask) before opening and takes them with
 * sigwait or a signalfd, closing the port itself; or it sets its handler again
 * after each open and each close and releases the port itself in it. A serial
 * port is taken exclusively (TIOCEXCL) while it is open: another program's
 * open fails, unless that program runs as root, which the mark does not stop.
 *
 * Result codes of the printer operations, unless an operation says otherwise:
 *    1  done (every write of the command was accepted)
 *    0  no port open, or the port reported a failure
 *   -2  an argument out of range, or refused for the configured printer model
 */
#ifndef QUENDA_H
#define QUENDA_H

/* QUENDA_VERSION_MAJOR, _MINOR, _PATCH and the string QUENDA_VERSION. */
#include "quenda_version.h"

#if defined(__GNUC__)
#define QUENDA_API __attribute__((visibility("default")))
#else
#define QUENDA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque to callers: the full definitions live in libieee1284's <ieee1284.h>
 * and in the library's serial layer. */
struct parport_list;
typedef struct v24_port v24_port_t;

/* ---- Driver state (signed 32-bit, process-wide) -------------------------- */
QUENDA_API extern int Tarv_PrinterState;   /* 0 closed; 1 a port is open */
QUENDA_API extern int Tarv_PrinterModel;   /* 0 thermal; 1 dot matrix */
QUENDA_API extern int Tarv_WaitForPrinter; /* 1: wait for the end of printing */
QUENDA_API extern int Tarv_BarWidth;       /* 0 thin, 1 medium (initial), 2 thick */

/* ---- Opening, closing and settings ---------------------------------------- */
QUENDA_API int IniciaPorta(char* pcPorta);
QUENDA_API int InitializePort(char* pcPort);
QUENDA_API int FechaPorta(void);
QUENDA_API int ClosePort(void);
QUENDA_API int ConfiguraModeloImpressora(int Modelo);
QUENDA_API int ConfigPrinterModel(int Model);
QUENDA_API int HabilitaEsperaImpressao(int Habilita);
QUENDA_API int EnableWaitPrinting(int Enable);
QUENDA_API void ConfiguraTaxaSerial(unsigned int taxa);
QUENDA_API void SetSerialBaudRate(unsigned int baudrate);

/* Reserved entry points: accept any arguments and do nothing (result 0). */
QUENDA_API int ImprimeBitmap(char* szFileName, int mode);
QUENDA_API int PrintBitmap(char* FileName, int mode);
QUENDA_API int ImprimeBmpEspecial(char* szFileName, int xScale, int yScale, int angle);
QUENDA_API int PrintBmpSpecial(char* FileName, int xScale, int yScale, int angle);
QUENDA_API int AjustaLarguraPapel(int width);
QUENDA_API int SetPaperWidth(int width);
QUENDA_API int SelecionaQualidadeImpressao(int qualidade);
QUENDA_API int SelectPrintQuality(int quality);
QUENDA_API int SelectDithering(int type);

/* ---- Text and raw transmission -------------------------------------------- */
QUENDA_API int FormataTX(char* BufTX, short TpoLtra, short Italic, short Sublin, short Expand, short Enfat);
QUENDA_API int FormatTX(char* BufTX, short LetterType, short Italic, short Underlined, short Expanded,
                        short Emphasized);
QUENDA_API int TarvosaTX(char* BufTrans);
QUENDA_API int ComandoTX(char* BufTrans, short TamBufTrans);
QUENDA_API int CommandTX(char* BufTrans, short BufTransSize);
QUENDA_API int CaracterGrafico(char* Caracter, int TamCaracter);
QUENDA_API int GraphicChar(char* Character, int CharacterSize);

/* ---- Status queries and document authentication ----------------------------
 * Answers of their own:
 *   Le_Status             the unified status code (-2, 0, 5, 9, 24, 32, 40, 48,
 *                         79, 128, 144); -2 (0xFFFFFFFE) when no port is open or
 *                         the status could not be read
 *   DocumentInserted      1 a document is inserted; 0 none, no port, or a write
 *                         failed
 *   AutenticaDoc          1 printed; 0 no port, no document within Tempo
 *                         milliseconds (one poll per 20 ms), or a write failed;
 *                         -2 null text or Tempo <= 0
 *   Le_Status_Gaveta      1 drawer open; 2 closed; 0 unknown, no port, or a write
 *                         failed
 *   VerificaPapelPresenter 1 no paper in the presenter; 2 paper; 3 unknown;
 *                         0 no port or a write failed
 *   EsperaImpressao       waits for the end of printing while a port is open and
 *                         waiting is enabled; returns at once otherwise */
QUENDA_API unsigned int Le_Status(void);
QUENDA_API unsigned int Read_Status(void);
QUENDA_API int DocumentInserted(void);
QUENDA_API int CheckDocInserted(void);
QUENDA_API int AutenticaDoc(char* String, int Tempo);
QUENDA_API int AuthenticateDoc(char* String, int Timeout);
QUENDA_API int Le_Status_Gaveta(void);
QUENDA_API int ReadDrawerStatus(void);
QUENDA_API int VerificaPapelPresenter(void);
QUENDA_API int CheckPaperInPresenter(void);
QUENDA_API void EsperaImpressao(void);
QUENDA_API void WaitPrinting(void);

/* ---- Paper handling -------------------------------------------------------- */
QUENDA_API int AcionaGuilhotina(int iModo);
QUENDA_API int CutPaper(int Mode);
QUENDA_API int ConfiguraTamanhoExtrato(int iNumeroLinhas);
QUENDA_API int ConfigSlipSize(int Lines);
QUENDA_API int HabilitaExtratoLongo(int Habilita);
QUENDA_API int EnableLongSlip(int Enable);
QUENDA_API int HabilitaPresenterRetratil(int iFlag);
QUENDA_API int EnableRetractableFcn(int Flag);
QUENDA_API int ProgramaPresenterRetratil(int iTempo);
QUENDA_API int ConfigureRetractableFcn(int Timeout);

/* ---- Barcodes -------------------------------------------------------------- */
QUENDA_API int ConfiguraCodigoBarras(int Altura, int Largura, int PosicaoCaracteres, int Fonte, int Margem);
QUENDA_API int ConfigureBarcode(int Height, int Width, int CharPosition, int Font, int Margin);
QUENDA_API int ImprimeCodigoBarrasUPCA(char* cCodigo);
QUENDA_API int Print_UPCA_Barcode(char* Code);
QUENDA_API int ImprimeCodigoBarrasUPCE(char* cCodigo);
QUENDA_API int Print_UPCE_Barcode(char* Code);
QUENDA_API int ImprimeCodigoBarrasEAN13(char* cCodigo);
QUENDA_API int Print_EAN13_Barcode(char* Code);
QUENDA_API int ImprimeCodigoBarrasEAN8(char* cCodigo);
QUENDA_API int Print_EAN8_Barcode(char* Code);
QUENDA_API int ImprimeCodigoBarrasCODE39(char* cCodigo);
QUENDA_API int Print_CODE39_Barcode(char* Code);
QUENDA_API int ImprimeCodigoBarrasITF(char* cCodigo);
QUENDA_API int Print_ITF_Barcode(char* Code);
QUENDA_API int ImprimeCodigoBarrasCODABAR(char* cCodigo);
QUENDA_API int Print_CODABAR_Barcode(char* Code);
QUENDA_API int ImprimeCodigoBarrasCODE93(char* cCodigo);
QUENDA_API int Print_CODE93_Barcode(char* Code);
QUENDA_API int ImprimeCodigoBarrasCODE128(char* cCodigo);
QUENDA_API int Print_CODE128_Barcode(char* Code);
QUENDA_API int ImprimeCodigoBarrasISBN(char* cCodigo);
QUENDA_API int Print_ISBN_Barcode(char* Code);
QUENDA_API int ImprimeCodigoBarrasMSI(char* cCodigo);
QUENDA_API int Print_MSI_Barcode(char* Code);
QUENDA_API int ImprimeCodigoBarrasPLESSEY(char* cCodigo);
QUENDA_API int Print_PLESSEY_Barcode(char* Code);
QUENDA_API int ImprimeCodigoBarrasPDF417(int iCorrecaoErros, int iAltura, int iLargura, int iColunas,
                                         char* cCodigo);
QUENDA_API int Print_PDF417_Barcode(int ECC, int Height, int Width, int Columns, char* Code);

/* ---- Port link -------------------------------------------------------------
 * Called by the operations above; exported for programs that drive the port
 * directly. Tarv_OpenPort comes first; write, status, wait and close only
 * after an open that returned 0. */
QUENDA_API extern int Tarv_PortType; /* 0 parallel, 1 serial, -1 none */
QUENDA_API int Tarv_OpenPort(char* port);
QUENDA_API int Tarv_WritePort(char* text, int size);
QUENDA_API int Tarv_PortStatus(void);
QUENDA_API int Tarv_ClosePort(void);
QUENDA_API void Tarv_WaitPrinting(int PrinterModel);

/* Serial link (names beginning with "/dev/ttyS"). */
QUENDA_API extern v24_port_t* Tarv_SerPort;
QUENDA_API extern int Tarv_SerBaudRate; /* baud-rate code of the next open; 13 = 9600 */
QUENDA_API int Tarv_SetSerBaud(unsigned int baud);
QUENDA_API int Tarv_OpenSerPort(char* port);
QUENDA_API int Tarv_WriteSerPort(char* text, int size);
QUENDA_API int Tarv_PortSerStatus(void);
QUENDA_API int Tarv_CloseSerPort(void);
QUENDA_API void Tarv_WaitSerPrinting(int PrinterModel);

/* Parallel link (names beginning with "/dev/parport"). */
QUENDA_API extern struct parport_list Tarv_ParPorts;
QUENDA_API extern int Tarv_ParPortIndex;
QUENDA_API int Tarv_OpenParPort(char* port);
QUENDA_API int Tarv_WriteParPort(char* text, int size);
QUENDA_API int Tarv_PortParStatus(void);
QUENDA_API int Tarv_CloseParPort(void);
QUENDA_API void Tarv_WaitParPrinting(void);

#ifdef __cplusplus
}
#endif

#endif /* QUENDA_H */
