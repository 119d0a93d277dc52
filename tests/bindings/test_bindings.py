"""Each binding (--language) on the virtual printer, over both links: its
sample receipt prints what receipt.c prints, its errors and status read as its
language's names, and the library's signal clean-up still ends the program."""

import json
import os
import re

import pytest

import virtual_printer

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LINKS = ["serial", "parallel"]
STATE = ["--document=present", "--drawer=open"]


def scenario(binding, link, name, tmp_path, state=()):
    printed = virtual_printer.run(binding, link, [*binding.scenarios, name], tmp_path, state)
    return printed, [json.loads(line) for line in printed.out.splitlines()]


def texts(transcript):
    """The text lines of a transcript, in order."""
    return [line.split("  ", 1)[0] for line in transcript.splitlines() if line.startswith("text ")]


def error(binding, kind):
    """The name the binding gives an error kind."""
    return {
        "pascal": {"out of range": "EQuendaArgumentOutOfRange", "not open": "EQuendaPortNotOpen",
                   "encoding": "EQuendaEncoding"},
        "java": {"out of range": "ArgumentOutOfRangeException", "not open": "PortNotOpenException",
                 "encoding": "IllegalArgumentException"},
    }[binding.language][kind]


@pytest.fixture(scope="module")
def c_receipt(binding, tmp_path_factory):
    printed = virtual_printer.run(binding, "serial", [binding.c_receipt], tmp_path_factory.mktemp("c"), STATE)
    assert printed.exit_status == 0, printed.err
    return printed


@pytest.mark.parametrize("link", LINKS)
def test_the_receipt_is_the_c_receipt(binding, c_receipt, link, tmp_path):
    printed = virtual_printer.run(binding, link, binding.receipt, tmp_path, STATE)
    virtual_printer.assert_prints_the_c_receipt(printed, c_receipt)


def test_the_receipt_says_when_the_printer_cannot_be_opened(binding, tmp_path):
    printed = virtual_printer.run(binding, "serial", binding.receipt, tmp_path, device="/dev/ttyUSB0")
    assert printed.exit_status == 1
    assert "receipt: InitializePort('/dev/ttyUSB0') returned 0" in printed.err.replace('"', "'")


@pytest.mark.parametrize("link", LINKS)
def test_an_argument_out_of_range_raises_and_sends_nothing(binding, link, tmp_path):
    printed, reports = scenario(binding, link, "out_of_range", tmp_path)
    assert printed.exit_status == 0, printed.err
    calls = {
        "151 lines per slip": "ConfigSlipSize",
        "barcode height 0": "ConfigureBarcode",
        "barcode margin 576": "ConfigureBarcode",
        "EAN-13 of three digits": "Print_EAN13_Barcode",
        "Code 39 mixing cases": "Print_CODE39_Barcode",
        "PDF417 of 31 columns": "Print_PDF417_Barcode",
        "presenter time-out 61": "ConfigureRetractableFcn",
        "authentication time-out 0": "AuthenticateDoc",
        "a block of 32768 bytes": "CommandTX",
        "graphic data of 32768 bytes": "GraphicChar",
    }
    assert {r["case"]: r for r in reports} == {
        case: {"case": case, "error": error(binding, "out of range"), "call": call, "code": -2}
        for case, call in calls.items()
    }
    # Only the text printed afterwards reached the printer, in its frame.
    lines = printed.transcript.splitlines()
    assert len(lines) == 14 and lines[6] == 'text "still open"', lines


# Printer state at start; the status each link gives for it.
STATUS_CASES = {
    "all well": ([], {"serial": ("SERIAL_READY", 24), "parallel": ("PARALLEL_READY", 144)}),
    "paper out": (["--paper=out"], {"serial": ("PAPER_OUT", 32), "parallel": ("PAPER_OUT", 32)}),
    "offline": (["--offline"], {"serial": ("SERIAL_OFFLINE", 9), "parallel": ("PARALLEL_OFFLINE", 79)}),
}


@pytest.mark.parametrize("link", LINKS)
@pytest.mark.parametrize("case", STATUS_CASES)
def test_the_status_is_named_on_both_links(binding, link, case, tmp_path):
    state, expected = STATUS_CASES[case]
    printed, reports = scenario(binding, link, "status", tmp_path, state)
    assert printed.exit_status == 0, printed.err
    name, code = expected[link]
    assert reports == [
        # The raw functions under both names read the same code.
        {"status": name, "code": code, "Read_Status": code, "Le_Status": code},
        # Once closed, a call raises without reaching the library.
        {"closed": {"error": error(binding, "not open"), "call": "ConfigSlipSize", "code": 0}},
    ]


def test_a_text_is_converted_to_the_code_page_and_never_silently(binding, tmp_path):
    printed, reports = scenario(binding, "serial", "code_page", tmp_path, ["--set", "codepage=cp850"])
    assert printed.exit_status == 0, printed.err
    assert reports == [
        {"unencodable": {"error": error(binding, "encoding")}, "zero_byte": {"error": error(binding, "encoding")}}
    ]
    # Read back through CP850: latin-1's E7 for ç is another letter there.
    assert texts(printed.transcript) == ['text "Preço"', 'text "Preþo latin-1"']


@pytest.mark.parametrize("link", LINKS)
def test_sigterm_while_open_ends_the_program_with_99(binding, link, tmp_path):
    printed, reports = scenario(binding, link, "sigterm_while_open", tmp_path)
    assert printed.exit_status == 99, printed.err
    # Ended at once by the library's clean-up: no shutdown hook, no code after the signal.
    assert reports == [{"before": "SIGTERM"}]
    assert texts(printed.transcript) == ['text "x"']


def test_closing_gives_sigterm_back_to_the_program(binding, tmp_path):
    printed, reports = scenario(binding, "serial", "sigterm_after_close", tmp_path)
    if binding.language == "pascal":
        # The program's own handler, set before the open, takes it again.
        assert printed.exit_status == 0, printed.err
        assert reports == [{"after_close": 15}]
    else:
        # The JVM's own handler: it shuts down as on any SIGTERM, its hooks run.
        assert printed.exit_status == 143, printed.err
        assert reports == [{"hook": "ran"}]


def exported_names():
    with open(os.path.join(SOURCE_DIR, "tests", "abi", "exported-symbols.txt"), encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def pascal_declarations():
    """The names the unit quenda imports from the library: functions and variables."""
    with open(os.path.join(SOURCE_DIR, "pascal", "quenda.pas"), encoding="utf-8") as f:
        interface = f.read().split("\nimplementation\n")[0]
    names = []
    for declaration in re.split(r"\n(?=function |procedure |  \w+: )", interface):
        if "external QuendaLibraryName" in declaration:
            names.append(re.match(r"(?:function |procedure |  )(\w+)", declaration).group(1))
    return names


def test_the_raw_layer_declares_every_name_the_library_exports(binding, tmp_path):
    exported = exported_names()
    if binding.language == "pascal":
        declared = pascal_declarations()
        assert len(declared) == len(set(declared))
        assert set(declared) == exported
    else:
        printed, reports = scenario(binding, "serial", "names", tmp_path)
        assert printed.exit_status == 0, printed.err
        # Every function; the variables are read by name (QuendaLibrary.variable).
        variables = {"Tarv_PrinterState", "Tarv_PrinterModel", "Tarv_WaitForPrinter", "Tarv_BarWidth",
                     "Tarv_PortType", "Tarv_SerPort", "Tarv_SerBaudRate", "Tarv_ParPorts", "Tarv_ParPortIndex"}
        assert reports == [{"functions": sorted(exported - variables)}]
