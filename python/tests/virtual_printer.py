"""Running a program on the virtual printer and reading what it printed."""

import dataclasses
import os
import subprocess
import sys
import tempfile

PYTHON_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

DEVICES = {"serial": "/dev/ttyS0", "parallel": "/dev/parport0"}


@dataclasses.dataclass
class Printed:
    exit_status: int
    out: str
    err: str
    out_dir: str

    @property
    def transcript(self):
        with open(os.path.join(self.out_dir, "transcript.txt"), encoding="utf-8") as f:
            return f.read()

    def pages(self):
        """The PNG files the printer left, by name, with their bytes."""
        pages = {}
        for name in sorted(os.listdir(self.out_dir)):
            if name.endswith(".png"):
                with open(os.path.join(self.out_dir, name), "rb") as f:
                    pages[name] = f.read()
        return pages


def run(build, link, program, out_dir, state=(), device=None, timeout=120):
    """Runs ``program`` (a list; ``device``, by default that of ``link``, is appended) under
    ``quenda-virtual-printer run`` with the printer ``state`` options; the
    pages and the transcript go to ``out_dir``. Python programs find the
    quenda package of this source tree."""
    out_dir = str(out_dir)
    # A socket path must be short; each run has its own, not the default one.
    with tempfile.TemporaryDirectory(prefix="quenda-vp-") as sockets:
        command = [build.virtual_printer, "run", *state, "--out", out_dir]
        command += ["--control", os.path.join(sockets, "control.sock")]
        if link == "parallel":
            command.append("--parallel")
        command += ["--", *program, device or DEVICES[link]]
        environment = dict(os.environ, PYTHONPATH=PYTHON_DIR, PYTHONDONTWRITEBYTECODE="1")
        done = subprocess.run(
            command, env=environment, capture_output=True, text=True, timeout=timeout,
            stdin=subprocess.DEVNULL,
        )
    return Printed(done.returncode, done.stdout, done.stderr, out_dir)


def python(*arguments):
    """A command running this interpreter on a program of the tests."""
    return [sys.executable, *arguments]


def assert_prints_the_c_receipt(printed, c_receipt):
    """``printed``, a sample receipt in another language, printed what receipt.c printed."""
    assert printed.exit_status == 0, printed.err
    assert printed.out == "Cash drawer: open\nDocument: authenticated\n"
    assert printed.out == c_receipt.out
    assert "MERCADO QUENDA" in printed.transcript
    assert printed.transcript == c_receipt.transcript
    # The same pages, drawn alike: the receipt and the authenticated document.
    assert list(printed.pages()) == ["document-001.png", "page-001.png"]
    assert printed.pages() == c_receipt.pages()
