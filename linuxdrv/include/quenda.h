/**
 * @file quenda.h
 * @brief libquenda: driver library for the Tarvosa Quenda point-of-sale receipt printer
 * (thermal model, with a dot-matrix variant chosen at run time).
 *
 * The one public header, for C and C++. Every name it declares is documented on the page of
 * its operation; quenda(3) is the overview.
 */
/**
 * @defgroup quenda libquenda: the Tarvosa Quenda receipt printer from C and C++
 *
 * @includedoc guide.dox
 *
 * @section quenda_results Result codes
 * The printer operations return, unless their page says otherwise:
 * - **1**: done. The setting was stored, or every write of the command was accepted by the port.
 * - **0**: no port is open, or the port reported a failure (of the open, a write or the close).
 *   The port's own reason is not passed on.
 * - **-2**: an argument is out of range (a null text included), or the operation is refused
 *   for the configured printer model.
 *
 * The tests come in this order: first whether a port is open (with none, the result is 0
 * whatever the arguments), then the printer model where it matters, then the arguments (a
 * refused argument sends nothing and stores nothing), then the writes. A command goes out as
 * several writes; the first write the port refuses ends the operation with 0, the writes before
 * it stay sent and nothing after it is sent. Nothing is retried, completed or undone. On the
 * serial link the status request (05 00) that a query sends for each reading is one of its
 * writes: refused, it ends the query with 0 too, and the mode-off command is not sent.
 *
 * A result of 1 says what the port accepted, not what the printer did. A USB-serial adapter
 * that is pulled out while an operation waits for its bytes to leave the port does not fail
 * that operation: the kernel's write and drain report success, and only the next call
 * returns 0. After a job that matters, a program reads the status (Read_Status()): -2 there
 * means the port or the printer is gone, and the job may not have reached the printer.
 *
 * Texts are zero-terminated byte strings, sent without their zero; blocks are a pointer and a
 * count and may hold zero bytes. The library reads them during the call only: it never
 * modifies or keeps them.
 *
 * The queries answer with codes of their own: Read_Status(3) the unified status code below,
 * CheckDocInserted(3), ReadDrawerStatus(3) and CheckPaperInPresenter(3) small answers of
 * their own.
 *
 * @section quenda_status Unified status codes
 * Read_Status() and Tarv_PortStatus() give one code, whichever link the printer hangs on. On
 * the serial link it comes from the reply byte to the status request 05 00 (bits 4 to 7 are
 * ignored; the first rule that holds wins, in the order bit 1, bit 3, bit 2, bit 0); on the
 * parallel link from the five status lines as libieee1284 reports them, and nothing is sent.
 * - **-2** (read as an unsigned int, 4294967294): no port is open, or the status could not be
 *   read. Serial: the request could not be written, or no reply byte came within half a
 *   second. Parallel: the read gave E1284_INVALIDPORT, E1284_TIMEDOUT, E1284_NOTAVAIL or
 *   E1284_NOTIMPL.
 * - **0**: serial: bits 0 to 3 all clear. Parallel: all five lines clear.
 * - **5**: serial only: bit 2 set, bits 1 and 3 clear. In the printer's normal mode: paper
 *   near its end. Read in a query's mode: document inserted, drawer closed, paper in the
 *   presenter, as parallel 48.
 * - **9**: serial only: bit 3 set, bit 1 clear. The printer is offline.
 * - **24**: serial only: bit 0 alone of bits 0 to 3. In the normal mode: **all well**, the
 *   printer is online. Read in a query's mode: document inserted, drawer open, no paper in the
 *   presenter, as parallel 144.
 * - **32**: serial: bit 1 set, paper out. Parallel: NACK, PERROR and NFAULT set, SELECT clear,
 *   paper out.
 * - **40**: parallel only: NACK and PERROR set, SELECT and NFAULT clear.
 * - **48**: parallel only: NACK, PERROR, SELECT and NFAULT set. Read in a query's mode:
 *   document inserted, drawer closed, paper in the presenter, as serial 5.
 * - **79**: parallel only: NACK set with SELECT and PERROR clear; or NACK clear with any of the
 *   other four lines set (the printer is offline, or busy). BUSY matters only with NACK clear.
 * - **128**: parallel only: NACK and SELECT set, NFAULT clear (no document, in document mode).
 * - **144**: parallel only: NACK, SELECT and NFAULT set, PERROR clear. In the normal mode:
 *   **all well**. Read in a query's mode: document inserted, drawer open, no paper in the
 *   presenter, as serial 24.
 *
 * So "all well" reads 24 on the serial link and 144 on the parallel one; a program that
 * accepts either works on both links.
 *
 * @section quenda_model The dot-matrix model
 * ConfigPrinterModel(1) selects the dot-matrix variant. It refuses ConfigSlipSize() and
 * EnableLongSlip() with -2, and on the serial link WaitPrinting() watches CTS instead of DSR.
 * Every other operation sends the same bytes for both models.
 *
 * @section quenda_signals Signals and the serial port
 * While a port is open (from InitializePort(), or Tarv_OpenPort(), until a close that succeeds)
 * the library's clean-up is the handler of SIGINT and SIGTERM, in place of any handler of the
 * program's own: either signal releases the port, marks the driver closed (a ClosePort() from an
 * exit handler then finds nothing to close and returns 0) and ends the process through exit(99),
 * with both signals held back meanwhile. A successful close sets both signals to their default
 * disposition, not to the program's own handler; a close with nothing open leaves them alone. A
 * program that needs its own handling blocks SIGINT and SIGTERM (sigprocmask) before opening and
 * takes them with sigwait or a signalfd, closing the port itself; or it sets its handler again
 * after each open and each close and releases the port itself in it.
 *
 * A serial port is taken exclusively (TIOCEXCL) while it is open: another program's open fails,
 * unless that program runs as root, which the mark does not stop.
 *
 * @section quenda_threads Threads and state
 * One printer, one open port and one calling thread for the whole process: there is no handle
 * and no lock. The settings (model, waiting, bar width, serial rate) survive closing and
 * reopening the port and last until the process ends. The library prints nothing, reads no
 * file or environment variable, and throws nothing across this interface.
 *
 * @section quenda_codepage Text and the code page
 * The library sends the bytes of a text as they are and converts nothing. The printer prints bytes
 * 20 to 7E as ASCII and bytes 80 to FF through its code page, CP850 (the virtual printer takes
 * CP850 too, unless started with `--set codepage=cp437` or `latin1`). A program that holds UTF-8
 * text converts it before the call: with iconv(3) (`iconv_open("CP850//TRANSLIT", "UTF-8")`), or
 * on the command line with `iconv -f UTF-8 -t CP850//TRANSLIT`. A UTF-8 "é" sent unconverted
 * prints as two wrong letters.
 *
 * @section quenda_try Trying a program without a printer
 * quenda-virtual-printer(1) runs an unchanged program on a printer in software and draws what it
 * would print. `quenda-virtual-printer run -- ./my-pos-app` binds a pseudo-terminal over
 * "/dev/ttyS0" in a private mount namespace of the program, so the machine's own serial port is
 * never opened; `quenda-virtual-printer run --parallel -- ./my-pos-app /dev/parport0` serves
 * "/dev/parport0" through a libieee1284 stand-in. Each page comes out as a PNG file in
 * `./receipts` (`--out DIR` chooses another folder) as soon as it is cut, beside
 * `transcript.txt`, one line per command received. `--drawer=open`, `--document=present` and
 * `--paper=out` set the printer's state at the start, `quenda-virtual-printer set paper=out`
 * changes it while the program runs, and `--web 8631` shows the pages live in a browser.
 * test-quenda(1) offers every operation as a numbered menu, to try them one by one:
 *
 * @code{.sh}
 * cc receipt.c $(pkg-config --cflags --libs quenda) -o receipt
 * quenda-virtual-printer run --document=present -- ./receipt /dev/ttyS0
 * @endcode
 *
 * @section quenda_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0", text[] = "Hello from libquenda\n";
 * if (InitializePort(port) != 1) return 1;  // 9600 8N1, XON/XOFF
 * FormatTX(text, 1, 0, 0, 1, 1);            // normal letters, expanded, emphasized
 * CutPaper(1);                              // full cut
 * printf("drawer %s\n", ReadDrawerStatus() == 1 ? "open" : "closed or unknown");
 * if (ClosePort() != 1) return 1;
 * @endcode
 *
 * @section quenda_see_also SEE ALSO
 * InitializePort(3), FormatTX(3), ConfigureBarcode(3), Read_Status(3), CutPaper(3),
 * ClosePort(3), test-quenda(1), quenda-virtual-printer(1), iconv(3). A whole receipt, from a
 * styled header to a document authentication: examples/receipt.c, installed with the
 * library's development files.
 * @{
 */
#ifndef QUENDA_H
#define QUENDA_H

/// @cond INTERNAL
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
/// @endcond

/**
 * @defgroup quenda-codes Named codes: results, unified status codes and the queries' answers
 *
 * Names for the numbers the operations return (quenda(3), "Result codes" and "Unified status
 * codes"). They are enumeration constants: they add no exported name, and the numbers stay what
 * they are. Read_Status() returns an unsigned int: compare `(int)Read_Status()` with them.
 *
 * @section quenda-codes_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != QUENDA_RESULT_DONE) return 1;
 * int status = (int)Read_Status();
 * if (status == QUENDA_STATUS_PAPER_OUT) printf("paper out\n");
 * if (ReadDrawerStatus() == QUENDA_DRAWER_OPEN) printf("drawer open\n");
 * if (ClosePort() != QUENDA_RESULT_DONE) return 1;
 * @endcode
 *
 * @section quenda-codes_see_also SEE ALSO
 * Read_Status(3), ReadDrawerStatus(3), CheckPaperInPresenter(3), CheckDocInserted(3), quenda(3),
 * quenda.hpp(3), quenda-virtual-printer(1)
 * @{
 */

/** The result codes of the printer operations. */
enum quenda_result {
    QUENDA_RESULT_DONE = 1,              /**< done */
    QUENDA_RESULT_FAILED = 0,            /**< no port open, or the port reported a failure */
    QUENDA_RESULT_INVALID_ARGUMENT = -2, /**< an argument out of range, or refused for the model */
};

/** The unified status codes of Read_Status() and Tarv_PortStatus(), in the printer's normal mode. */
enum quenda_status {
    QUENDA_STATUS_UNREADABLE = -2,           /**< no port open, or the status could not be read */
    QUENDA_STATUS_NO_SIGNAL = 0,             /**< serial bits 0 to 3 clear; parallel: all lines clear */
    QUENDA_STATUS_PAPER_NEAR_END = 5,        /**< serial: paper near its end */
    QUENDA_STATUS_SERIAL_OFFLINE = 9,        /**< serial: offline */
    QUENDA_STATUS_SERIAL_READY = 24,         /**< serial: all well */
    QUENDA_STATUS_PAPER_OUT = 32,            /**< either link: paper out */
    QUENDA_STATUS_PARALLEL_PAPER_ERROR = 40, /**< parallel: NACK and PERROR set, SELECT and NFAULT clear */
    QUENDA_STATUS_PARALLEL_SELECTED_PAPER_ERROR = 48, /**< parallel: NACK, PERROR, SELECT and NFAULT set */
    QUENDA_STATUS_PARALLEL_OFFLINE = 79,              /**< parallel: offline, or busy */
    QUENDA_STATUS_PARALLEL_FAULT = 128,               /**< parallel: NACK and SELECT set, NFAULT clear */
    QUENDA_STATUS_PARALLEL_READY = 144,               /**< parallel: all well */
};

