#!/usr/bin/env python3
"""A sample point-of-sale application: prints a complete receipt through
libquenda's Python package, as a shop's own script would. It prints the same
receipt as receipt.c.

    receipt.py [--library PATH] [DEVICE]     DEVICE defaults to /dev/ttyS0

A header in expanded emphasized letters, the items and totals, one barcode of
each linear symbology and a PDF417, a partial cut, then a look at the cash
drawer and an authentication printed on an inserted document. Exits with 0
when everything printed, 1 when the printer could not be opened or a print
failed. --library names libquenda.so.1 (by default the dynamic loader finds
it).
"""

import argparse
import sys

import quenda
from quenda import CutMode, LetterType, Symbology

ITEMS = [
    "2 x Pao de forma             1,85      3,70\n",
    "1 x Leite meio-gordo 1L      0,89      0,89\n",
    "3 x Iogurte natural          0,45      1,35\n",
    "1 x Cafe moido 250g          3,49      3,49\n",
]
RULE = "------------------------------------------------\n"

BARCODES = [
    (Symbology.UPCA, "03600029145"),
    (Symbology.UPCE, "123456"),
    (Symbology.EAN13, "400638133393"),
    (Symbology.EAN8, "9638507"),
    (Symbology.CODE39, "QUENDA-39"),
    (Symbology.ITF, "12345678"),
    (Symbology.CODABAR, "A40156B"),
    (Symbology.CODE93, "CODE93"),
    (Symbology.CODE128, "Quenda-128"),
    (Symbology.ISBN, "0-306-40615-2"),
    (Symbology.MSI, "1234567"),
    (Symbology.PLESSEY, "12AB"),
]


def print_receipt(printer):
    printer.format_tx("MERCADO QUENDA\n", expanded=True, emphasized=True)
    printer.format_tx("Rua das Flores 12 - Lisboa\n", letter_type=LetterType.CONDENSED)
    printer.format_tx(RULE)
    for item in ITEMS:
        printer.format_tx(item)
    printer.format_tx(RULE)
    printer.format_tx("TOTAL                                 9,43\n", emphasized=True)
    printer.format_tx("Multibanco                            9,43\n")
    printer.format_tx("Obrigado pela preferencia!\n", italic=True, underlined=True)

    # Medium bars 80 dots high, the digits below them, no margin.
    printer.configure_barcode(height=80)
    for symbology, code in BARCODES:
        printer.format_tx(symbology.label + "\n")
        printer.print_barcode(symbology, code)
        printer.format_tx("\n")
    printer.format_tx("PDF417\n")
    printer.print_pdf417_barcode("MERCADO QUENDA|0001|9,43|2026-01-05", ecc=2, height=3, width=2, columns=4)
    printer.format_tx("\n")
    printer.cut_paper(CutMode.PARTIAL)

    drawer = printer.read_drawer_status()
    print("Cash drawer:", drawer.name.lower())

    authenticated = printer.authenticate_doc("AUTENTICADO 0001 9,43 EUR", timeout_ms=2000)
    print("Document:", "authenticated" if authenticated else "not authenticated (no document)")


def main():
    parser = argparse.ArgumentParser(description="Prints a sample receipt.")
    parser.add_argument("device", nargs="?", default="/dev/ttyS0")
    parser.add_argument("--library", help="the libquenda.so.1 to load")
    options = parser.parse_args()
    try:
        with quenda.Printer(options.device, library=options.library) as printer:
            print_receipt(printer)
    except quenda.QuendaError as error:
        print(f"receipt: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
