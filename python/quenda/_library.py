"""Loading libquenda.so.1 and its C functions, under their English names.

The functions are the library's own, with the argument and result types of
quenda.h: a ``char*`` text is ``bytes`` (or ``None`` for a null pointer), a
``short`` or ``int`` a Python int that ctypes narrows as C would, and
``Read_Status`` answers as an ``unsigned int`` (-2 arrives as 4294967294).
Nothing is checked or converted beyond what ctypes does; quenda.Printer is
the layer that checks.
"""

import ctypes
import os
import threading

from .errors import LibraryNotFoundError, QuendaError

SONAME = "libquenda.so.1"
# Where a CMake build directory of this project holds the library.
BUILD_TREE_LIBRARY = os.path.join("linuxdrv", SONAME)

_text = ctypes.c_char_p
_int = ctypes.c_int
_short = ctypes.c_short
_uint = ctypes.c_uint

# Every function of quenda.h under its English name (and TarvosaTX and
# SelectDithering, which have only one), with its result and argument types.
PROTOTYPES = {
    # Opening, closing and settings
    "InitializePort": (_int, [_text]),
    "ClosePort": (_int, []),
    "ConfigPrinterModel": (_int, [_int]),
    "EnableWaitPrinting": (_int, [_int]),
    "SetSerialBaudRate": (None, [_uint]),
    # Reserved entry points: they do nothing
    "PrintBitmap": (_int, [_text, _int]),
    "PrintBmpSpecial": (_int, [_text, _int, _int, _int]),
    "SetPaperWidth": (_int, [_int]),
    "SelectPrintQuality": (_int, [_int]),
    "SelectDithering": (_int, [_int]),
    # Text and raw transmission
    "FormatTX": (_int, [_text, _short, _short, _short, _short, _short]),
    "TarvosaTX": (_int, [_text]),
    "CommandTX": (_int, [_text, _short]),
    "GraphicChar": (_int, [_text, _int]),
    # Status queries and document authentication
    "Read_Status": (_uint, []),
    "CheckDocInserted": (_int, []),
    "AuthenticateDoc": (_int, [_text, _int]),
    "ReadDrawerStatus": (_int, []),
    "CheckPaperInPresenter": (_int, []),
    "WaitPrinting": (None, []),
    # Paper handling
    "CutPaper": (_int, [_int]),
    "ConfigSlipSize": (_int, [_int]),
    "EnableLongSlip": (_int, [_int]),
    "EnableRetractableFcn": (_int, [_int]),
    "ConfigureRetractableFcn": (_int, [_int]),
    # Barcodes
    "ConfigureBarcode": (_int, [_int, _int, _int, _int, _int]),
    "Print_UPCA_Barcode": (_int, [_text]),
    "Print_UPCE_Barcode": (_int, [_text]),
    "Print_EAN13_Barcode": (_int, [_text]),
    "Print_EAN8_Barcode": (_int, [_text]),
    "Print_CODE39_Barcode": (_int, [_text]),
    "Print_ITF_Barcode": (_int, [_text]),
    "Print_CODABAR_Barcode": (_int, [_text]),
    "Print_CODE93_Barcode": (_int, [_text]),
    "Print_CODE128_Barcode": (_int, [_text]),
    "Print_ISBN_Barcode": (_int, [_text]),
    "Print_MSI_Barcode": (_int, [_text]),
    "Print_PLESSEY_Barcode": (_int, [_text]),
    "Print_PDF417_Barcode": (_int, [_int, _int, _int, _int, _text]),
    # Port link: for programs that drive the port directly
    "Tarv_OpenPort": (_int, [_text]),
    "Tarv_WritePort": (_int, [_text, _int]),
    "Tarv_PortStatus": (_int, []),
    "Tarv_ClosePort": (_int, []),
    "Tarv_WaitPrinting": (None, [_int]),
    "Tarv_SetSerBaud": (_int, [_uint]),
    "Tarv_OpenSerPort": (_int, [_text]),
    "Tarv_WriteSerPort": (_int, [_text, _int]),
    "Tarv_PortSerStatus": (_int, []),
    "Tarv_CloseSerPort": (_int, []),
    "Tarv_WaitSerPrinting": (None, [_int]),
    "Tarv_OpenParPort": (_int, [_text]),
    "Tarv_WriteParPort": (_int, [_text, _int]),
    "Tarv_PortParStatus": (_int, []),
    "Tarv_CloseParPort": (_int, []),
    "Tarv_WaitParPrinting": (None, []),
}