/** The answers of ReadDrawerStatus(). */
enum quenda_drawer {
    QUENDA_DRAWER_UNKNOWN = 0, /**< unknown, no port open, or a write failed */
    QUENDA_DRAWER_OPEN = 1,    /**< the drawer is open */
    QUENDA_DRAWER_CLOSED = 2,  /**< it is closed */
};

/** The answers of CheckPaperInPresenter(). */
enum quenda_presenter {
    QUENDA_PRESENTER_FAILED = 0,        /**< no port open, or a write failed */
    QUENDA_PRESENTER_EMPTY = 1,         /**< no paper in the presenter */
    QUENDA_PRESENTER_HOLDING_PAPER = 2, /**< paper is in the presenter */
    QUENDA_PRESENTER_UNKNOWN = 3,       /**< unknown */
};

/** The answers of CheckDocInserted(). */
enum quenda_document {
    QUENDA_DOCUMENT_NONE = 0,     /**< none, no port open, or a write failed */
    QUENDA_DOCUMENT_INSERTED = 1, /**< a document is inserted */
};

/** @} */

/**
 * @defgroup quenda-state The state: Tarv_PrinterState, Tarv_PrinterModel, Tarv_WaitForPrinter, Tarv_BarWidth
 *
 * Four process-wide signed 32-bit variables. A program may read them at any time; it sets
 * them only through the operations named below (writing them directly bypasses the checks
 * those operations make). The model, the waiting switch and the bar width are never reset by
 * closing or reopening the port: they return to their initial values only when the library is
 * loaded afresh.
 *
 * @section quenda-state_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) == 1 && Tarv_PrinterState != 1) return 1;
 * printf("model %d, waiting %d, bar width %d\n", Tarv_PrinterModel, Tarv_WaitForPrinter, Tarv_BarWidth);
 * @endcode
 * @section quenda-state_see_also SEE ALSO
 * InitializePort(3), ConfigPrinterModel(3), EnableWaitPrinting(3), ConfigureBarcode(3), quenda(3),
 * quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief 1 while a port is open; 0 otherwise (initially 0).
 *
 * Set to 1 by a successful InitializePort(), back to 0 by a successful ClosePort(). Every
 * operation but the reserved ones tests it first: with 0 it returns 0 (Read_Status() -2)
 * and sends nothing. It records what the driver believes, not what the port link holds.
 */
QUENDA_API extern int Tarv_PrinterState;

/**
 * @brief The printer model: 0 thermal (initially), 1 dot matrix.
 *
 * Set by ConfigPrinterModel(). The dot-matrix model refuses the slip operations
 * (ConfigSlipSize(), EnableLongSlip()) and, on the serial link, makes WaitPrinting() watch CTS
 * instead of DSR.
 */
QUENDA_API extern int Tarv_PrinterModel;

/**
 * @brief 1 when waiting for the end of printing is enabled; 0 otherwise (initially 0).
 *
 * Set by EnableWaitPrinting(). While it is 1, FormatTX(), TarvosaTX(), CommandTX() and
 * GraphicChar() send the end-of-job marker 03 after their data, and WaitPrinting() waits.
 */
QUENDA_API extern int Tarv_WaitForPrinter;

/**
 * @brief The bar width last accepted by ConfigureBarcode(): 0 thin, 1 medium (initially), 2 thick.
 *
 * The linear barcodes whose longest text depends on the bar width read it at every call
 * (see their pages). It is the library's record of what it last sent, never read back from the
 * printer. A value outside 0 to 2, which only a direct write can store, lifts those length
 * bounds.
 */
QUENDA_API extern int Tarv_BarWidth;

/** @} */

/* ---- Opening, closing and settings ---------------------------------------- */

/**
 * @defgroup InitializePort Open the printer's port: InitializePort, IniciaPorta
 *
 * Opens the port named by a device name and marks the driver open. The name chooses the link,
 * its case ignored in the prefix:
 * - names beginning with "/dev/ttyS": the serial link, at the rate set by SetSerialBaudRate()
 *   (9600 bits per second until one is set), 8 data bits, no parity, XON/XOFF flow control,
 *   half a second to wait for a status reply; every operation returns once what it wrote has
 *   left the port;
 * - names beginning with "/dev/parport": the parallel link, the port whose device file as
 *   libieee1284 lists it is exactly this name (case included), opened not exclusive and
 *   claimed, with a time-out of one second on each transfer;
 * - any other name (a null one, "/dev/ttyUSB0", "/dev/lp0", "COM1") is refused: result 0.
 *
 * From a successful open until a successful close, SIGINT and SIGTERM release the port and end
 * the process with exit status 99 (the program's own handlers of those two signals are
 * replaced meanwhile); after the close, and after a failed open, their default disposition is
 * in force again (quenda(3), "Signals and the serial port"). A serial port is taken
 * exclusively: while it is open, another program's open of it fails unless that program runs
 * as root.
 *
 * While a port is open, a name that picks no link is refused before that port is touched: the
 * result is 0, and the port stays open and usable (Tarv_PortType keeps its value). For a name
 * that picks a link, the open port is closed first: when that close fails, the result is 0 and
 * the earlier port stays open; when it succeeds and the new port then cannot be opened, the
 * result is 0 with no port open (Tarv_PrinterState 0). Nothing is sent to the printer, and the
 * settings keep their values.
 *
 * **Blocks**: on the parallel link, while the printer is busy, selected and without paper
 * error when the port is claimed, the open waits for that to change, reading the status lines
 * back to back with no time-out. The serial open does not wait for the printer.
 *
 * @section InitializePort_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";          // or "/dev/parport0"
 * if (InitializePort(port) != 1) {
 *     fprintf(stderr, "cannot open %s\n", port);
 *     return 1;
 * }
 * ClosePort();
 * @endcode
 * @section InitializePort_see_also SEE ALSO
 * ClosePort(3), SetSerialBaudRate(3), ConfigPrinterModel(3), Tarv_OpenPort(3), quenda(3),
 * quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Opens the port named @p pcPorta.
 * @param pcPorta the device name, a zero-terminated string such as "/dev/ttyS0" or
 *        "/dev/parport0"; read during the call only.
 * @retval 1 Opened: Tarv_PrinterState is 1.
 * @retval 0 The name has no link, or the port already open could not be closed first: the driver state is
 *           unchanged. Or the link could not open the port: no port is open (one open before was closed
 *           first).
 */
QUENDA_API int IniciaPorta(char* pcPorta);
/**
 * @brief The English name of IniciaPorta(): the same call, the same result.
 * @param pcPort the device name, as for IniciaPorta().
 * @return as IniciaPorta().
 */
QUENDA_API int InitializePort(char* pcPort);
/** @} */

/**
 * @defgroup ClosePort Close the printer's port: ClosePort, FechaPorta
 *
 * Gives the open port back and marks the driver closed. On the serial link what was written
 * leaves the port first, then both queues are flushed; nothing more is sent to the printer.
 * A successful close restores the
 * default disposition of SIGINT and SIGTERM. The settings keep their values for the next open.
 *
 * @section ClosePort_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * if (ClosePort() != 1) return 1;      // still open: it may be tried again
 * @endcode
 * @section ClosePort_see_also SEE ALSO
 * InitializePort(3), Tarv_ClosePort(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Closes the open port.
 * @retval 1 Closed: Tarv_PrinterState is 0.
 * @retval 0 No port was open, or the link failed to close it; after a failure the driver stays open, the port
 *           may still be held, and the close can be tried again.
 */
QUENDA_API int FechaPorta(void);
/**
 * @brief The English name of FechaPorta(): the same call, the same result.
 * @return as FechaPorta().
 */
QUENDA_API int ClosePort(void);
/** @} */

/**
 * @defgroup ConfigPrinterModel Choose the printer model: ConfigPrinterModel, ConfiguraModeloImpressora
 *
 * Stores the model in Tarv_PrinterModel; it lasts until changed, across closing and reopening.
 * Works only while a port is open. Nothing is sent: the model changes what later calls do
 * (see quenda(3), "The dot-matrix model").
 *
 * @section ConfigPrinterModel_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * ConfigPrinterModel(1);                // dot matrix; 0 is the thermal model
 * @endcode
 * @section ConfigPrinterModel_see_also SEE ALSO
 * InitializePort(3), WaitPrinting(3), ConfigSlipSize(3), EnableLongSlip(3), quenda(3),
 * quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Chooses the thermal (0) or the dot-matrix (1) model.
 * @param Modelo 0 thermal, 1 dot matrix; any other value, negative ones included, is refused.
 * @retval 1 Stored.
 * @retval 0 No port open (nothing stored, the argument not looked at).
 * @retval -2 @p Modelo is neither 0 nor 1; the stored model is unchanged.
 */
QUENDA_API int ConfiguraModeloImpressora(int Modelo);
/**
 * @brief The English name of ConfiguraModeloImpressora(): the same call, the same result.
 * @param Model as Modelo of ConfiguraModeloImpressora().
 * @return as ConfiguraModeloImpressora().
 */
QUENDA_API int ConfigPrinterModel(int Model);
/** @} */

/**
 * @defgroup EnableWaitPrinting Wait for the end of printing: EnableWaitPrinting, HabilitaEsperaImpressao
 *
 * Stores the switch in Tarv_WaitForPrinter; it lasts until changed, across closing and
 * reopening. Works only while a port is open. Nothing is sent. While it is on, FormatTX(),
 * TarvosaTX(), CommandTX() and GraphicChar() send the end-of-job marker (the byte 03) after
 * their data, once per call, and WaitPrinting() waits for the printer to finish. Barcodes,
 * paper handling, queries and AuthenticateDoc() never send the marker.
 *
 * @section EnableWaitPrinting_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char text[] = "Thank you\n";
 * EnableWaitPrinting(1);                // each print ends with the end-of-job marker
 * FormatTX(text, 1, 0, 0, 0, 0);
 * WaitPrinting();                       // until the printer has printed it
 * @endcode
 * @section EnableWaitPrinting_see_also SEE ALSO
 * WaitPrinting(3), FormatTX(3), ConfigPrinterModel(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Switches waiting for the end of printing on (1) or off (0).
 * @param Habilita 1 on, 0 off; any other value, negative ones included, is refused.
 * @retval 1 Stored.
 * @retval 0 No port open.
 * @retval -2 @p Habilita is neither 0 nor 1; the switch is unchanged.
 */
QUENDA_API int HabilitaEsperaImpressao(int Habilita);
/**
 * @brief The English name of HabilitaEsperaImpressao(): the same call, the same result.
 * @param Enable as Habilita of HabilitaEsperaImpressao().
 * @return as HabilitaEsperaImpressao().
 */
QUENDA_API int EnableWaitPrinting(int Enable);
/** @} */

/**
 * @defgroup SetSerialBaudRate Choose the serial rate: SetSerialBaudRate, ConfiguraTaxaSerial
 *
 * Chooses the rate of the next serial open. It is the one setting made while no port is open:
 * while one is open the call does nothing. Accepted rates, in bits per second: 1200, 2400,
 * 4800, 9600 (the initial rate), 19200, 38400, 57600 and 115200; any other value is ignored.
 * The rate lasts until changed, across closing and reopening, and plays no part on the
 * parallel link. Nothing reports whether the rate was taken; Tarv_SerBaudRate shows the stored
 * rate's code.
 *
 * @section SetSerialBaudRate_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * SetSerialBaudRate(19200);             // before the open: it sets the next one
 * if (InitializePort(port) != 1) return 1;
 * @endcode
 * @section SetSerialBaudRate_see_also SEE ALSO
 * InitializePort(3), Tarv_SetSerBaud(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Stores @p taxa for the next serial open, when no port is open and the rate is supported.
 * @param taxa bits per second: 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200.
 */
