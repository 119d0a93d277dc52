"""libquenda, the Tarvosa Quenda receipt printer's driver library, from Python.

Two layers over libquenda.so.1 (ctypes, nothing compiled):

- :func:`load` gives the library's C functions themselves, under their
  English names and with quenda.h's types: ``quenda.load().CutPaper(1)``.
- :class:`Printer` is the Pythonic layer: a context manager, snake_case
  methods named after the C functions (``format_tx``, ``cut_paper``,
  ``read_drawer_status``), enums for the numbers, exceptions for the results.
- :class:`Receipt` and :mod:`quenda.layout` lay a receipt out (alignment,
  left-right pairs, columns, word wrap, rules) in the printer's code page,
  which :func:`encode` converts text to: the twins of the C++ interface's.

The library drives one printer on one port per process, from one thread.
"""

from . import layout
from ._library import Library, load
from .code_page import Encoded, Substitution, UnmappableLetterError, decode, encode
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
from .layout import Align, Column, LayoutError, characters_per_line
from .printer import Printer
from .receipt import BarcodeLayout, Format, Receipt

__all__ = [
    "Align",
    "ArgumentOutOfRangeError",
    "BarcodeLayout",
    "Column",
    "Encoded",
    "Format",
    "LayoutError",
    "Receipt",
    "Substitution",
    "UnmappableLetterError",
    "characters_per_line",
    "decode",
    "encode",
    "layout",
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
