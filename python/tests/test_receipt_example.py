"""examples/receipt.py prints what examples/receipt.c prints."""

import os

import pytest

import virtual_printer

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RECEIPT_PY = os.path.join(SOURCE_DIR, "examples", "receipt.py")
STATE = ["--document=present", "--drawer=open"]


@pytest.fixture(scope="module")
def c_receipt(build, tmp_path_factory):
    printed = virtual_printer.run(build, "serial", [build.receipt], tmp_path_factory.mktemp("c"), STATE)
    assert printed.exit_status == 0, printed.err
    return printed


@pytest.mark.parametrize("link", ["serial", "parallel"])
def test_the_python_receipt_is_the_c_receipt(build, c_receipt, link, tmp_path):
    printed = virtual_printer.run(
        build, link, virtual_printer.python(RECEIPT_PY, "--library", build.library), tmp_path, STATE
    )
    virtual_printer.assert_prints_the_c_receipt(printed, c_receipt)


def test_the_python_receipt_says_when_the_printer_cannot_be_opened(build, tmp_path):
    printed = virtual_printer.run(
        build, "serial", virtual_printer.python(RECEIPT_PY, "--library", build.library), tmp_path,
        device="/dev/ttyUSB0",  # a name the library refuses before opening anything
    )
    assert printed.exit_status == 1
    assert "receipt: InitializePort('/dev/ttyUSB0') returned 0" in printed.err
    assert "(the name must begin with /dev/ttyS (a serial port) or /dev/parport" in printed.err


def test_the_python_receipt_says_why_the_device_cannot_be_opened(build, tmp_path):
    printed = virtual_printer.run(
        build, "serial", virtual_printer.python(RECEIPT_PY, "--library", build.library), tmp_path,
        device="/dev/ttyS0-absent",
    )
    assert printed.exit_status == 1
    assert "(/dev/ttyS0-absent: No such file or directory)" in printed.err, printed.err