QUENDA_API void ConfiguraTaxaSerial(unsigned int taxa);
/**
 * @brief The English name of ConfiguraTaxaSerial(): the same call.
 * @param baudrate as taxa of ConfiguraTaxaSerial().
 */
QUENDA_API void SetSerialBaudRate(unsigned int baudrate);
/** @} */

/**
 * @defgroup PrintBitmap Reserved: PrintBitmap, ImprimeBitmap
 *
 * Kept for programs written for the whole printer family. It accepts any arguments, with or
 * without an open port, and does nothing: it opens no file, sends nothing and changes no state.
 *
 * @section PrintBitmap_examples EXAMPLES
 * @code
 * char file[] = "logo.bmp";
 * PrintBitmap(file, 0);                 // does nothing: print a logo with GraphicChar()
 * @endcode
 * @section PrintBitmap_see_also SEE ALSO
 * GraphicChar(3), PrintBmpSpecial(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Does nothing.
 * @param szFileName not looked at (may be null).
 * @param mode not looked at.
 * @return 0, always.
 */
QUENDA_API int ImprimeBitmap(char* szFileName, int mode);
/**
 * @brief The English name of ImprimeBitmap(): does nothing.
 * @param FileName not looked at (may be null).
 * @param mode not looked at.
 * @return 0, always.
 */
QUENDA_API int PrintBitmap(char* FileName, int mode);
/** @} */

/**
 * @defgroup PrintBmpSpecial Reserved: PrintBmpSpecial, ImprimeBmpEspecial
 *
 * Kept for programs written for the whole printer family. It accepts any arguments, with or
 * without an open port, and does nothing: it opens no file, sends nothing and changes no state.
 *
 * @section PrintBmpSpecial_examples EXAMPLES
 * @code
 * char file[] = "logo.bmp";
 * PrintBmpSpecial(file, 1, 1, 0);       // does nothing: print a logo with GraphicChar()
 * @endcode
 * @section PrintBmpSpecial_see_also SEE ALSO
 * GraphicChar(3), PrintBitmap(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Does nothing.
 * @param szFileName not looked at (may be null).
 * @param xScale not looked at.
 * @param yScale not looked at.
 * @param angle not looked at.
 * @return 0, always.
 */
QUENDA_API int ImprimeBmpEspecial(char* szFileName, int xScale, int yScale, int angle);
/**
 * @brief The English name of ImprimeBmpEspecial(): does nothing.
 * @param FileName not looked at (may be null).
 * @param xScale not looked at.
 * @param yScale not looked at.
 * @param angle not looked at.
 * @return 0, always.
 */
QUENDA_API int PrintBmpSpecial(char* FileName, int xScale, int yScale, int angle);
/** @} */

/**
 * @defgroup SetPaperWidth Reserved: SetPaperWidth, AjustaLarguraPapel
 *
 * Kept for programs written for the whole printer family. It accepts any argument, with or
 * without an open port, and does nothing: it sends nothing and changes no state.
 *
 * @section SetPaperWidth_examples EXAMPLES
 * @code
 * SetPaperWidth(80);                    // does nothing: the paper is 576 dots wide
 * @endcode
 * @section SetPaperWidth_see_also SEE ALSO
 * ConfigureBarcode(3), FormatTX(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Does nothing.
 * @param width not looked at.
 * @return 0, always.
 */
QUENDA_API int AjustaLarguraPapel(int width);
/**
 * @brief The English name of AjustaLarguraPapel(): does nothing.
 * @param width not looked at.
 * @return 0, always.
 */
QUENDA_API int SetPaperWidth(int width);
/** @} */

/**
 * @defgroup SelectPrintQuality Reserved: SelectPrintQuality, SelecionaQualidadeImpressao
 *
 * Kept for programs written for the whole printer family. It accepts any argument, with or
 * without an open port, and does nothing: it sends nothing and changes no state.
 *
 * @section SelectPrintQuality_examples EXAMPLES
 * @code
 * SelectPrintQuality(1);                // does nothing
 * @endcode
 * @section SelectPrintQuality_see_also SEE ALSO
 * SelectDithering(3), FormatTX(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Does nothing.
 * @param qualidade not looked at.
 * @return 0, always.
 */
QUENDA_API int SelecionaQualidadeImpressao(int qualidade);
/**
 * @brief The English name of SelecionaQualidadeImpressao(): does nothing.
 * @param quality not looked at.
 * @return 0, always.
 */
QUENDA_API int SelectPrintQuality(int quality);
/** @} */

/**
 * @defgroup SelectDithering Reserved: SelectDithering
 *
 * Kept for programs written for the whole printer family; it has no second name. It accepts
 * any argument, with or without an open port, and does nothing: it sends nothing and changes
 * no state.
 *
 * @section SelectDithering_examples EXAMPLES
 * @code
 * SelectDithering(1);                   // does nothing
 * @endcode
 * @section SelectDithering_see_also SEE ALSO
 * SelectPrintQuality(3), PrintBitmap(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Does nothing.
 * @param type not looked at.
 * @return 0, always.
 */
QUENDA_API int SelectDithering(int type);
/** @} */

/* ---- Text and raw transmission -------------------------------------------- */

/**
 * @defgroup FormatTX Print text in a letter type and styles: FormatTX, FormataTX
 *
 * Selects the letter type and the four styles, sends the text, then puts the printer back to
 * normal letters with every style off, so the next text starts from a known state. Each style
 * is on only when its argument is exactly 1; any other value (0, 2, -1, ...) switches it off
 * and is never refused. Both models receive the same bytes.
 *
 * What goes out, each piece a write of its own: expanded off (1B 57 00); the letter type
 * (1B 0F 00 condensed, or 12 normal); italic (1B 34 on, 1B 35 off); underline (1B 2D 01 or
 * 1B 2D 00); expanded (1B 57 01 or 1B 57 00); emphasized (1B 45 or 1B 46); the text; the
 * end-of-job marker 03 when waiting for the end of printing is on (EnableWaitPrinting()); then
 * the reset: 1B 57 00, 12, 1B 35, 1B 2D 00, 1B 57 00, 1B 46.
 *
 * A write that fails ends the call with 0 at once: after the styles went out and before the
 * reset, the printer stays in the chosen styles.
 *
 * **Blocks** for the writes: on the serial link the call returns once everything it wrote has
 * left the port, and the printer's XOFF holds it there with no time-out; on the parallel link
 * each transfer is bounded by one second.
 *
 * @section FormatTX_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char title[] = "MERCADO QUENDA\n", item[] = "1 x Cafe           2,50\n";
 * FormatTX(title, 1, 0, 0, 1, 1);       // normal letters, expanded, emphasized
 * FormatTX(item, 0, 0, 0, 0, 0);        // condensed
 * @endcode
 * @section FormatTX_see_also SEE ALSO
 * TarvosaTX(3), CommandTX(3), CutPaper(3), EnableWaitPrinting(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Prints @p BufTX in letter type @p TpoLtra with the given styles.
 * @param BufTX the text, zero-terminated; sent up to its first zero byte, unchanged (a line
 *        feed 0A in it ends the printed line). An empty text sends only the styles, the marker
 *        and the reset.
 * @param TpoLtra the letter type: 0 condensed, 1 normal, 2 elite (printed in normal letters,
 *        the same bytes as 1). Anything else is refused.
 * @param Italic 1 italic; any other value upright.
 * @param Sublin 1 underlined; any other value not.
 * @param Expand 1 expanded (double width); any other value not.
 * @param Enfat 1 emphasized; any other value not.
 * @retval 1 Every write accepted.
 * @retval 0 No port open (checked before the arguments), or a write failed.
 * @retval -2 @p TpoLtra outside 0 to 2, or @p BufTX null; nothing sent.
 */
QUENDA_API int FormataTX(char* BufTX, short TpoLtra, short Italic, short Sublin, short Expand, short Enfat);
/**
 * @brief The English name of FormataTX(): the same call, the same result.
 * @param BufTX the text, as for FormataTX().
 * @param LetterType 0 condensed, 1 normal, 2 elite, as TpoLtra of FormataTX().
 * @param Italic 1 italic.
 * @param Underlined 1 underlined.
 * @param Expanded 1 expanded.
 * @param Emphasized 1 emphasized.
 * @return as FormataTX().
 */
QUENDA_API int FormatTX(char* BufTX, short LetterType, short Italic, short Underlined, short Expanded,
                        short Emphasized);
/** @} */

/**
 * @defgroup TarvosaTX Print plain text: TarvosaTX
 *
 * Sends a text unchanged, in one write, with no style command before or after it: the printer
 * keeps whatever styles it had. The end-of-job marker 03 follows when waiting for the end of
 * printing is on. It has no second name. **Blocks** for its writes, as FormatTX(3) says.
 *
 * @section TarvosaTX_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char text[] = "Printed in the styles set before\n";
 * TarvosaTX(text);
 * @endcode
 * @section TarvosaTX_see_also SEE ALSO
 * FormatTX(3), CommandTX(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Sends the text @p BufTrans as it is.
 * @param BufTrans the text, zero-terminated; sent up to its first zero byte.
 * @retval 1 Every write accepted.
 * @retval 0 No port open, or a write failed.
 * @retval -2 @p BufTrans null.
 */
QUENDA_API int TarvosaTX(char* BufTrans);
/** @} */

/**
 * @defgroup CommandTX Send a raw block: CommandTX, ComandoTX
 *
 * Sends a block of bytes unchanged, in one write: any command or data the library has no
 * operation for. Zero bytes in it are sent like any other byte. The end-of-job marker 03
 * follows when waiting for the end of printing is on, once per call, so a command built from
 * several calls gets a marker after each. **Blocks** for its writes, as FormatTX(3) says.
 *
 * @section CommandTX_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char underline_on[] = {0x1B, 0x2D, 0x01};
 * CommandTX(underline_on, (short)sizeof underline_on);
 * @endcode
 * @section CommandTX_see_also SEE ALSO
 * GraphicChar(3), TarvosaTX(3), FormatTX(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Sends @p TamBufTrans bytes from @p BufTrans.
 * @param BufTrans the block; only read. It may be any non-null pointer when the count is 0.
 * @param TamBufTrans the number of bytes, 0 to 32767. A count of 0 still hands an empty write
 *        to the port (and the marker follows it when waiting is on).
 * @retval 1 Every write accepted.
 * @retval 0 No port open, or a write failed.
 * @retval -2 A negative count, or a null block; nothing sent.
 */
QUENDA_API int ComandoTX(char* BufTrans, short TamBufTrans);
/**
 * @brief The English name of ComandoTX(): the same call, the same result.
 * @param BufTrans the block, as for ComandoTX().
 * @param BufTransSize the number of bytes, 0 to 32767.
 * @return as ComandoTX().
 */
QUENDA_API int CommandTX(char* BufTrans, short BufTransSize);
/** @} */

