"""examples/receipt_layout.py prints what examples/receipt.cpp prints: the
same calls, the same bytes, the same pages, on both links."""

import os

import pytest

import virtual_printer

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RECEIPT_PY = os.path.join(SOURCE_DIR, "examples", "receipt_layout.py")


@pytest.fixture(scope="module", params=["serial", "parallel"])
def both(build, request, tmp_path_factory):
    link = request.param
    cpp = virtual_printer.run(build, link, [build.receipt_cpp], tmp_path_factory.mktemp("cpp"))
    python = virtual_printer.run(
        build, link, virtual_printer.python(RECEIPT_PY, "--library", build.library),
        tmp_path_factory.mktemp("python"),
    )
    return cpp, python


def test_the_python_receipt_is_the_cpp_receipt(both):
    cpp, python = both
    assert cpp.exit_status == 0, cpp.err
    assert python.exit_status == 0, python.err
    assert cpp.out == python.out == "Printer: ready\n"
    assert python.transcript == cpp.transcript
    assert list(cpp.pages()) == ["page-001.png"]
    assert python.pages() == cpp.pages()


def test_the_receipt_is_laid_out_and_its_accents_arrive_in_cp850(both):
    cpp, _ = both
    texts = [line for line in cpp.transcript.splitlines() if line.startswith("text ")]
    # The printer draws the CP850 bytes as these letters; UTF-8 would show as
    # two letters each and push the prices out of their columns.
    assert texts[0] == 'text "     MERCADO QUENDA"'  # centred in 24 expanded letters
    assert 'text "  2 Pão de forma                  1,85      3,70"' in texts
    assert 'text "  1 Açúcar amarelo 1kg            1,29      1,29"' in texts
    assert 'text "TOTAL                                      10,72"' in texts
    assert 'text "IVA incluído (6%)' + " " * 43 + '0,61"' in texts  # 64 condensed letters
    assert '1D 6B 49 0B "QUENDA-0001"  Code 128\n1B 6D  partial cut' in cpp.transcript


def test_the_cpp_receipt_says_why_the_printer_cannot_be_opened(build, tmp_path):
    printed = virtual_printer.run(build, "serial", [build.receipt_cpp], tmp_path, device="/dev/ttyUSB0")
    assert printed.exit_status == 1
    assert printed.err.startswith(
        'receipt-cpp: InitializePort("/dev/ttyUSB0") returned 0: the port reported a failure (the name '
        "must begin with /dev/ttyS (a serial port) or /dev/parport (a parallel port))"
    ), printed.err