# The library's exported int variables, read through properties of Library.
STATE_VARIABLES = (
    "Tarv_PrinterState",
    "Tarv_PrinterModel",
    "Tarv_WaitForPrinter",
    "Tarv_BarWidth",
    "Tarv_PortType",
    "Tarv_SerBaudRate",
    "Tarv_ParPortIndex",
)


class Library:
    """libquenda.so.1, loaded once per process.

    Each C function is an attribute under its English name
    (``library.FormatTX(b"Hi\\n", 1, 0, 0, 0, 0)``), and each exported int
    variable a read-only property (``library.Tarv_PrinterState``). The
    library keeps one printer for the whole process and is called from one
    thread at a time.
    """

    def __init__(self, cdll, path):
        self._cdll = cdll
        self.path = path  # the file loaded, or None: found by the dynamic loader
        for name, (restype, argtypes) in PROTOTYPES.items():
            try:
                function = getattr(cdll, name)
            except AttributeError:
                raise QuendaError(
                    f"{path or SONAME} is not libquenda.so.1: it does not export {name}"
                ) from None
            function.restype = restype
            function.argtypes = argtypes
            setattr(self, name, function)
        self._variables = {name: _int.in_dll(cdll, name) for name in STATE_VARIABLES}

    def __repr__(self):
        return f"<quenda.Library {self.path or SONAME + ' (dynamic loader)'}>"


def _variable_property(name):
    return property(lambda self: self._variables[name].value, doc=f"The value of {name}.")


for _name in STATE_VARIABLES:
    setattr(Library, _name, _variable_property(_name))

_loaded = None
_loaded_with = None
_loading = threading.Lock()


def load(path=None, *, build_tree=None):
    """Loads libquenda.so.1 (once per process) and returns it as a Library.

    ``path`` names the library file to load, and nothing else is tried.
    Without it, ``build_tree`` (a CMake build directory of this project) is
    tried first when given, at ``BUILD_TREE/linuxdrv/libquenda.so.1``, then
    the dynamic loader's own search (``LD_LIBRARY_PATH``, ``/etc/ld.so.cache``,
    ``/lib``, ``/usr/lib``). The package itself reads no environment variable.

    A later call returns the library already loaded; naming another file then
    raises QuendaError, since two copies would drive two separate printers.
    Raises LibraryNotFoundError, saying where it looked, when nothing loads.
    """
    global _loaded, _loaded_with
    with _loading:
        candidates = _candidates(path, build_tree)
        if _loaded is not None:
            if (path is None and build_tree is None) or candidates == _loaded_with:
                return _loaded
            if _loaded.path is not None and os.path.realpath(_loaded.path) in [
                os.path.realpath(c) for c in candidates if c is not None
            ]:
                return _loaded
            raise QuendaError(f"libquenda is already loaded in this process: {_loaded!r}")
        tried = []
        for candidate in candidates:
            where = candidate or (
                "the dynamic loader's search path (LD_LIBRARY_PATH, /etc/ld.so.cache, "
                "/lib, /usr/lib)"
            )
            if candidate is not None and not os.path.exists(candidate):
                tried.append((where, "no such file"))
                continue
            try:
                cdll = ctypes.CDLL(candidate or SONAME)
            except OSError as error:
                tried.append((where, str(error)))
                continue
            _loaded, _loaded_with = Library(cdll, candidate), candidates
            return _loaded
        raise LibraryNotFoundError(tried)


def _candidates(path, build_tree):
    if path is not None:
        return [os.path.abspath(os.fspath(path))]
    candidates = []
    if build_tree is not None:
        candidates.append(os.path.abspath(os.path.join(os.fspath(build_tree), BUILD_TREE_LIBRARY)))
    candidates.append(None)  # the dynamic loader
    return candidates