/**
 * @defgroup GraphicChar Send graphic-character data: GraphicChar, CaracterGrafico
 *
 * A raw block under another name, with a 32-bit count: it behaves as CommandTX() in every
 * respect, the end-of-job marker included. Typically the dot columns of a user-defined graphic
 * character, after its selection command (1B 5E nL nH) was sent with CommandTX().
 * **Blocks** for its writes, as FormatTX(3) says.
 *
 * @section GraphicChar_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char select[] = {0x1B, 0x5E, 0x02, 0x00};      // two columns follow
 * char columns[] = {(char)0xFF, (char)0xFF, (char)0x81, (char)0x81};
 * CommandTX(select, (short)sizeof select);
 * GraphicChar(columns, (int)sizeof columns);
 * @endcode
 * @section GraphicChar_see_also SEE ALSO
 * CommandTX(3), PrintBitmap(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Sends @p TamCaracter bytes from @p Caracter, as CommandTX() does.
 * @param Caracter the block; only read.
 * @param TamCaracter the number of bytes, 0 to 32767; a count outside is refused, never cut
 *        down to 16 bits.
 * @retval 1 Every write accepted.
 * @retval 0 No port open, or a write failed.
 * @retval -2 A count outside 0 to 32767, or a null block; nothing sent.
 */
QUENDA_API int CaracterGrafico(char* Caracter, int TamCaracter);
/**
 * @brief The English name of CaracterGrafico(): the same call, the same result.
 * @param Character the block, as for CaracterGrafico().
 * @param CharacterSize the number of bytes, 0 to 32767.
 * @return as CaracterGrafico().
 */
QUENDA_API int GraphicChar(char* Character, int CharacterSize);
/** @} */

/* ---- Status queries and document authentication ---------------------------- */

/**
 * @defgroup Read_Status Read the printer's status: Read_Status, Le_Status
 *
 * One reading of the unified status code (the list is in quenda(3), "Unified status codes").
 * On the serial link every call sends the status request 05 00 and takes one reply byte (a
 * byte that arrived before the request is dropped, never taken as its reply); on the parallel
 * link the status lines are read and nothing is sent. In the printer's normal mode, all well
 * reads 24 on the serial link and 144 on the parallel one.
 *
 * **Blocks**: on the serial link up to half a second for the reply byte, then until the request
 * has left the port (a port that fails that wait reads -2). After a reading that got no reply,
 * the next reading (of any operation) first waits up to half a second more for that late reply
 * and drops it, so that one late reply costs one reading only; when it does not come either,
 * the printer is taken for silent, and the readings after wait for their own replies only until
 * one comes. On the parallel link not at all.
 *
 * @section Read_Status_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * unsigned int status = Read_Status();
 * if (status == 32) fprintf(stderr, "out of paper\n");
 * @endcode
 * @section Read_Status_see_also SEE ALSO
 * CheckDocInserted(3), ReadDrawerStatus(3), CheckPaperInPresenter(3), quenda(3),
 * quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Reads the unified status code once.
 * @return the unified status code: 0, 5, 9, 24 or 32 on the serial link; 0, 32, 40, 48, 79, 128
 *         or 144 on the parallel link; -2 when no port is open or the status could not be read.
 *         The type is unsigned: -2 arrives as 4294967294 (0xFFFFFFFE) and reads as -2 once
 *         converted to int.
 */
QUENDA_API unsigned int Le_Status(void);
/**
 * @brief The English name of Le_Status(): the same call, the same result.
 * @return as Le_Status().
 */
QUENDA_API unsigned int Read_Status(void);
/** @} */

/**
 * @defgroup CheckDocInserted Ask whether a document is inserted: CheckDocInserted, DocumentInserted
 *
 * Switches the printer into document mode (1B 7E 31), waits 20 microseconds, reads the status
 * once and switches document mode off again (1B 7E 30), whatever the reading was. Status 5, 24,
 * 48 or 144 means a document is inserted; every other code, -2 included, means none.
 *
 * **Blocks** for the two writes and one status reading: on the serial link up to half a second
 * more when the printer does not answer, and half a second more for a reply an earlier reading
 * still waits for (Read_Status(3)).
 *
 * @section CheckDocInserted_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * if (CheckDocInserted() != 1) printf("insert the document\n");
 * @endcode
 * @section CheckDocInserted_see_also SEE ALSO
 * AuthenticateDoc(3), Read_Status(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Asks whether a document is inserted.
 * @retval 1 A document is inserted.
 * @retval 0 None, no port open, or a write failed (a failed first write sends nothing more; the answers
 *           cannot be told apart).
 */
QUENDA_API int DocumentInserted(void);
/**
 * @brief The English name of DocumentInserted(): the same call, the same result.
 * @return as DocumentInserted().
 */
QUENDA_API int CheckDocInserted(void);
/** @} */

/**
 * @defgroup AuthenticateDoc Print a line on an inserted document: AuthenticateDoc, AutenticaDoc
 *
 * Waits for a document and prints one line of text on it. It polls with CheckDocInserted():
 * one poll for every whole 20 milliseconds of the time-out, the first at once and each next
 * one 20 milliseconds after the previous one started (at once when a poll took longer). At
 * the first poll that sees a document it sends, each a write of its own, 1B 7E 31 00, the text,
 * 0D and 1B 7E 30. A poll whose write failed counts as no document. No end-of-job marker is
 * sent, whatever the waiting switch holds.
 *
 * **Blocks** until a document is seen or the polls are used up: about @p Tempo milliseconds,
 * rounded down to a multiple of 20, when no document comes; a time-out of 1 to 19 makes no poll
 * and returns at once. On the serial link each poll's status reading can take up to half a
 * second when the printer does not answer (the one after the first unanswered reading up to a
 * second: see Read_Status(3)), which stretches the wait.
 *
 * @section AuthenticateDoc_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char line[] = "PAID 21/12/2026 12,50";
 * if (AuthenticateDoc(line, 10000) != 1)   // waits up to ten seconds
 *     fprintf(stderr, "no document\n");
 * @endcode
 * @section AuthenticateDoc_see_also SEE ALSO
 * CheckDocInserted(3), FormatTX(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Waits up to @p Tempo milliseconds for a document, then prints @p String on it.
 * @param String the text, zero-terminated; sent up to its first zero byte, followed by a
 *        carriage return. An empty text prints an empty line.
 * @param Tempo the time-out in milliseconds, 1 or more; one poll per 20 ms of it.
 * @retval 1 The text was printed.
 * @retval 0 No port open (checked before the arguments), no document within the time-out, or a write failed.
 * @retval -2 @p String null or @p Tempo 0 or negative; nothing sent.
 */
QUENDA_API int AutenticaDoc(char* String, int Tempo);
/**
 * @brief The English name of AutenticaDoc(): the same call, the same result.
 * @param String the text, as for AutenticaDoc().
 * @param Timeout the time-out in milliseconds, as Tempo of AutenticaDoc().
 * @return as AutenticaDoc().
 */
QUENDA_API int AuthenticateDoc(char* String, int Timeout);
/** @} */

/**
 * @defgroup ReadDrawerStatus Ask whether the cash drawer is open: ReadDrawerStatus, Le_Status_Gaveta
 *
 * Switches the printer into drawer mode (1B 62 01), waits 125 milliseconds, reads the status
 * once and switches drawer mode off (1B 62 00), whatever the reading was. Status 24 or 144
 * means open, 5 or 48 closed, anything else (-2 included) unknown.
 *
 * **Blocks** at least 125 milliseconds, plus the writes and one status reading (on the serial
 * link up to half a second more when the printer does not answer, and half a second more for a
 * reply an earlier reading still waits for: Read_Status(3)).
 *
 * @section ReadDrawerStatus_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * switch (ReadDrawerStatus()) {
 * case 1: printf("drawer open\n"); break;
 * case 2: printf("drawer closed\n"); break;
 * default: printf("drawer unknown\n"); break;
 * }
 * @endcode
 * @section ReadDrawerStatus_see_also SEE ALSO
 * Read_Status(3), CheckPaperInPresenter(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Reads the state of the cash drawer.
 * @retval 1 The drawer is open.
 * @retval 2 It is closed.
 * @retval 0 Unknown, no port open, or a write failed.
 */
QUENDA_API int Le_Status_Gaveta(void);
/**
 * @brief The English name of Le_Status_Gaveta(): the same call, the same result.
 * @return as Le_Status_Gaveta().
 */
QUENDA_API int ReadDrawerStatus(void);
/** @} */

/**
 * @defgroup CheckPaperInPresenter Paper in the presenter: CheckPaperInPresenter, VerificaPapelPresenter
 *
 * Switches the printer into presenter mode (1B 4C), waits 50 milliseconds, reads the status
 * and drops that reading, waits 75 milliseconds more, reads the status again and switches
 * presenter mode off (1B 4D), whatever the reading was. Only the second reading counts: status
 * 24 or 144 means no paper in the presenter, 5 or 48 paper held, anything else (-2 included)
 * unknown. On the serial link both readings send a status request; when the port refuses either,
 * the result is 0 and nothing more is sent.
 *
 * **Blocks** at least 125 milliseconds, plus the writes and two status readings (on the serial
 * link up to half a second each when the printer does not answer, and half a second more for a
 * reply an earlier reading still waits for: Read_Status(3)).
 *
 * @section CheckPaperInPresenter_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * if (CheckPaperInPresenter() == 2) printf("take the receipt\n");
 * @endcode
 * @section CheckPaperInPresenter_see_also SEE ALSO
 * EnableRetractableFcn(3), ConfigureRetractableFcn(3), ReadDrawerStatus(3), quenda(3),
 * quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Asks whether paper lies in the retractable presenter.
 * @retval 1 No paper in the presenter.
 * @retval 2 Paper is in the presenter.
 * @retval 3 Unknown.
 * @retval 0 No port open, or a write failed.
 */
QUENDA_API int VerificaPapelPresenter(void);
/**
 * @brief The English name of VerificaPapelPresenter(): the same call, the same result.
 * @return as VerificaPapelPresenter().
 */
QUENDA_API int CheckPaperInPresenter(void);
/** @} */

/**
 * @defgroup WaitPrinting Wait for the end of printing: WaitPrinting, EsperaImpressao
 *
 * Returns at once, doing nothing, unless a port is open and waiting for the end of printing is
 * on (EnableWaitPrinting()). Then it waits until the printer shows that it has finished:
 * - serial link, thermal model: until DSR is high, read at once and then every 100
 *   milliseconds;
 * - serial link, dot-matrix model: the same with CTS;
 * - parallel link (either model): until the printer is no longer busy (BUSY and SELECT set with
 *   PERROR clear), deselected or out of paper, reading the status lines back to back.
 *
 * A failing line or status read ends the wait as well. Nothing is sent.
 *
 * **Blocks** with **no time-out**: a printer that never finishes holds the caller until a
 * SIGINT or SIGTERM, which releases the port and ends the process with exit status 99.
 *
 * @section WaitPrinting_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char text[] = "Last line\n";
 * EnableWaitPrinting(1);
 * FormatTX(text, 1, 0, 0, 0, 0);
 * WaitPrinting();                       // no time-out
 * ClosePort();
 * @endcode
 * @section WaitPrinting_see_also SEE ALSO
 * EnableWaitPrinting(3), ConfigPrinterModel(3), Tarv_WaitPrinting(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Waits for the end of printing when waiting is on and a port is open.
 *
 * Returns nothing: a program that needs the printer's state afterwards asks Read_Status().
 */
QUENDA_API void EsperaImpressao(void);
/**
 * @brief The English name of EsperaImpressao(): the same call.
 *
 * Returns nothing, as EsperaImpressao().
 */
