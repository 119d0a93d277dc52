#!/usr/bin/env python3
"""A shop's receipt through the Python package's layout: the twin of
receipt.cpp, printing the same bytes.

    receipt_layout.py [--library PATH] [DEVICE]     DEVICE defaults to /dev/ttyS0

A centred header, the items in columns with their prices right-aligned, the
total, a Code 128 and a partial cut; then the printer's status. Exits with 0
when everything printed, 1 when the printer could not be opened or a print
failed. --library names libquenda.so.1 (by default the dynamic loader finds
it).
"""

import argparse
import sys

import quenda
from quenda import Align, Column, CutMode, LetterType, Symbology

ITEMS = [
    ("2", "Pão de forma", "1,85", "3,70"),
    ("1", "Leite meio-gordo 1L", "0,89", "0,89"),
    ("3", "Iogurte natural", "0,45", "1,35"),
    ("1", "Café moído 250g", "3,49", "3,49"),
    ("1", "Açúcar amarelo 1kg", "1,29", "1,29"),
]
COLUMNS = [Column(3, Align.RIGHT), Column(24), Column(9, Align.RIGHT), Column(9, Align.RIGHT)]


def receipt():
    printed = quenda.Receipt()
    printed.center("MERCADO QUENDA", expanded=True, emphasized=True)
    printed.center("Rua das Flores 12 - Lisboa")
    printed.center("NIF 501 234 567")
    printed.rule()
    printed.row(["Qtd", "Artigo", "Preço", "Total"], COLUMNS, emphasized=True)
    for item in ITEMS:
        printed.row(item, COLUMNS)
    printed.rule()
    printed.left_right("TOTAL", "10,72", emphasized=True)
    printed.left_right("Multibanco", "10,72")
    printed.left_right("IVA incluído (6%)", "0,61", letter_type=LetterType.CONDENSED)
    printed.feed()
    printed.center("Obrigado pela preferência!", italic=True)
    printed.barcode(Symbology.CODE128, "QUENDA-0001")
    printed.cut(CutMode.PARTIAL)
    return printed


def main():
    parser = argparse.ArgumentParser(description="Prints a shop's receipt.")
    parser.add_argument("device", nargs="?", default="/dev/ttyS0")
    parser.add_argument("--library", help="the libquenda.so.1 to load")
    options = parser.parse_args()
    try:
        with quenda.Printer(options.device, library=options.library) as printer:
            receipt().print(printer)
            status = printer.read_status()
            print("Printer:", "ready" if status.ready else status.name.lower().replace("_", " "))
    except quenda.QuendaError as error:
        print(f"receipt_layout: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
