"""quenda.Printer: the library's one printer, the Python way."""

import os
import signal
import threading
import warnings
import weakref

from . import _arguments as arg
from . import code_page
from ._library import Library, load
from .enums import (
    BarcodeFont,
    BarWidth,
    CutMode,
    DrawerStatus,
    LetterType,
    PresenterStatus,
    Status,
    Symbology,
    TextPosition,
)
from .errors import (
    ArgumentOutOfRangeError,
    PortFailureError,
    PortNotOpenError,
    PrinterInUseError,
    ResultError,
)

# The signals the library takes over while a port is open.
_LIBRARY_SIGNALS = (signal.SIGINT, signal.SIGTERM)


class Printer:
    """The printer on one port, opened at construction::

        with quenda.Printer("/dev/ttyS0") as printer:
            printer.format_tx("Hello\\n", expanded=True, emphasized=True)
            printer.cut_paper(quenda.CutMode.FULL)

    ``device`` picks the link: a name beginning with ``/dev/ttyS`` the serial
    port (9600 8N1 and XON/XOFF unless ``baud_rate`` says otherwise: 1200,
    2400, 4800, 9600, 19200, 38400, 57600 or 115200), one beginning with
    ``/dev/parport`` the parallel port. ``codepage`` is the Python codec that
    turns a str text into the printer's bytes (CP850, the printer's own, by
    default); a character it lacks raises UnicodeEncodeError, unless
    ``transliterate`` writes it plainly where it can (€ as EUR, as
    :func:`quenda.encode` does), and bytes are sent as they are. ``library`` is a quenda.Library or the path of
    libquenda.so.1; by default :func:`quenda.load` finds it.

    One printer per process, used from one thread: the library keeps one
    process-wide port and takes no lock. A second Printer while this one is
    open raises PrinterInUseError (this one stays open), and so does a
    Printer while a port is open through the C functions. Call the methods
    from one thread at a time, and the queries block that thread (the drawer
    and presenter queries for at least 125 ms).

    While the port is open, SIGINT and SIGTERM belong to the library: either
    releases the port and ends the process with exit status 99 at once, with
    no KeyboardInterrupt and no ``finally`` run. Closing puts back the Python
    handlers that were in force at the open (when closed from the main
    thread).

    The printer model, waiting for the end of printing, the bar width and the
    serial rate are the library's settings: they outlast a close and hold for
    the next Printer of the process.

    Every method raises PortNotOpenError once the Printer is closed,
    ArgumentOutOfRangeError for a value the library refuses (nothing is then
    sent) and PortFailureError when the port reports a failure.
    """

    _open = None  # a weak reference to the Printer whose port is open

    def __init__(
        self, device="/dev/ttyS0", *, codepage="cp850", transliterate=False, baud_rate=None, library=None
    ):
        if not isinstance(library, Library):
            library = load(library) if library is not None else load()
        self.library = library
        self.device = device
        self.codepage = arg.check_codepage(codepage)
        if transliterate and self.codepage != code_page.CODEC:
            raise ValueError("transliterate goes with the printer's own code page, cp850")
        self.transliterate = transliterate
        self._closed = True
        self._saved_handlers = None
        with _opening:
            holder = Printer._open() if Printer._open is not None else None
            if holder is not None and not holder.closed:
                raise PrinterInUseError(
                    f"{holder!r} is open: the library drives one printer per process; close it first"
                )
            if library.Tarv_PrinterState != 0:
                raise PrinterInUseError(
                    "a port is already open through the C functions; ClosePort() it first"
                )
            if baud_rate is not None:
                rate = arg.number(baud_rate, "int", "Tarv_SetSerBaud", (baud_rate,))
                if rate < 0 or library.Tarv_SetSerBaud(rate) != 0:
                    raise ArgumentOutOfRangeError(
                        "Tarv_SetSerBaud", -2, (baud_rate,), detail="not a serial rate of the printer"
                    )
            self._saved_handlers = _python_handlers()
            result = library.InitializePort(os.fsencode(device))
            if result != 1:
                _restore(self._saved_handlers)
                raise PortFailureError(
                    "InitializePort",
                    result,
                    (device,),
                    detail=_open_failure_reason(device),
                )
            self._closed = False
            Printer._open = weakref.ref(self)

    # ---- Opening and closing ----------------------------------------------

    @property
    def closed(self):
        """True once the port has been closed."""
        return self._closed

    def close(self):
        """Closes the port (ClosePort). Closing a closed Printer does nothing.

        Raises PortFailureError when the port cannot be given back; the
        Printer then stays open, and close can be tried again.
        """
        if self._closed:
            return
        result = self.library.ClosePort()
        if result != 1 and self.library.Tarv_PrinterState != 0:
            raise PortFailureError("ClosePort", result, (), detail="the port is still held")
        self._closed = True
        _restore(self._saved_handlers)

    def __enter__(self):
        return self

    def __exit__(self, exc_type, exc, traceback):
        self.close()
        return False

    def __del__(self):
        if not getattr(self, "_closed", True):
            warnings.warn(f"{self!r} was never closed", ResourceWarning, source=self)
            try:
                self.close()
            except ResultError:
                pass

    def __repr__(self):
        state = "closed" if self._closed else "open"
        return f"<quenda.Printer {self.device!r} {state}>"

    # ---- Settings ---------------------------------------------------------

    def config_printer_model(self, model):
        """Chooses the printer model (ConfigPrinterModel): a PrinterModel."""
        self._call("ConfigPrinterModel", (model,), self._int(model, "ConfigPrinterModel"))

    def enable_wait_printing(self, enable=True):
        """Switches waiting for the end of printing on or off (EnableWaitPrinting).

        While it is on, every text and raw send ends with the end-of-job byte
        03, and :meth:`wait_printing` waits for the printer to finish.
        """
        self._call("EnableWaitPrinting", (enable,), arg.switch(enable))

    # ---- Text and raw transmission -----------------------------------------

    def format_tx(
        self,
        text,
        *,
        letter_type=LetterType.NORMAL,
        italic=False,
        underlined=False,
        expanded=False,
        emphasized=False,
    ):
        """Prints ``text`` in the letters and styles given, then resets the styles (FormatTX)."""
        arguments = (text, letter_type, italic, underlined, expanded, emphasized)
        data = self._text(text, "FormatTX", arguments)
        letters = arg.number(letter_type, "short", "FormatTX", arguments)
        styles = [arg.switch(s) for s in (italic, underlined, expanded, emphasized)]
        self._call("FormatTX", arguments, data, letters, *styles)

    def tarvosa_tx(self, text):
        """Sends ``text`` as it is, in the printer's current styles (TarvosaTX)."""
        self._call("TarvosaTX", (text,), self._text(text, "TarvosaTX", (text,)))

    def command_tx(self, block):
        """Sends a raw block of bytes, zero bytes included, at most 32767 (CommandTX)."""
        data = arg.block(block, "CommandTX")
        count = arg.number(len(data), "short", "CommandTX", (block,))
        self._call("CommandTX", (block,), data, count)

    def graphic_char(self, block):
        """Sends graphic-character data, a raw block like command_tx (GraphicChar)."""
        data = arg.block(block, "GraphicChar")
        self._call("GraphicChar", (block,), data, self._int(len(data), "GraphicChar", block))

    # ---- Status queries and document authentication ------------------------

    def read_status(self):
        """The printer's status (Read_Status), a Status.

        Status.UNREADABLE when the status could not be read.
        """
        raw = self._query("Read_Status", ())
        signed = raw - 2**32 if raw >= 2**31 else raw
        try:
            return Status(signed)
        except ValueError:
            raise ResultError("Read_Status", signed) from None

    def check_doc_inserted(self):
        """True when a document is inserted (CheckDocInserted).

        False when none is, and also when a write failed: the library answers
        both with 0.
        """
        return self._query("CheckDocInserted", ()) == 1

    def authenticate_doc(self, text, timeout_ms):
        """Prints ``text`` on an inserted document (AuthenticateDoc).

        Polls for the document once per 20 ms of ``timeout_ms`` (fewer than
        20 make no poll). True when printed; False when no document came (or
        a write failed: the library answers both with 0).
        """
        arguments = (text, timeout_ms)
        data = self._text(text, "AuthenticateDoc", arguments)
        result = self._query(
            "AuthenticateDoc", arguments, data, self._int(timeout_ms, "AuthenticateDoc", *arguments)
        )
        if result == -2:
            raise ArgumentOutOfRangeError("AuthenticateDoc", result, arguments)
        return result == 1

    def read_drawer_status(self):
        """The cash drawer's state (ReadDrawerStatus), a DrawerStatus.

        DrawerStatus.UNKNOWN also when a write failed: the library answers
        both with 0.
        """
        return self._answer("ReadDrawerStatus", DrawerStatus)

    def check_paper_in_presenter(self):
        """Whether paper lies in the retractable presenter (CheckPaperInPresenter),
        a PresenterStatus."""
        return self._answer("CheckPaperInPresenter", PresenterStatus)

    def wait_printing(self):
        """Waits for the end of printing (WaitPrinting) when waiting is enabled;
        returns at once otherwise. It has no time-out."""
        self._query("WaitPrinting", ())

    # ---- Paper handling -----------------------------------------------------

    def cut_paper(self, mode=CutMode.FULL):
        """Cuts the paper (CutPaper): CutMode.FULL or CutMode.PARTIAL."""
        self._call("CutPaper", (mode,), self._int(mode, "CutPaper"))

    def config_slip_size(self, lines):
        """Sets the lines per slip, 1 to 150 (ConfigSlipSize); thermal model only."""
        self._call("ConfigSlipSize", (lines,), self._int(lines, "ConfigSlipSize"))

    def enable_long_slip(self, enable=True):
        """Switches the long slip on or off (EnableLongSlip); thermal model only."""
        self._call("EnableLongSlip", (enable,), arg.switch(enable))

    def enable_retractable_fcn(self, flag=True):
        """Switches the retractable presenter on or off (EnableRetractableFcn)."""
        self._call("EnableRetractableFcn", (flag,), arg.switch(flag))

    def configure_retractable_fcn(self, timeout):
        """Sets the retractable presenter's time-out, 0 to 60 (ConfigureRetractableFcn)."""
        self._call("ConfigureRetractableFcn", (timeout,), self._int(timeout, "ConfigureRetractableFcn"))

    # ---- Barcodes -----------------------------------------------------------

    def configure_barcode(
        self,
        *,
        height,
        width=BarWidth.MEDIUM,
        char_position=TextPosition.BELOW,
        font=BarcodeFont.NORMAL,
        margin=0,
    ):
        """Sets the layout of the barcodes that follow (ConfigureBarcode).

        ``height`` 1 to 255 dots, ``width`` a BarWidth, ``char_position`` a
        TextPosition for the human-readable text, ``font`` a BarcodeFont,
        ``margin`` 0 to 575 dots.
        """
        arguments = (height, width, char_position, font, margin)
        numbers = [arg.number(n, "int", "ConfigureBarcode", arguments) for n in arguments]
        self._call("ConfigureBarcode", arguments, *numbers)

    def print_barcode(self, symbology, code):
        """Prints a linear barcode of ``symbology`` (a Symbology) from ``code``.

        The library checks the length and characters the symbology allows
        (most lengths bounded by the bar width); the printer adds any check
        digit.
        """
        symbology = Symbology(symbology)
        data = self._text(code, symbology.function, (code,))
        self._call(symbology.function, (code,), data)

    def print_pdf417_barcode(self, code, *, ecc, height, width, columns=0):
        """Prints a PDF417 symbol of ``code`` (Print_PDF417_Barcode).

        ``ecc`` 0 to 8, ``height`` 1 to 8, ``width`` 1 to 4, ``columns`` 0
        (the printer chooses) to 30.
        """
        arguments = (ecc, height, width, columns, code)
        numbers = [arg.number(n, "int", "Print_PDF417_Barcode", arguments) for n in arguments[:4]]
        data = self._text(code, "Print_PDF417_Barcode", arguments)
        self._call("Print_PDF417_Barcode", arguments, *numbers, data)

    # ---- Calling the library --------------------------------------------------

    def _text(self, value, call, arguments):
        if self.transliterate and isinstance(value, str):
            value = code_page.encode(value, transliterate=True).data
        return arg.text(value, self.codepage, call, arguments)

    @staticmethod
    def _int(value, call, *arguments):
        return arg.number(value, "int", call, arguments or (value,))

    def _query(self, call, arguments, *c_arguments):
        if self._closed:
            raise PortNotOpenError(call, 0, arguments, detail="this Printer is closed")
        return getattr(self.library, call)(*c_arguments)

    def _call(self, call, arguments, *c_arguments):
        """Calls an operation with the result code convention: 1 done, 0 no
        port or a port failure, -2 an argument out of range."""
        result = self._query(call, arguments, *c_arguments)
        if result == 1:
            return
        if result == -2:
            raise ArgumentOutOfRangeError(call, result, arguments)
        if result == 0:
            if self.library.Tarv_PrinterState == 0:
                raise PortNotOpenError(call, result, arguments)
            raise PortFailureError(call, result, arguments)
        raise ResultError(call, result, arguments)

    def _answer(self, call, answers):
        result = self._query(call, ())
        try:
            return answers(result)
        except ValueError:
            raise PortFailureError(call, result) from None