QUENDA_API void WaitPrinting(void);
/** @} */

/* ---- Paper handling -------------------------------------------------------- */

/**
 * @defgroup CutPaper Cut the paper: CutPaper, AcionaGuilhotina
 *
 * Sends one cut command: 1B 6D partial, 1B 77 full. Both models receive the same bytes.
 * **Blocks** for one write, as FormatTX(3) says.
 *
 * @section CutPaper_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char text[] = "Thank you\n";
 * FormatTX(text, 1, 0, 0, 0, 0);
 * CutPaper(0);                          // partial; 1 cuts fully
 * @endcode
 * @section CutPaper_see_also SEE ALSO
 * EnableRetractableFcn(3), ConfigSlipSize(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Cuts the paper.
 * @param iModo 0 partial cut, 1 full cut.
 * @retval 1 Sent.
 * @retval 0 No port open, or the write failed.
 * @retval -2 @p iModo neither 0 nor 1; nothing sent.
 */
QUENDA_API int AcionaGuilhotina(int iModo);
/**
 * @brief The English name of AcionaGuilhotina(): the same call, the same result.
 * @param Mode 0 partial, 1 full.
 * @return as AcionaGuilhotina().
 */
QUENDA_API int CutPaper(int Mode);
/** @} */

/**
 * @defgroup ConfigSlipSize Set the lines per slip: ConfigSlipSize, ConfiguraTamanhoExtrato
 *
 * Sends 1B 43 and then the line count as one byte, in two writes; a failure of the second
 * leaves the first sent. The setting lives in the printer: the library keeps no copy and does
 * not send it again after a reopen. Thermal model only: the dot-matrix model refuses it, before
 * the argument is looked at. **Blocks** for two writes, as FormatTX(3) says.
 *
 * @section ConfigSlipSize_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * ConfigSlipSize(40);                   // thermal model only
 * @endcode
 * @section ConfigSlipSize_see_also SEE ALSO
 * EnableLongSlip(3), ConfigPrinterModel(3), CutPaper(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Sets the number of lines per slip.
 * @param iNumeroLinhas 1 to 150 lines.
 * @retval 1 Sent.
 * @retval 0 No port open, or a write failed.
 * @retval -2 The dot-matrix model is configured, or @p iNumeroLinhas is outside 1 to 150; nothing sent.
 */
QUENDA_API int ConfiguraTamanhoExtrato(int iNumeroLinhas);
/**
 * @brief The English name of ConfiguraTamanhoExtrato(): the same call, the same result.
 * @param Lines 1 to 150.
 * @return as ConfiguraTamanhoExtrato().
 */
QUENDA_API int ConfigSlipSize(int Lines);
/** @} */

/**
 * @defgroup EnableLongSlip Switch the long slip: EnableLongSlip, HabilitaExtratoLongo
 *
 * Sends 1B 2E 01 (on) or 1B 2E 00 (off). Thermal model only: the dot-matrix model refuses it,
 * before the argument is looked at. **Blocks** for one write, as FormatTX(3) says.
 *
 * @section EnableLongSlip_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * EnableLongSlip(1);                    // thermal model only
 * @endcode
 * @section EnableLongSlip_see_also SEE ALSO
 * ConfigSlipSize(3), ConfigPrinterModel(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Switches the long slip on or off.
 * @param Habilita 1 on, 0 off.
 * @retval 1 Sent.
 * @retval 0 No port open, or the write failed.
 * @retval -2 The dot-matrix model is configured, or @p Habilita is neither 0 nor 1; nothing sent.
 */
QUENDA_API int HabilitaExtratoLongo(int Habilita);
/**
 * @brief The English name of HabilitaExtratoLongo(): the same call, the same result.
 * @param Enable 1 on, 0 off.
 * @return as HabilitaExtratoLongo().
 */
QUENDA_API int EnableLongSlip(int Enable);
/** @} */

/**
 * @defgroup EnableRetractableFcn Switch the presenter: EnableRetractableFcn, HabilitaPresenterRetratil
 *
 * Sends 1B 70 01 (on) or 1B 70 00 (off). Both models receive the same bytes. **Blocks** for one
 * write, as FormatTX(3) says.
 *
 * @section EnableRetractableFcn_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * EnableRetractableFcn(1);
 * ConfigureRetractableFcn(30);          // take back a receipt left 30 seconds
 * @endcode
 * @section EnableRetractableFcn_see_also SEE ALSO
 * ConfigureRetractableFcn(3), CheckPaperInPresenter(3), CutPaper(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Switches the retractable presenter on or off.
 * @param iFlag 1 on, 0 off.
 * @retval 1 Sent.
 * @retval 0 No port open, or the write failed.
 * @retval -2 @p iFlag neither 0 nor 1; nothing sent.
 */
QUENDA_API int HabilitaPresenterRetratil(int iFlag);
/**
 * @brief The English name of HabilitaPresenterRetratil(): the same call, the same result.
 * @param Flag 1 on, 0 off.
 * @return as HabilitaPresenterRetratil().
 */
QUENDA_API int EnableRetractableFcn(int Flag);
/** @} */

/**
 * @defgroup ConfigureRetractableFcn Presenter's time-out: ConfigureRetractableFcn, ProgramaPresenterRetratil
 *
 * Sends 1B 73 and then the time-out as one byte, in two writes; a failure of the second leaves
 * the first sent. The value is counted in the printer's own unit. Both models receive the same
 * bytes. **Blocks** for two writes, as FormatTX(3) says.
 *
 * @section ConfigureRetractableFcn_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * EnableRetractableFcn(1);
 * ConfigureRetractableFcn(30);
 * @endcode
 * @section ConfigureRetractableFcn_see_also SEE ALSO
 * EnableRetractableFcn(3), CheckPaperInPresenter(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Sets the time-out of the retractable presenter.
 * @param iTempo 0 to 60.
 * @retval 1 Sent.
 * @retval 0 No port open, or a write failed.
 * @retval -2 @p iTempo outside 0 to 60; nothing sent.
 */
QUENDA_API int ProgramaPresenterRetratil(int iTempo);
/**
 * @brief The English name of ProgramaPresenterRetratil(): the same call, the same result.
 * @param Timeout 0 to 60.
 * @return as ProgramaPresenterRetratil().
 */
QUENDA_API int ConfigureRetractableFcn(int Timeout);
/** @} */

/* ---- Barcodes -------------------------------------------------------------- */

/**
 * @defgroup ConfigureBarcode Set the layout of barcodes: ConfigureBarcode, ConfiguraCodigoBarras
 *
 * Sets how the printer draws the barcodes that follow: bar height (1D 68 n), bar width
 * (1D 77, 2 + the width), where the human-readable characters go (1D 48 n), their font
 * (1D 66 n) and the margin (1D 6B 84, low byte, high byte): 16 bytes in 11 writes. All five
 * values are checked before anything is sent. The bar width is stored in Tarv_BarWidth before
 * the first write, so it stands even when a write fails; it sets the longest text of the
 * width-dependent linear barcodes from the next call on. The other four values live in the
 * printer only. PDF417 uses none of them. **Blocks** for the writes, as FormatTX(3) says.
 *
 * @section ConfigureBarcode_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char ean[] = "590123412345";
 * ConfigureBarcode(80, 1, 2, 0, 40);    // 80 dots tall, medium bars, text below, 40 dots in
 * Print_EAN13_Barcode(ean);
 * @endcode
 * @section ConfigureBarcode_see_also SEE ALSO
 * Print_UPCA_Barcode(3), Print_CODE128_Barcode(3), Print_PDF417_Barcode(3), quenda(3),
 * quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Sets the barcode layout.
 * @param Altura bar height in dots, 1 to 255.
 * @param Largura bar width: 0 thin, 1 medium, 2 thick.
 * @param PosicaoCaracteres the human-readable characters: 0 none, 1 above the bars, 2 below,
 *        3 both.
 * @param Fonte their font: 0 normal, 1 condensed.
 * @param Margem the margin in dots, 0 to 575 (the paper is 576 dots wide).
 * @retval 1 Every write accepted.
 * @retval 0 No port open (nothing checked or stored), or a write failed (the new width already stored).
 * @retval -2 A value out of range; nothing sent, Tarv_BarWidth unchanged.
 */
QUENDA_API int ConfiguraCodigoBarras(int Altura, int Largura, int PosicaoCaracteres, int Fonte, int Margem);
/**
 * @brief The English name of ConfiguraCodigoBarras(): the same call, the same result.
 * @param Height 1 to 255.
 * @param Width 0 thin, 1 medium, 2 thick.
 * @param CharPosition 0 none, 1 above, 2 below, 3 both.
 * @param Font 0 normal, 1 condensed.
 * @param Margin 0 to 575.
 * @return as ConfiguraCodigoBarras().
 */
QUENDA_API int ConfigureBarcode(int Height, int Width, int CharPosition, int Font, int Margin);
/** @} */

/**
 * @defgroup Print_UPCA_Barcode UPC-A barcode: Print_UPCA_Barcode, ImprimeCodigoBarrasUPCA
 *
 * The text: exactly 11 digits (0 to 9), without the check digit, which the printer adds.
 * Sent as 1D 6B 00, the text, 00. The bar width does not change the length.
 *
 * Like every linear barcode: the library checks only the length and the characters (ASCII
 * classes; bytes 80 to FF are in none), computes no check digit and does no encoding; the
 * printer draws the bars in the layout of ConfigureBarcode(). Both models receive the same
 * bytes, and no end-of-job marker follows. A failed write leaves the pieces before it sent.
 * **Blocks** for three writes, as FormatTX(3) says.
 *
 * @section Print_UPCA_Barcode_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char code[] = "01234567890";          // 11 digits: the printer adds the check digit
 * ConfigureBarcode(60, 1, 2, 0, 0);
 * Print_UPCA_Barcode(code);
 * @endcode
 * @section Print_UPCA_Barcode_see_also SEE ALSO
 * ConfigureBarcode(3), Print_EAN13_Barcode(3), Print_PDF417_Barcode(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Prints @p cCodigo as a UPC-A barcode.
 * @param cCodigo 11 digits, zero-terminated.
 * @retval 1 Printed.
 * @retval 0 No port open (nothing checked), or a write failed.
 * @retval -2 The text is not 11 digits, or is null; nothing sent.
 */
QUENDA_API int ImprimeCodigoBarrasUPCA(char* cCodigo);
/**
 * @brief The English name of ImprimeCodigoBarrasUPCA(): the same call, the same result.
 * @param Code as cCodigo of ImprimeCodigoBarrasUPCA().
 * @return as ImprimeCodigoBarrasUPCA().
 */
QUENDA_API int Print_UPCA_Barcode(char* Code);
/** @} */

/**
 * @defgroup Print_UPCE_Barcode UPC-E barcode: Print_UPCE_Barcode, ImprimeCodigoBarrasUPCE
 *
 * The text: exactly 6 digits, without the check digit, which the printer adds. Sent as
 * 1D 6B 01, the text, 00. The bar width does not change the length. What the library checks
 * and sends is as for every linear barcode (Print_UPCA_Barcode(3)).
 *
 * @section Print_UPCE_Barcode_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char code[] = "123456";               // 6 digits
 * ConfigureBarcode(60, 1, 2, 0, 0);
 * Print_UPCE_Barcode(code);
 * @endcode
 * @section Print_UPCE_Barcode_see_also SEE ALSO
 * ConfigureBarcode(3), Print_UPCA_Barcode(3), Print_PDF417_Barcode(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Prints @p cCodigo as a UPC-E barcode.
 * @param cCodigo 6 digits, zero-terminated.
 * @retval 1 Printed.
 * @retval 0 No port open, or a write failed.
 * @retval -2 The text is not 6 digits, or is null; nothing sent.
 */
