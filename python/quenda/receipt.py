"""quenda.Receipt: a receipt built line by line and printed in one go, the
twin of the C++ interface's quenda::Receipt (the same calls reach the
library, so both print the same bytes)."""

from typing import NamedTuple

from . import layout
from .code_page import decode, encode
from .enums import BarcodeFont, BarWidth, CutMode, LetterType, Symbology, TextPosition
from .layout import Align


class Format(NamedTuple):
    """The letters and styles of a text, as format_tx takes them."""

    letter_type: LetterType = LetterType.NORMAL
    italic: bool = False
    underlined: bool = False
    expanded: bool = False
    emphasized: bool = False

    @property
    def width(self):
        return layout.characters_per_line(self.letter_type, self.expanded)


class BarcodeLayout(NamedTuple):
    """configure_barcode's settings for the barcode that follows."""

    height: int = 80
    width: BarWidth = BarWidth.MEDIUM
    char_position: TextPosition = TextPosition.BELOW
    font: BarcodeFont = BarcodeFont.NORMAL
    margin: int = 0


class Receipt:
    """A receipt: text laid out to the width of its letters on the 80 mm
    paper, barcodes and the cut, kept in order until :meth:`print`::

        receipt = quenda.Receipt()
        receipt.center("MERCADO QUENDA", expanded=True)
        receipt.left_right("Café", "2,50")
        receipt.barcode(quenda.Symbology.CODE128, "0001")
        receipt.cut()
        receipt.print(printer)

    Texts are str, converted to the code page when added, so a letter it
    lacks raises UnmappableLetterError there and then (or is transliterated
    with ``transliterate=True``). The style keywords are format_tx's.
    """

    def __init__(self, transliterate=False):
        self.transliterate = transliterate
        self._pieces = []

    def text(self, text, align=Align.LEFT, **style):
        """Text wrapped to the line, placed left, centred or right."""
        form = Format(**style)
        return self._lines(layout.align(self._encoded(text), form.width, align), form)

    def center(self, text, **style):
        return self.text(text, Align.CENTER, **style)

    def right(self, text, **style):
        return self.text(text, Align.RIGHT, **style)

    def left_right(self, left, right, fill=" ", **style):
        """A left and a right text on one line, with spaces or a fill between."""
        form = Format(**style)
        lines = layout.left_right(
            self._encoded(left), self._encoded(right), form.width, fill.encode("ascii")
        )
        return self._lines(lines, form)

    def row(self, cells, columns, **style):
        """A row of a table: each cell in its column (layout.Column), one space apart."""
        form = Format(**style)
        return self._lines(layout.columns([self._encoded(c) for c in cells], columns, form.width), form)

    def rule(self, char="-", **style):
        """A rule across the line."""
        form = Format(**style)
        return self._lines([layout.rule(form.width, char.encode("ascii"))], form)

    def feed(self, lines=1):
        """Empty lines."""
        return self._lines([b""] * max(lines, 0), Format())

    def barcode(self, symbology, code, **settings):
        """A linear barcode, its layout (configure_barcode's keywords) set first."""
        self._pieces.append(("barcode", Symbology(symbology), code, BarcodeLayout(**settings)))
        return self

    def pdf417(self, code, ecc=2, height=3, width=2, columns=0):
        self._pieces.append(("pdf417", code, dict(ecc=ecc, height=height, width=width, columns=columns)))
        return self

    def cut(self, mode=CutMode.PARTIAL):
        self._pieces.append(("cut", CutMode(mode)))
        return self

    def print(self, printer):
        """Prints it all in order, one format_tx per text added; raises as the
        printer's methods do."""
        for kind, *piece in self._pieces:
            if kind == "text":
                lines, form = piece
                if lines:
                    printer.format_tx(b"".join(line + b"\n" for line in lines), **form._asdict())
            elif kind == "barcode":
                symbology, code, settings = piece
                printer.configure_barcode(**settings._asdict())
                printer.print_barcode(symbology, code)
            elif kind == "pdf417":
                code, numbers = piece
                printer.print_pdf417_barcode(code, **numbers)
            else:
                printer.cut_paper(piece[0])

    def lines(self):
        """The text lines as laid out, as str, for a preview."""
        return [decode(line) for kind, *piece in self._pieces if kind == "text" for line in piece[0]]

    def _encoded(self, text):
        return encode(text, self.transliterate).data

    def _lines(self, lines, form):
        self._pieces.append(("text", lines, form))
        return self