def _barcode_method(symbology):
    def method(self, code):
        self.print_barcode(symbology, code)

    method.__name__ = method.__qualname__ = symbology.function.lower()
    method.__doc__ = f"Prints a {symbology.label} barcode of ``code`` ({symbology.function})."
    return method


for _symbology in Symbology:
    setattr(Printer, _symbology.function.lower(), _barcode_method(_symbology))

_opening = threading.Lock()


def _open_failure_reason(device):
    """Why an open of ``device`` failed, as the C++ interface tells it: the
    library says only that it did."""
    name = os.fsdecode(device)
    lowered = name.encode("ascii", "replace").lower()
    serial = lowered.startswith(b"/dev/ttys")
    if not serial and not lowered.startswith(b"/dev/parport"):
        return "the name must begin with /dev/ttyS (a serial port) or /dev/parport (a parallel port)"
    try:
        os.stat(name)
    except OSError as error:
        return f"{name}: {error.strerror}"
    if not os.access(name, os.R_OK | os.W_OK):
        return f"{name}: Permission denied" + (" (is the user in the dialout group?)" if serial else "")
    if serial:
        return f"{name} exists but could not be opened as a serial port: another program may hold it"
    return f"{name} is not a parallel port libieee1284 lists, or it is busy"


def _python_handlers():
    """The Python handlers of the signals the library takes over, when they
    can be put back: only the main thread may set handlers."""
    if threading.current_thread() is not threading.main_thread():
        return None
    return {s: signal.getsignal(s) for s in _LIBRARY_SIGNALS}


def _restore(handlers):
    """Puts the Python handlers back where the library left SIG_DFL."""
    if not handlers or threading.current_thread() is not threading.main_thread():
        return
    for number, handler in handlers.items():
        if handler is not None:
            signal.signal(number, handler)