QUENDA_API int ImprimeCodigoBarrasUPCE(char* cCodigo);
/**
 * @brief The English name of ImprimeCodigoBarrasUPCE(): the same call, the same result.
 * @param Code as cCodigo of ImprimeCodigoBarrasUPCE().
 * @return as ImprimeCodigoBarrasUPCE().
 */
QUENDA_API int Print_UPCE_Barcode(char* Code);
/** @} */

/**
 * @defgroup Print_EAN13_Barcode EAN-13 barcode: Print_EAN13_Barcode, ImprimeCodigoBarrasEAN13
 *
 * The text: exactly 12 digits, without the check digit, which the printer adds. Sent as
 * 1D 6B 02, the text, 00. The bar width does not change the length. What the library checks
 * and sends is as for every linear barcode (Print_UPCA_Barcode(3)).
 *
 * @section Print_EAN13_Barcode_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char code[] = "590123412345";         // 12 digits: the printer adds the check digit
 * ConfigureBarcode(60, 1, 2, 0, 0);
 * Print_EAN13_Barcode(code);
 * @endcode
 * @section Print_EAN13_Barcode_see_also SEE ALSO
 * ConfigureBarcode(3), Print_UPCA_Barcode(3), Print_PDF417_Barcode(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Prints @p cCodigo as an EAN-13 barcode.
 * @param cCodigo 12 digits, zero-terminated.
 * @retval 1 Printed.
 * @retval 0 No port open, or a write failed.
 * @retval -2 The text is not 12 digits, or is null; nothing sent.
 */
QUENDA_API int ImprimeCodigoBarrasEAN13(char* cCodigo);
/**
 * @brief The English name of ImprimeCodigoBarrasEAN13(): the same call, the same result.
 * @param Code as cCodigo of ImprimeCodigoBarrasEAN13().
 * @return as ImprimeCodigoBarrasEAN13().
 */
QUENDA_API int Print_EAN13_Barcode(char* Code);
/** @} */

/**
 * @defgroup Print_EAN8_Barcode EAN-8 barcode: Print_EAN8_Barcode, ImprimeCodigoBarrasEAN8
 *
 * The text: exactly 7 digits, without the check digit, which the printer adds. Sent as
 * 1D 6B 03, the text, 00. The bar width does not change the length. What the library checks
 * and sends is as for every linear barcode (Print_UPCA_Barcode(3)).
 *
 * @section Print_EAN8_Barcode_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char code[] = "9638507";              // 7 digits
 * ConfigureBarcode(60, 1, 2, 0, 0);
 * Print_EAN8_Barcode(code);
 * @endcode
 * @section Print_EAN8_Barcode_see_also SEE ALSO
 * ConfigureBarcode(3), Print_UPCA_Barcode(3), Print_PDF417_Barcode(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Prints @p cCodigo as an EAN-8 barcode.
 * @param cCodigo 7 digits, zero-terminated.
 * @retval 1 Printed.
 * @retval 0 No port open, or a write failed.
 * @retval -2 The text is not 7 digits, or is null; nothing sent.
 */
QUENDA_API int ImprimeCodigoBarrasEAN8(char* cCodigo);
/**
 * @brief The English name of ImprimeCodigoBarrasEAN8(): the same call, the same result.
 * @param Code as cCodigo of ImprimeCodigoBarrasEAN8().
 * @return as ImprimeCodigoBarrasEAN8().
 */
QUENDA_API int Print_EAN8_Barcode(char* Code);
/** @} */

/**
 * @defgroup Print_CODE39_Barcode Code 39 barcode: Print_CODE39_Barcode, ImprimeCodigoBarrasCODE39
 *
 * The text: at most 15, 9 or 6 characters for the bar width 0 (thin), 1 (medium) or 2 (thick)
 * of Tarv_BarWidth; an empty text is accepted. Characters: letters, digits, space and
 * $ % + - . /. Its letters must be all uppercase or all lowercase; they are sent as they are
 * (lowercase ones are the printer's to interpret). Sent as 1D 6B 04, the text, 00. No check
 * character is added. What the library checks and sends is as for every linear barcode
 * (Print_UPCA_Barcode(3)).
 *
 * @section Print_CODE39_Barcode_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char code[] = "QUENDA-1";             // capitals, digits and a few signs
 * ConfigureBarcode(60, 1, 2, 0, 0);
 * Print_CODE39_Barcode(code);
 * @endcode
 * @section Print_CODE39_Barcode_see_also SEE ALSO
 * ConfigureBarcode(3), Print_UPCA_Barcode(3), Print_PDF417_Barcode(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Prints @p cCodigo as a Code 39 barcode.
 * @param cCodigo the text, zero-terminated.
 * @retval 1 Printed.
 * @retval 0 No port open, or a write failed.
 * @retval -2 Too long for the bar width, a character outside the set, both letter cases, or null; nothing
 *            sent.
 */
QUENDA_API int ImprimeCodigoBarrasCODE39(char* cCodigo);
/**
 * @brief The English name of ImprimeCodigoBarrasCODE39(): the same call, the same result.
 * @param Code as cCodigo of ImprimeCodigoBarrasCODE39().
 * @return as ImprimeCodigoBarrasCODE39().
 */
QUENDA_API int Print_CODE39_Barcode(char* Code);
/** @} */

/**
 * @defgroup Print_ITF_Barcode ITF barcode (Interleaved 2 of 5): Print_ITF_Barcode, ImprimeCodigoBarrasITF
 *
 * The text: digits only, at most 30, 20 or 14 for the bar width 0, 1 or 2; an empty text is
 * accepted, and so is an odd number of digits (the printer's to deal with). Sent as
 * 1D 6B 05, the text, 00. What the library checks and sends is as for every linear barcode
 * (Print_UPCA_Barcode(3)).
 *
 * @section Print_ITF_Barcode_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char code[] = "12345678";             // digits
 * ConfigureBarcode(60, 1, 2, 0, 0);
 * Print_ITF_Barcode(code);
 * @endcode
 * @section Print_ITF_Barcode_see_also SEE ALSO
 * ConfigureBarcode(3), Print_UPCA_Barcode(3), Print_PDF417_Barcode(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Prints @p cCodigo as an ITF barcode.
 * @param cCodigo the digits, zero-terminated.
 * @retval 1 Printed.
 * @retval 0 No port open, or a write failed.
 * @retval -2 Too long for the bar width, a character that is not a digit, or null; nothing sent.
 */
QUENDA_API int ImprimeCodigoBarrasITF(char* cCodigo);
/**
 * @brief The English name of ImprimeCodigoBarrasITF(): the same call, the same result.
 * @param Code as cCodigo of ImprimeCodigoBarrasITF().
 * @return as ImprimeCodigoBarrasITF().
 */
QUENDA_API int Print_ITF_Barcode(char* Code);
/** @} */

/**
 * @defgroup Print_CODABAR_Barcode Codabar barcode: Print_CODABAR_Barcode, ImprimeCodigoBarrasCODABAR
 *
 * The text: at most 20, 12 or 8 characters for the bar width 0, 1 or 2; an empty text is
 * accepted. Characters: digits, $ + - . / : and the letters A to D or a to d (E and beyond are
 * refused). Its letters must be all uppercase or all lowercase. Sent as 1D 6B 06, the text, 00.
 * What the library checks and sends is as for every linear barcode (Print_UPCA_Barcode(3)).
 *
 * @section Print_CODABAR_Barcode_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char code[] = "A40156B";              // with its start and stop letters
 * ConfigureBarcode(60, 1, 2, 0, 0);
 * Print_CODABAR_Barcode(code);
 * @endcode
 * @section Print_CODABAR_Barcode_see_also SEE ALSO
 * ConfigureBarcode(3), Print_UPCA_Barcode(3), Print_PDF417_Barcode(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Prints @p cCodigo as a Codabar barcode.
 * @param cCodigo the text, zero-terminated.
 * @retval 1 Printed.
 * @retval 0 No port open, or a write failed.
 * @retval -2 Too long for the bar width, a character outside the set, both letter cases, or null; nothing
 *            sent.
 */
QUENDA_API int ImprimeCodigoBarrasCODABAR(char* cCodigo);
/**
 * @brief The English name of ImprimeCodigoBarrasCODABAR(): the same call, the same result.
 * @param Code as cCodigo of ImprimeCodigoBarrasCODABAR().
 * @return as ImprimeCodigoBarrasCODABAR().
 */
QUENDA_API int Print_CODABAR_Barcode(char* Code);
/** @} */

/**
 * @defgroup Print_CODE93_Barcode Code 93 barcode: Print_CODE93_Barcode, ImprimeCodigoBarrasCODE93
 *
 * The text: at most 15, 9 or 6 bytes for the bar width 0, 1 or 2; an empty text is accepted.
 * Any byte from 01 to 7F, control bytes included, sent unchanged; 80 to FF are refused. Sent
 * counted: 1D 6B 48, one byte holding the length, the text (never more than 255 bytes, whatever
 * the bar width holds). The printer adds the check characters. What the library checks and
 * sends is as for every linear barcode (Print_UPCA_Barcode(3)).
 *
 * @section Print_CODE93_Barcode_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char code[] = "QUENDA93";             // seven-bit bytes
 * ConfigureBarcode(60, 1, 2, 0, 0);
 * Print_CODE93_Barcode(code);
 * @endcode
 * @section Print_CODE93_Barcode_see_also SEE ALSO
 * ConfigureBarcode(3), Print_UPCA_Barcode(3), Print_PDF417_Barcode(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Prints @p cCodigo as a Code 93 barcode.
 * @param cCodigo the text, zero-terminated.
 * @retval 1 Printed.
 * @retval 0 No port open, or a write failed.
 * @retval -2 Too long, a byte from 80 to FF, or null; nothing sent.
 */
QUENDA_API int ImprimeCodigoBarrasCODE93(char* cCodigo);
/**
 * @brief The English name of ImprimeCodigoBarrasCODE93(): the same call, the same result.
 * @param Code as cCodigo of ImprimeCodigoBarrasCODE93().
 * @return as ImprimeCodigoBarrasCODE93().
 */
QUENDA_API int Print_CODE93_Barcode(char* Code);
/** @} */

/**
 * @defgroup Print_CODE128_Barcode Code 128 barcode: Print_CODE128_Barcode, ImprimeCodigoBarrasCODE128
 *
 * The text: at most 42, 28 or 16 bytes for the bar width 0, 1 or 2; an empty text is accepted.
 * Any byte from 01 to 7F, control bytes included, sent unchanged; 80 to FF are refused. Sent
 * counted: 1D 6B 49, one byte holding the length, the text (never more than 255 bytes, whatever
 * the bar width holds). The printer adds the check character. What the library checks and
 * sends is as for every linear barcode (Print_UPCA_Barcode(3)).
 *
 * @section Print_CODE128_Barcode_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char code[] = "Quenda-128";           // seven-bit bytes
 * ConfigureBarcode(60, 1, 2, 0, 0);
 * Print_CODE128_Barcode(code);
 * @endcode
 * @section Print_CODE128_Barcode_see_also SEE ALSO
 * ConfigureBarcode(3), Print_UPCA_Barcode(3), Print_PDF417_Barcode(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Prints @p cCodigo as a Code 128 barcode.
 * @param cCodigo the text, zero-terminated.
 * @retval 1 Printed.
 * @retval 0 No port open, or a write failed.
 * @retval -2 Too long, a byte from 80 to FF, or null; nothing sent.
 */
