"""The numbers of the library's arguments and answers, as enums.

Each is an IntEnum: a member is the very number the C function takes or
returns, and a plain int is accepted wherever a member is.
"""

import enum


def _numbered(*attributes):
    """The __new__ of an IntEnum whose members are written (number, *attributes)."""

    def __new__(cls, number, *values):
        member = int.__new__(cls, number)
        member._value_ = number
        for name, value in zip(attributes, values, strict=True):
            setattr(member, name, value)
        return member

    return __new__


class LetterType(enum.IntEnum):
    """Letters of FormatTX."""

    CONDENSED = 0
    NORMAL = 1
    ELITE = 2  # accepted, and printed as NORMAL


class CutMode(enum.IntEnum):
    """CutPaper's mode."""

    PARTIAL = 0
    FULL = 1


class PrinterModel(enum.IntEnum):
    """ConfigPrinterModel's model."""

    THERMAL = 0
    DOT_MATRIX = 1  # refuses the slip settings


class BarWidth(enum.IntEnum):
    """ConfigureBarcode's bar width; it also bounds the length of most linear barcodes."""

    THIN = 0
    MEDIUM = 1  # the library's initial width
    THICK = 2


class TextPosition(enum.IntEnum):
    """Where ConfigureBarcode puts a barcode's human-readable text."""

    NONE = 0
    ABOVE = 1
    BELOW = 2
    BOTH = 3


class BarcodeFont(enum.IntEnum):
    """The font of a barcode's human-readable text."""

    NORMAL = 0
    CONDENSED = 1


class Symbology(enum.IntEnum):
    """The twelve linear barcodes, numbered as the printer's barcode command (1D 6B m).

    ``function`` is the C function that prints one, ``label`` its usual name.
    """

    __new__ = _numbered("function", "label")

    UPCA = 0x00, "Print_UPCA_Barcode", "UPC-A"
    UPCE = 0x01, "Print_UPCE_Barcode", "UPC-E"
    EAN13 = 0x02, "Print_EAN13_Barcode", "EAN-13"
    EAN8 = 0x03, "Print_EAN8_Barcode", "EAN-8"
    CODE39 = 0x04, "Print_CODE39_Barcode", "Code 39"
    ITF = 0x05, "Print_ITF_Barcode", "ITF"
    CODABAR = 0x06, "Print_CODABAR_Barcode", "Codabar"
    CODE93 = 0x48, "Print_CODE93_Barcode", "Code 93"
    CODE128 = 0x49, "Print_CODE128_Barcode", "Code 128"
    ISBN = 0x15, "Print_ISBN_Barcode", "ISBN"
    MSI = 0x16, "Print_MSI_Barcode", "MSI"
    PLESSEY = 0x17, "Print_PLESSEY_Barcode", "Plessey"


class DrawerStatus(enum.IntEnum):
    """ReadDrawerStatus's answer."""

    UNKNOWN = 0  # a status outside the drawer's four, or a write failed
    OPEN = 1
    CLOSED = 2


class PresenterStatus(enum.IntEnum):
    """CheckPaperInPresenter's answer (0, a failed write, is raised instead)."""

    EMPTY = 1
    HOLDING_PAPER = 2
    UNKNOWN = 3


class Status(enum.IntEnum):
    """The unified status code of Read_Status, taken as a signed int.

    Both links reduce the printer's status to one of these. ``serial`` says
    which bits of the printer's reply byte give the code, ``parallel`` which
    status lines (libieee1284's names); None where that link never gives it.
    The names say what the code tells in the printer's normal mode. In its
    document, drawer and presenter modes, 5 and 48 read as "document
    inserted, drawer closed, paper in the presenter", 24 and 144 as
    "document inserted, drawer open, presenter empty"; the queries of
    quenda.Printer do that reading.
    """

    __new__ = _numbered("serial", "parallel")

    UNREADABLE = (
        -2,
        "no port open, the status request could not be written, or no reply byte came "
        "within half a second",
        "no port open, or libieee1284 could not read the lines (E1284_INVALIDPORT, "
        "E1284_TIMEDOUT, E1284_NOTAVAIL, E1284_NOTIMPL)",
    )
    NO_SIGNAL = (
        0,
        "reply bits 0 to 3 all clear",
        "all five lines clear (BUSY, NACK, PERROR, SELECT, NFAULT): no printer answers",
    )
    PAPER_NEAR_END = 5, "reply bit 2 set, bits 1 and 3 clear", None
    SERIAL_OFFLINE = 9, "reply bit 3 set, bit 1 clear", None
    SERIAL_READY = 24, "reply bit 0 alone set of bits 0 to 3", None
    PAPER_OUT = (
        32,
        "reply bit 1 set",
        "NACK, PERROR and NFAULT set, SELECT clear",
    )
    PARALLEL_PAPER_ERROR = 40, None, "NACK and PERROR set, SELECT and NFAULT clear"
    PARALLEL_SELECTED_PAPER_ERROR = 48, None, "NACK, PERROR, SELECT and NFAULT set"
    PARALLEL_OFFLINE = (
        79,
        None,
        "NACK set with SELECT and PERROR clear; or NACK clear with another line set",
    )
    PARALLEL_FAULT = 128, None, "NACK and SELECT set, NFAULT clear"
    PARALLEL_READY = 144, None, "NACK, SELECT and NFAULT set, PERROR clear"

    # The same questions, answered alike on both links (as quenda::Status in C++).
    @property
    def readable(self):
        """False when no port was open or the printer did not answer."""
        return self is not Status.UNREADABLE

    @property
    def ready(self):
        """All well: online, with paper (24 on the serial link, 144 on the parallel one)."""
        return self in (Status.SERIAL_READY, Status.PARALLEL_READY)

    @property
    def paper_out(self):
        return self is Status.PAPER_OUT

    @property
    def paper_near_end(self):
        """Only the serial link tells that the paper is near its end."""
        return self is Status.PAPER_NEAR_END

    @property
    def offline(self):
        return self in (Status.SERIAL_OFFLINE, Status.PARALLEL_OFFLINE)
