"""Programs that the tests run on the virtual printer:

    scenarios.py LIBRARY NAME DEVICE

Each prints what it saw as one JSON object per line.
"""

import json
import os
import signal
import sys

import quenda
from quenda import CutMode, LetterType, Printer


def report(**what):
    print(json.dumps(what), flush=True)


def refusal(call):
    """What calling ``call`` raised, or that it raised nothing."""
    try:
        call()
    except quenda.ResultError as error:
        return {"error": type(error).__name__, "call": error.call, "code": error.code}
    except Exception as error:  # any other: the test says which it expected
        return {"error": type(error).__name__}
    return {"error": None}


def queries(device):
    with Printer(device) as printer:
        status = printer.read_status()
        report(
            status=status.name,
            serial=status.serial,
            parallel=status.parallel,
            drawer=printer.read_drawer_status().name,
            presenter=printer.check_paper_in_presenter().name,
            document=printer.check_doc_inserted(),
        )


# Calls that the library refuses, or that cannot reach it unchanged; none may
# send anything.
OUT_OF_RANGE = {
    "cut mode 2": lambda p: p.cut_paper(2),
    "cut mode 2**32 + 1, 1 when cut to a C int": lambda p: p.cut_paper(2**32 + 1),
    "letter type 3": lambda p: p.format_tx("x\n", letter_type=3),
    "letter type 65537, 1 when cut to a short": lambda p: p.format_tx("x\n", letter_type=65537),
    "barcode height 0": lambda p: p.configure_barcode(height=0),
    "EAN-13 of three digits": lambda p: p.print_ean13_barcode("123"),
    "Code 39 mixing cases": lambda p: p.print_barcode(quenda.Symbology.CODE39, "Ab"),
    "PDF417 of 31 columns": lambda p: p.print_pdf417_barcode("x", ecc=2, height=3, width=2, columns=31),
    "151 lines per slip": lambda p: p.config_slip_size(151),
    "presenter time-out 61": lambda p: p.configure_retractable_fcn(61),
    "authentication time-out 0": lambda p: p.authenticate_doc("x", timeout_ms=0),
    "printer model 2": lambda p: p.config_printer_model(2),
    "a block of 32768 bytes": lambda p: p.command_tx(bytes(32768)),
    "graphic data of 32768 bytes": lambda p: p.graphic_char(bytes(32768)),
}


def out_of_range(device):
    with Printer(device) as printer:
        for name, call in OUT_OF_RANGE.items():
            report(case=name, **refusal(lambda: call(printer)))
        printer.format_tx("still open\n")


def closes_on_exception(device):
    class Failure(Exception):
        pass

    try:
        with Printer(device) as printer:
            printer.format_tx("inside\n")
            raise Failure()
    except Failure:
        pass
    report(
        closed=printer.closed,
        library_state=printer.library.Tarv_PrinterState,
        after_close=refusal(lambda: printer.cut_paper(CutMode.FULL)),
    )
    # The port was given back: it opens again.
    with Printer(device) as printer:
        printer.format_tx("reopened\n")


def one_printer(device):
    with Printer(device) as first:
        report(second=refusal(lambda: Printer(device)))
        first.format_tx("first still open\n")
    library = quenda.load()
    library.InitializePort(os.fsencode(device))
    report(while_c_holds_the_port=refusal(lambda: Printer(device)))
    library.ClosePort()


def baud_rate(device):
    library = quenda.load()
    report(refused=refusal(lambda: Printer(device, baud_rate=14400)), code=library.Tarv_SerBaudRate)
    with Printer(device, baud_rate=19200) as printer:
        report(open=not printer.closed, code=library.Tarv_SerBaudRate)


def code_page(device):
    with Printer(device) as printer:
        printer.format_tx("Preço\n")  # CP850: ç is 87
        printer.format_tx(b"Pre\x87o bytes\n")
        report(
            unencodable=refusal(lambda: printer.format_tx("9,43 €\n")),
            zero_byte=refusal(lambda: printer.format_tx(b"a\0b\n")),
            c_function_given_a_str=refusal(
                lambda: printer.library.FormatTX("x\n", LetterType.NORMAL, 0, 0, 0, 0)
            ),
        )
    with Printer(device, codepage="latin-1") as printer:
        printer.format_tx("Preço latin-1\n")  # ç is E7
    with Printer(device, transliterate=True) as printer:
        printer.format_tx("Preço 9,43 €\n")


def sigint_after_close(device):
    with Printer(device) as printer:
        printer.format_tx("x\n")
    try:
        os.kill(os.getpid(), signal.SIGINT)
    except KeyboardInterrupt:
        report(after_close="KeyboardInterrupt")
        return
    report(after_close="nothing")


def sigterm_while_open(device):
    printer = Printer(device)
    printer.format_tx("x\n")
    report(before="SIGTERM")
    os.kill(os.getpid(), signal.SIGTERM)
    report(after="SIGTERM")  # not reached: the library ends the process


SCENARIOS = {
    f.__name__: f
    for f in (
        queries,
        out_of_range,
        closes_on_exception,
        one_printer,
        baud_rate,
        code_page,
        sigint_after_close,
        sigterm_while_open,
    )
}

if __name__ == "__main__":
    library, name, device = sys.argv[1:]
    quenda.load(library)
    SCENARIOS[name](device)