QUENDA_API int ImprimeCodigoBarrasCODE128(char* cCodigo);
/**
 * @brief The English name of ImprimeCodigoBarrasCODE128(): the same call, the same result.
 * @param Code as cCodigo of ImprimeCodigoBarrasCODE128().
 * @return as ImprimeCodigoBarrasCODE128().
 */
QUENDA_API int Print_CODE128_Barcode(char* Code);
/** @} */

/**
 * @defgroup Print_ISBN_Barcode ISBN barcode: Print_ISBN_Barcode, ImprimeCodigoBarrasISBN
 *
 * The text: at most 19 characters, whatever the bar width; an empty text is accepted.
 * Characters: digits, the hyphen, the space and a capital X (a lowercase x is refused). The
 * structure of the number and its check digit are not checked: the printer makes the symbol.
 * Sent as 1D 6B 15, the text, 00. What the library checks and sends is as for every linear
 * barcode (Print_UPCA_Barcode(3)).
 *
 * @section Print_ISBN_Barcode_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char code[] = "978-0-306-40615";      // digits and hyphens
 * ConfigureBarcode(60, 1, 2, 0, 0);
 * Print_ISBN_Barcode(code);
 * @endcode
 * @section Print_ISBN_Barcode_see_also SEE ALSO
 * ConfigureBarcode(3), Print_UPCA_Barcode(3), Print_PDF417_Barcode(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Prints @p cCodigo as an ISBN barcode.
 * @param cCodigo the text, zero-terminated.
 * @retval 1 Printed.
 * @retval 0 No port open, or a write failed.
 * @retval -2 Longer than 19, a character outside the set, or null; nothing sent.
 */
QUENDA_API int ImprimeCodigoBarrasISBN(char* cCodigo);
/**
 * @brief The English name of ImprimeCodigoBarrasISBN(): the same call, the same result.
 * @param Code as cCodigo of ImprimeCodigoBarrasISBN().
 * @return as ImprimeCodigoBarrasISBN().
 */
QUENDA_API int Print_ISBN_Barcode(char* Code);
/** @} */

/**
 * @defgroup Print_MSI_Barcode MSI barcode: Print_MSI_Barcode, ImprimeCodigoBarrasMSI
 *
 * The text: digits only, at most 16, 10 or 7 for the bar width 0, 1 or 2; an empty text is
 * accepted. Sent as 1D 6B 16, the text, 00; the printer adds the check digit. What the library
 * checks and sends is as for every linear barcode (Print_UPCA_Barcode(3)).
 *
 * @section Print_MSI_Barcode_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char code[] = "123456";               // digits
 * ConfigureBarcode(60, 1, 2, 0, 0);
 * Print_MSI_Barcode(code);
 * @endcode
 * @section Print_MSI_Barcode_see_also SEE ALSO
 * ConfigureBarcode(3), Print_UPCA_Barcode(3), Print_PDF417_Barcode(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Prints @p cCodigo as an MSI barcode.
 * @param cCodigo the digits, zero-terminated.
 * @retval 1 Printed.
 * @retval 0 No port open, or a write failed.
 * @retval -2 Too long for the bar width, a character that is not a digit, or null; nothing sent.
 */
QUENDA_API int ImprimeCodigoBarrasMSI(char* cCodigo);
/**
 * @brief The English name of ImprimeCodigoBarrasMSI(): the same call, the same result.
 * @param Code as cCodigo of ImprimeCodigoBarrasMSI().
 * @return as ImprimeCodigoBarrasMSI().
 */
QUENDA_API int Print_MSI_Barcode(char* Code);
/** @} */

/**
 * @defgroup Print_PLESSEY_Barcode Plessey barcode: Print_PLESSEY_Barcode, ImprimeCodigoBarrasPLESSEY
 *
 * The text: at most 13, 7 or 4 characters for the bar width 0, 1 or 2; an empty text is
 * accepted. Characters: the hexadecimal digits 0 to 9 with A to F or a to f (G and g are
 * refused); its letters must be all uppercase or all lowercase. Sent as 1D 6B 17, the text, 00;
 * the printer adds the check characters. What the library checks and sends is as for every
 * linear barcode (Print_UPCA_Barcode(3)).
 *
 * @section Print_PLESSEY_Barcode_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char code[] = "12AB";                 // digits and A to F
 * ConfigureBarcode(60, 1, 2, 0, 0);
 * Print_PLESSEY_Barcode(code);
 * @endcode
 * @section Print_PLESSEY_Barcode_see_also SEE ALSO
 * ConfigureBarcode(3), Print_UPCA_Barcode(3), Print_PDF417_Barcode(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Prints @p cCodigo as a Plessey barcode.
 * @param cCodigo the text, zero-terminated.
 * @retval 1 Printed.
 * @retval 0 No port open, or a write failed.
 * @retval -2 Too long for the bar width, a character outside the set, both letter cases, or null; nothing
 *            sent.
 */
QUENDA_API int ImprimeCodigoBarrasPLESSEY(char* cCodigo);
/**
 * @brief The English name of ImprimeCodigoBarrasPLESSEY(): the same call, the same result.
 * @param Code as cCodigo of ImprimeCodigoBarrasPLESSEY().
 * @return as ImprimeCodigoBarrasPLESSEY().
 */
QUENDA_API int Print_PLESSEY_Barcode(char* Code);
/** @} */

/**
 * @defgroup Print_PDF417_Barcode PDF417 symbol: Print_PDF417_Barcode, ImprimeCodigoBarrasPDF417
 *
 * The printer builds the symbol from the raw text; the library checks the four numbers and
 * sends, in three writes, 1D 6B 80, a 6-byte block (the four numbers, then the text's length,
 * low byte first) and the text. Nothing follows the text: no zero byte and no end-of-job
 * marker. The bar width and the other settings of ConfigureBarcode() play no part, and both
 * models receive the same bytes. A failed write leaves the pieces before it sent. **Blocks**
 * for the writes, as FormatTX(3) says.
 *
 * @section Print_PDF417_Barcode_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (InitializePort(port) != 1) return 1;
 * char text[] = "Receipt 0042, total 12,50";
 * Print_PDF417_Barcode(2, 3, 2, 0, text);   // error correction 2, the columns chosen by the printer
 * @endcode
 * @section Print_PDF417_Barcode_see_also SEE ALSO
 * ConfigureBarcode(3), Print_CODE128_Barcode(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Prints @p cCodigo as a PDF417 symbol.
 * @param iCorrecaoErros the error-correction level, 0 to 8.
 * @param iAltura the height of a row, 1 to 8 (in the printer's units).
 * @param iLargura the width of a module, 1 to 4 (in the printer's units).
 * @param iColunas the number of data columns, 0 to 30; 0 leaves the choice to the printer.
 * @param cCodigo the text, zero-terminated: any bytes from 01 to FF, up to 65535 of them, sent
 *        unchanged.
 * @retval 1 Printed.
 * @retval 0 No port open (nothing checked), or a write failed.
 * @retval -2 A number out of range (the first checked in the order of the arguments), a text longer than
 *            65535 bytes, or null; nothing sent.
 */
QUENDA_API int ImprimeCodigoBarrasPDF417(int iCorrecaoErros, int iAltura, int iLargura, int iColunas,
                                         char* cCodigo);
/**
 * @brief The English name of ImprimeCodigoBarrasPDF417(): the same call, the same result.
 * @param ECC the error-correction level, 0 to 8.
 * @param Height 1 to 8.
 * @param Width 1 to 4.
 * @param Columns 0 to 30.
 * @param Code the text, as cCodigo of ImprimeCodigoBarrasPDF417().
 * @return as ImprimeCodigoBarrasPDF417().
 */
QUENDA_API int Print_PDF417_Barcode(int ECC, int Height, int Width, int Columns, char* Code);
/** @} */

/* ---- Port link ------------------------------------------------------------- */

/**
 * @defgroup quenda-port-link The port link: Tarv_PortType and the Tarv_ functions
 *
 * What the operations above call to reach the printer, exported for programs that drive the
 * port directly. The front functions (Tarv_OpenPort(), Tarv_WritePort(), Tarv_PortStatus(),
 * Tarv_ClosePort(), Tarv_WaitPrinting()) route each call to the serial or the parallel link
 * chosen at open; the link's own functions (names with Ser or Par) do the work.
 *
 * Calling order: Tarv_OpenPort() first; write, status, wait and close only after an open that
 * returned 0, and Tarv_ClosePort() last. The link functions index the link's globals without
 * further checks, so calls outside this order are outside the contract. The Tarv_ functions
 * do not look at Tarv_PrinterState: a program that mixes them with the operations above keeps
 * the two in step itself.
 *
 * @section quenda-port-link_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0", text[] = "Hello\n";
 * if (Tarv_OpenPort(port) != 0) return 1;
 * Tarv_WritePort(text, (int)strlen(text));
 * Tarv_ClosePort();
 * @endcode
 * @section quenda-port-link_see_also SEE ALSO
 * Tarv_OpenPort(3), Tarv_WritePort(3), Tarv_ClosePort(3), InitializePort(3), quenda(3),
 * quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief libieee1284's list of parallel ports.
 *
 * Incomplete here; <ieee1284.h> completes it.
 */
struct parport_list;
/**
 * @brief The serial layer's port handle.
 *
 * Opaque to callers: its definition is the library's own.
 */
typedef struct v24_port v24_port_t;

/**
 * @brief The link chosen at the last open: 0 parallel, 1 serial, -1 none (initially 0).
 *
 * Written only by Tarv_OpenPort(): -1 when the name has no link, and it keeps its value after
 * a close and after a failed open.
 */
QUENDA_API extern int Tarv_PortType;

/** @} */

/**
 * @defgroup Tarv_OpenPort Open a port on its link: Tarv_OpenPort, Tarv_OpenSerPort, Tarv_OpenParPort
 * @ingroup quenda-port-link
 *
 * Tarv_OpenPort() chooses the link from the name (case ignored in the prefix; the last of
 * these tests that matches wins): "/dev/parport" the parallel link, "/dev/ttyS" the serial
 * link, "/dev/ttyUSB" none. It installs the SIGINT/SIGTERM clean-up (the port released, exit
 * status 99) and opens the port on that link; when the link fails, the default disposition of
 * both signals is restored and whatever the link had obtained is given back. A port the link
 * still holds from an earlier open is closed first.
 *
 * **Blocks**: Tarv_OpenParPort() waits, with no time-out, while the printer is busy, selected
 * and without paper error (see InitializePort(3)).
 *
 * @section Tarv_OpenPort_examples EXAMPLES
 * @code
 * char port[] = "/dev/parport0";
 * if (Tarv_OpenPort(port) != 0) return 1;
 * printf("link %s\n", Tarv_PortType == 1 ? "serial" : "parallel");
 * Tarv_ClosePort();
 * @endcode
 * @section Tarv_OpenPort_see_also SEE ALSO
 * Tarv_ClosePort(3), InitializePort(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Opens the port named @p port on the link its name chooses.
 * @param port the device name, zero-terminated (null is taken as a name of no link).
 * @retval 0 Opened.
 * @retval -1 The parallel link failed (see Tarv_OpenParPort()), or a port held from before could not be
 *            closed first (it stays open).
 * @retval -2 The parallel link found no port of that name.
 * @retval -3 The link could not open the port (see Tarv_OpenSerPort() and Tarv_OpenParPort()).
 * @retval -4 The name has no link: nothing is opened. A port held from before was closed first, as for
 *            any name, and Tarv_PortType is -1.
 */
