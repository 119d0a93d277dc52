"""quenda.Printer over the real libquenda.so.1 on the virtual printer, over
the serial and the parallel link."""

import json
import os

import pytest

import virtual_printer

SCENARIOS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scenarios.py")
LINKS = ["serial", "parallel"]


def run_scenario(build, link, name, tmp_path, state=()):
    printed = virtual_printer.run(
        build, link, virtual_printer.python(SCENARIOS, build.library, name), tmp_path, state
    )
    reports = [json.loads(line) for line in printed.out.splitlines()]
    return printed, reports


def texts(transcript):
    """The text lines of a transcript, in order."""
    return [line.split("  ", 1)[0] for line in transcript.splitlines() if line.startswith("text ")]


# Printer state at start; what the queries answer, on each link where it differs.
QUERY_CASES = {
    "all well": (
        [],
        {"status": {"serial": "SERIAL_READY", "parallel": "PARALLEL_READY"}, "drawer": "CLOSED",
         "presenter": "EMPTY", "document": False},
    ),
    "drawer open, paper held, document in": (
        ["--drawer=open", "--presenter=holding", "--document=present"],
        {"drawer": "OPEN", "presenter": "HOLDING_PAPER", "document": True},
    ),
    "paper out": (["--paper=out"], {"status": "PAPER_OUT"}),
    # No parallel line tells that the paper is near its end.
    "paper near end": (
        ["--paper=near-end"],
        {"status": {"serial": "PAPER_NEAR_END", "parallel": "PARALLEL_READY"}},
    ),
    "offline": (["--offline"], {"status": {"serial": "SERIAL_OFFLINE", "parallel": "PARALLEL_OFFLINE"}}),
}


@pytest.mark.parametrize("link", LINKS)
@pytest.mark.parametrize("case", QUERY_CASES)
def test_the_queries_answer_the_printers_state(build, link, case, tmp_path):
    state, expected = QUERY_CASES[case]
    printed, reports = run_scenario(build, link, "queries", tmp_path, state)
    assert printed.exit_status == 0, printed.err
    (answers,) = reports
    for key, value in expected.items():
        wanted = value[link] if isinstance(value, dict) else value
        assert answers[key] == wanted, key
    # The status says what it means on the link that gave it.
    assert answers[link] is not None
    mode_commands = [
        "1B 62 01  drawer mode on",
        "1B 62 00  drawer mode off",
        "1B 4C  presenter mode on",
        "1B 4D  presenter mode off",
        "1B 7E 31  document mode on",
        "1B 7E 30  document mode off",
    ]
    # A stopped printer answers from the modes sent, but prints nothing: the
    # commands stay in its receive buffer.
    stopped = {"paper out": "paper out", "offline": "offline"}.get(case)
    assert printed.transcript.splitlines() == (
        [
            f"-- {stopped}: printing stopped, the bytes wait in the receive buffer",
            "-- input ended with 16 bytes still in the receive buffer, never printed",
        ]
        if stopped
        else mode_commands
    )


@pytest.mark.parametrize("link", LINKS)
def test_an_argument_out_of_range_raises_and_sends_nothing(build, link, tmp_path):
    printed, reports = run_scenario(build, link, "out_of_range", tmp_path)
    assert printed.exit_status == 0, printed.err
    calls = {
        "cut mode 2": "CutPaper",
        "cut mode 2**32 + 1, 1 when cut to a C int": "CutPaper",
        "letter type 3": "FormatTX",
        "letter type 65537, 1 when cut to a short": "FormatTX",
        "barcode height 0": "ConfigureBarcode",
        "EAN-13 of three digits": "Print_EAN13_Barcode",
        "Code 39 mixing cases": "Print_CODE39_Barcode",
        "PDF417 of 31 columns": "Print_PDF417_Barcode",
        "151 lines per slip": "ConfigSlipSize",
        "presenter time-out 61": "ConfigureRetractableFcn",
        "authentication time-out 0": "AuthenticateDoc",
        "printer model 2": "ConfigPrinterModel",
        "a block of 32768 bytes": "CommandTX",
        "graphic data of 32768 bytes": "GraphicChar",
    }
    assert {r["case"]: r for r in reports} == {
        case: {"case": case, "error": "ArgumentOutOfRangeError", "call": call, "code": -2}
        for case, call in calls.items()
    }
    # Only the text printed afterwards reached the printer, in its frame.
    lines = printed.transcript.splitlines()
    assert len(lines) == 14 and lines[6] == 'text "still open"', lines


