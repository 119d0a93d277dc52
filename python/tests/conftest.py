"""The quenda package against the real libquenda.so.1 of a CMake build.

    python3 -m pytest python/tests --build-dir build

Every program that opens a port runs under the build's quenda-virtual-printer,
never on this machine's own ports.
"""

import os
import sys

import pytest

PYTHON_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_DIR = os.path.dirname(PYTHON_DIR)
sys.path.insert(0, PYTHON_DIR)


def pytest_addoption(parser):
    parser.addoption("--build-dir", required=True, help="a CMake build directory of libquenda")
    parser.addoption("--project-version", help="the version of project() in CMakeLists.txt")


class Build:
    """The files of a build that the tests use."""

    def __init__(self, directory):
        self.directory = os.path.abspath(directory)
        self.library = os.path.join(self.directory, "linuxdrv", "libquenda.so.1")
        self.virtual_printer = os.path.join(
            self.directory, "tools", "virtual-printer", "quenda-virtual-printer"
        )
        self.receipt = os.path.join(self.directory, "examples", "receipt")
        self.receipt_cpp = os.path.join(self.directory, "examples", "receipt-cpp")


@pytest.fixture(scope="session")
def build(request):
    built = Build(request.config.getoption("--build-dir"))
    for path in (built.library, built.virtual_printer, built.receipt, built.receipt_cpp):
        if not os.path.exists(path):
            pytest.fail(f"{path} is missing: build the tree first")
    return built


def pytest_sessionfinish(session, exitstatus):
    # As for the C tests: under CI=true a test that could not run fails the run.
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    skipped = len(reporter.stats.get("skipped", [])) if reporter else 0
    if os.environ.get("CI") == "true" and skipped and exitstatus == 0:
        reporter.write_line(f"{skipped} tests skipped; under CI=true a test that cannot run fails the run")
        session.exitstatus = 1