QUENDA_API int Tarv_OpenPort(char* port);
/**
 * @brief Opens the serial port @p port: the stored rate, 8 data bits, no parity, XON/XOFF,
 * half a second to wait for a reply byte.
 * @param port the device path, opened as it is.
 * @retval 0 Open.
 * @retval -3 The port could not be opened or set up (and nothing stays open).
 */
QUENDA_API int Tarv_OpenSerPort(char* port);
/**
 * @brief Opens the parallel port whose device file is exactly @p port: reads the port list,
 * opens the port (not exclusive), claims it, sets a one-second time-out and waits while the
 * printer is busy.
 * @param port the device file name, compared byte for byte, case included.
 * @retval 0 Open, whatever ended the ready wait.
 * @retval -1 Out of memory, a system error, or the port is not available.
 * @retval -2 No listed port has that name.
 * @retval -3 Parallel ports are not supported here, the port is invalid, or it could not be initialised.
 */
QUENDA_API int Tarv_OpenParPort(char* port);
/** @} */

/**
 * @defgroup Tarv_WritePort Write on the link: Tarv_WritePort, Tarv_WriteSerPort, Tarv_WriteParPort
 * @ingroup quenda-port-link
 *
 * Hands @p size bytes to the link in order and as they are; zero bytes are sent like any other.
 * Nothing is added and no terminator is expected. A transfer of fewer bytes without an error is
 * not reported.
 *
 * **Blocks**: on the serial link until the bytes are handed to the port, which an XOFF from the
 * printer can hold with no time-out; the write does not wait for them to leave it (the
 * operations above wait once, at their end). On the parallel link each transfer is complete when
 * it returns, bounded by the one-second time-out.
 *
 * @section Tarv_WritePort_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0", cut[] = {0x1B, 0x77};
 * if (Tarv_OpenPort(port) != 0) return 1;
 * if (Tarv_WritePort(cut, (int)sizeof cut) != 0) fprintf(stderr, "write failed\n");
 * Tarv_ClosePort();
 * @endcode
 * @section Tarv_WritePort_see_also SEE ALSO
 * Tarv_OpenPort(3), CommandTX(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Writes @p size bytes from @p text on the open link.
 * @param text the bytes; only read.
 * @param size how many, 0 or more.
 * @retval 0 The link reported no error.
 * @retval -1 It reported a write error (a negative @p size included).
 * @retval -2 No link was chosen; nothing sent.
 */
QUENDA_API int Tarv_WritePort(char* text, int size);
/**
 * @brief Writes on the serial port.
 * @param text the bytes; only read.
 * @param size how many, 0 or more.
 * @retval 0 No error reported.
 * @retval -1 A write error.
 */
QUENDA_API int Tarv_WriteSerPort(char* text, int size);
/**
 * @brief Writes on the parallel port in compatibility mode.
 * @param text the bytes; only read.
 * @param size how many, 0 or more.
 * @retval 0 No error reported (libieee1284's milder codes included).
 * @retval -1 An invalid port, a system error, no memory, a time-out or no support for the transfer.
 */
QUENDA_API int Tarv_WriteParPort(char* text, int size);
/** @} */

/**
 * @defgroup Tarv_PortStatus Status on the link: Tarv_PortStatus, Tarv_PortSerStatus, Tarv_PortParStatus
 * @ingroup quenda-port-link
 *
 * One reading of the unified status code (quenda(3), "Unified status codes"): on the serial
 * link the request 05 00 and one reply byte, on the parallel link the status lines alone.
 *
 * **Blocks**: on the serial link up to half a second for the reply byte, and after a reading
 * that got no reply up to half a second more for that late reply (see Read_Status(3)); on the
 * parallel link not at all.
 *
 * @section Tarv_PortStatus_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (Tarv_OpenPort(port) != 0) return 1;
 * printf("status %d\n", Tarv_PortStatus());
 * Tarv_ClosePort();
 * @endcode
 * @section Tarv_PortStatus_see_also SEE ALSO
 * Read_Status(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Reads the status on the open link.
 * @return the unified status code; -2 when it could not be read or no link was chosen.
 */
QUENDA_API int Tarv_PortStatus(void);
/**
 * @brief Sends the status request and decodes the reply byte.
 * @return 0, 5, 9, 24 or 32; -2 the request could not be written or no reply came in time.
 */
QUENDA_API int Tarv_PortSerStatus(void);
/**
 * @brief Reads and decodes the parallel status lines.
 * @return 0, 32, 40, 48, 79, 128 or 144; -2 the lines could not be read.
 */
QUENDA_API int Tarv_PortParStatus(void);
/** @} */

/**
 * @defgroup Tarv_ClosePort Close the port: Tarv_ClosePort, Tarv_CloseSerPort, Tarv_CloseParPort
 * @ingroup quenda-port-link
 *
 * Gives the port back: the serial link waits until what was written has left the port, flushes
 * both queues, then closes; the parallel link
 * releases the claim, closes the port and frees the port list. A successful close restores the
 * default disposition of SIGINT and SIGTERM; after a failure the clean-up stays in force. A link
 * that holds no port any more closes with 0.
 *
 * @section Tarv_ClosePort_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (Tarv_OpenPort(port) != 0) return 1;
 * if (Tarv_ClosePort() != 0) return 1;   // the port may still be held
 * @endcode
 * @section Tarv_ClosePort_see_also SEE ALSO
 * Tarv_OpenPort(3), ClosePort(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Closes the open link.
 * @retval 0 Closed.
 * @retval -1 A step of the close failed; the port may still be held.
 * @retval -2 No link was chosen.
 */
QUENDA_API int Tarv_ClosePort(void);
/**
 * @brief Lets what was written leave the serial port, flushes it and closes it.
 * @retval 0 Closed.
 * @retval -1 The wait, a flush or the close failed (after a failed wait or flush the port stays
 *            open).
 */
QUENDA_API int Tarv_CloseSerPort(void);
/**
 * @brief Releases and closes the parallel port and frees the port list.
 * @retval 0 Closed.
 * @retval -1 The close failed; the list stays allocated.
 */
QUENDA_API int Tarv_CloseParPort(void);
/** @} */

/**
 * @defgroup Tarv_WaitPrinting Wait on the link: Tarv_WaitPrinting, Tarv_WaitSerPrinting, Tarv_WaitParPrinting
 * @ingroup quenda-port-link
 *
 * What WaitPrinting() calls, without its test of the waiting switch: the serial link polls DSR
 * (thermal) or CTS (dot matrix) every 100 milliseconds until it is high; the parallel link reads
 * the status lines back to back until the printer is no longer busy, is deselected or out of
 * paper. A failing read ends either wait.
 *
 * **Blocks** with **no time-out**; a SIGINT or SIGTERM ends the process with exit status 99.
 *
 * @section Tarv_WaitPrinting_examples EXAMPLES
 * @code
 * char port[] = "/dev/ttyS0";
 * if (Tarv_OpenPort(port) != 0) return 1;
 * Tarv_WaitPrinting(Tarv_PrinterModel);
 * Tarv_ClosePort();
 * @endcode
 * @section Tarv_WaitPrinting_see_also SEE ALSO
 * WaitPrinting(3), Tarv_OpenPort(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Waits on the open link; returns at once when no link was chosen.
 * @param PrinterModel 0 thermal, 1 dot matrix (passed on to the serial link only).
 */
QUENDA_API void Tarv_WaitPrinting(int PrinterModel);
/**
 * @brief Waits for DSR (@p PrinterModel 0) or CTS (1) to be high.
 * @param PrinterModel 0 thermal, 1 dot matrix; any other value returns at once.
 */
QUENDA_API void Tarv_WaitSerPrinting(int PrinterModel);
/**
 * @brief Waits while the printer on the parallel port is busy.
 *
 * It takes no printer model: both models wait the same way on this link.
 */
QUENDA_API void Tarv_WaitParPrinting(void);
/** @} */

/**
 * @defgroup Tarv_SetSerBaud Serial rate and handle: Tarv_SetSerBaud, Tarv_SerBaudRate, Tarv_SerPort
 * @ingroup quenda-port-link
 *
 * The serial link's own state: the rate of the next open and the handle of the open port.
 * SetSerialBaudRate() calls Tarv_SetSerBaud() while no port is open.
 *
 * Rates and their codes: 1200 (9), 2400 (11), 4800 (12), 9600 (13), 19200 (14), 38400 (15),
 * 57600 (16), 115200 (17). These eight are all.
 *
 * @section Tarv_SetSerBaud_examples EXAMPLES
 * @code
 * if (Tarv_SetSerBaud(38400) != 0) return 1;
 * printf("rate code %d\n", Tarv_SerBaudRate);
 * @endcode
 * @section Tarv_SetSerBaud_see_also SEE ALSO
 * SetSerialBaudRate(3), Tarv_OpenPort(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief Stores the rate of the next serial open; a port already open keeps its rate.
 * @param baud bits per second: one of the eight rates above.
 * @retval 0 Stored.
 * @retval -2 Not one of them; the stored rate is unchanged.
 */
QUENDA_API int Tarv_SetSerBaud(unsigned int baud);
/**
 * @brief The handle of the open serial port, null when none is held.
 *
 * Opaque: a program may test it, never write it.
 */
QUENDA_API extern v24_port_t* Tarv_SerPort;
/**
 * @brief The rate code of the next serial open; initially 13, 9600 bits per second.
 *
 * One of the codes in the list above; only Tarv_SetSerBaud() changes it.
 */
QUENDA_API extern int Tarv_SerBaudRate;
/** @} */

/**
 * @defgroup Tarv_ParPorts The parallel ports: Tarv_ParPorts, Tarv_ParPortIndex
 * @ingroup quenda-port-link
 *
 * The parallel link's own state, filled by Tarv_OpenParPort() and freed by a successful
 * Tarv_CloseParPort(). To read the list, include libieee1284's <ieee1284.h>, which completes
 * its type.
 *
 * @section Tarv_ParPorts_examples EXAMPLES
 * @code
 * char port[] = "/dev/parport0";
 * if (Tarv_OpenPort(port) != 0) return 1;
 * printf("port %d of the list\n", Tarv_ParPortIndex);
 * Tarv_ClosePort();
 * @endcode
 * @section Tarv_ParPorts_see_also SEE ALSO
 * Tarv_OpenPort(3), InitializePort(3), quenda(3), quenda-virtual-printer(1)
 * @{
 */

/**
 * @brief The machine's parallel ports as libieee1284 listed them at the last parallel open.
 *
 * Empty when the list could not be read, and after a failed open or a successful close.
 */
QUENDA_API extern struct parport_list Tarv_ParPorts;
/**
 * @brief The position of the port in use in Tarv_ParPorts.
 *
 * -1 when the name given at the last parallel open was not found.
 */
QUENDA_API extern int Tarv_ParPortIndex;
/** @} */

/// @cond INTERNAL
#ifdef __cplusplus
}
#endif
/// @endcond

/** @} */

#endif /* QUENDA_H */