@pytest.mark.parametrize("link", LINKS)
def test_the_context_manager_closes_on_an_exception(build, link, tmp_path):
    printed, reports = run_scenario(build, link, "closes_on_exception", tmp_path)
    assert printed.exit_status == 0, printed.err
    assert reports == [
        {
            "closed": True,
            "library_state": 0,
            "after_close": {"error": "PortNotOpenError", "call": "CutPaper", "code": 0},
        }
    ]
    assert texts(printed.transcript) == ['text "inside"', 'text "reopened"']


@pytest.mark.parametrize("link", LINKS)
def test_a_second_printer_raises_while_one_is_open(build, link, tmp_path):
    printed, reports = run_scenario(build, link, "one_printer", tmp_path)
    assert printed.exit_status == 0, printed.err
    assert reports == [
        {"second": {"error": "PrinterInUseError"}},
        {"while_c_holds_the_port": {"error": "PrinterInUseError"}},
    ]
    # The first one was left open and printing.
    assert texts(printed.transcript) == ['text "first still open"']


@pytest.mark.parametrize("link", LINKS)
def test_two_threads_on_one_printer_each_get_the_printers_own_answers(build, link, tmp_path):
    printed, reports = run_scenario(build, link, "two_threads", tmp_path)
    assert printed.exit_status == 0, printed.err
    ready = {"serial": "SERIAL_READY", "parallel": "PARALLEL_READY"}[link]
    assert reports == [{"drawer": ["CLOSED"], "status": [ready], "counts": [6, 60], "errors": []}]


def test_a_serial_rate_is_set_before_the_open_or_refused(build, tmp_path):
    printed, reports = run_scenario(build, "serial", "baud_rate", tmp_path)
    assert printed.exit_status == 0, printed.err
    assert reports == [
        # 13 is the library's code for 9600, 14 for 19200.
        {"refused": {"error": "ArgumentOutOfRangeError", "call": "Tarv_SetSerBaud", "code": -2}, "code": 13},
        {"open": True, "code": 14},
    ]


def test_a_str_is_encoded_with_the_code_page_named_and_never_silently(build, tmp_path):
    printed, reports = run_scenario(build, "serial", "code_page", tmp_path, ["--set", "codepage=cp850"])
    assert printed.exit_status == 0, printed.err
    assert reports == [
        {
            "unencodable": {"error": "UnicodeEncodeError"},
            "zero_byte": {"error": "ValueError"},
            "c_function_given_a_str": {"error": "ArgumentError"},
        }
    ]
    # Read back through CP850: latin-1's E7 for ç is another letter there.
    assert texts(printed.transcript) == [
        'text "Preço"', 'text "Preço bytes"', 'text "Preþo latin-1"', 'text "Preço 9,43 EUR"'
    ]


def test_closing_gives_sigint_back_to_python(build, tmp_path):
    printed, reports = run_scenario(build, "serial", "sigint_after_close", tmp_path)
    assert printed.exit_status == 0, printed.err
    assert reports == [{"after_close": "KeyboardInterrupt"}]


def test_sigterm_while_open_ends_the_process_with_99(build, tmp_path):
    printed, reports = run_scenario(build, "serial", "sigterm_while_open", tmp_path)
    assert printed.exit_status == 99, printed.err
    assert reports == [{"before": "SIGTERM"}]
