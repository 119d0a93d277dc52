"""libquenda, the Tarvosa Quenda receipt printer's driver library, from Python.

Two layers over libquenda.so.1 (ctypes, nothing compiled):

- :func:`load` gives the library's C functions themselves, under their
  English names and with quenda.h's types: ``quenda.load().CutPaper(1)``.
- :class:`Printer` is the Pythonic layer: a context manager, snake_case
  methods named after the C functions (``format_tx``, ``cut_paper``,
  ``read_drawer_status``), enums for the numbers, exceptions for the results.

The library drives one printer on one port per process; the package takes a
lock around every call, so calls from several threads run one at a time.
"""

from ._library import Library, load
from .enums import (
    BarcodeFont,
    BarWidth,
    CutMode,
    DrawerStatus,
    LetterType,
    PresenterStatus,
    PrinterModel,
    Status,
    Symbology,
    TextPosition,
)
from .errors import (
    ArgumentOutOfRangeError,
    LibraryNotFoundError,
    PortFailureError,
    PortNotOpenError,
    PrinterInUseError,
    QuendaError,
    ResultError,
)
from .printer import Printer

__all__ = [
    "ArgumentOutOfRangeError",
    "BarWidth",
    "BarcodeFont",
    "CutMode",
    "DrawerStatus",
    "LetterType",
    "Library",
    "LibraryNotFoundError",
    "PortFailureError",
    "PortNotOpenError",
    "PresenterStatus",
    "Printer",
    "PrinterInUseError",
    "PrinterModel",
    "QuendaError",
    "ResultError",
    "Status",
    "Symbology",
    "TextPosition",
    "load",
]
