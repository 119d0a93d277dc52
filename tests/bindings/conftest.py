"""The Pascal and Java bindings against the real libquenda.so.1 of a CMake build.

    python3 -m pytest tests/bindings --build-dir build --language pascal

Every program that opens a port runs under the build's quenda-virtual-printer,
never on this machine's own ports. The running of programs there is the Python
package's tests' own (python/tests/virtual_printer.py).
"""

import os
import sys

import pytest

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE_DIR, "python", "tests"))


def pytest_addoption(parser):
    parser.addoption("--build-dir", required=True, help="a CMake build directory of libquenda")
    parser.addoption("--language", required=True, choices=["pascal", "java"])
    parser.addoption("--java", default="java", help="the java launcher")
    parser.addoption("--jna", default="/usr/share/java/jna.jar", help="JNA's jar")


class Binding:
    """The programs of one language's binding in a build, as commands."""

    def __init__(self, directory, language, java, jna):
        self.directory = os.path.abspath(directory)
        self.language = language
        self.library = os.path.join(self.directory, "linuxdrv", "libquenda.so.1")
        self.virtual_printer = os.path.join(self.directory, "tools", "virtual-printer", "quenda-virtual-printer")
        self.c_receipt = os.path.join(self.directory, "examples", "receipt")
        if language == "pascal":
            self.receipt = [os.path.join(self.directory, "pascal", "receipt")]
            self.scenarios = [os.path.join(self.directory, "tests", "bindings", "scenarios")]
            self.programs = [self.receipt[0], self.scenarios[0]]
        else:
            jars = [os.path.join(self.directory, "java", "quenda.jar"), jna]
            receipt = os.path.join(self.directory, "java", "receipt-java.jar")
            scenarios = os.path.join(self.directory, "tests", "bindings", "scenarios-java.jar")
            launch = [java, "-Djna.library.path=" + os.path.dirname(self.library)]
            self.receipt = launch + ["-cp", os.pathsep.join([receipt, *jars]), "Receipt"]
            self.scenarios = launch + ["-cp", os.pathsep.join([scenarios, *jars]), "Scenarios"]
            self.programs = [*jars, receipt, scenarios]


@pytest.fixture(scope="session")
def binding(request):
    option = request.config.getoption
    built = Binding(option("--build-dir"), option("--language"), option("--java"), option("--jna"))
    for path in (built.library, built.virtual_printer, built.c_receipt, *built.programs):
        if not os.path.exists(path):
            pytest.fail(f"{path} is missing: build the tree first")
    return built
