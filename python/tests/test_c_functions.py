"""The C layer: quenda.h's functions under their English names, with its
types; loading the library and saying where it looked. Nothing here opens a
port."""

import ctypes
import os
import re
import shutil
import subprocess
import sys

import pytest

import quenda
from quenda import _library

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HEADER = os.path.join(SOURCE_DIR, "linuxdrv", "include", "quenda.h")
C_TYPES = {
    "int": ctypes.c_int,
    "short": ctypes.c_short,
    "unsigned int": ctypes.c_uint,
    "char*": ctypes.c_char_p,
    "void": None,
}


def header_functions():
    """(name, result type, argument types) of every function of quenda.h, in order."""
    with open(HEADER, encoding="utf-8") as f:
        source = re.sub(r"/\*.*?\*/", "", f.read(), flags=re.S)
    functions = []
    for result, name, parameters in re.findall(r"QUENDA_API\s+([\w ]+?)\s+(\w+)\(([^)]*)\);", source):
        arguments = []
        for parameter in parameters.split(","):
            parameter = " ".join(parameter.split())
            if parameter != "void":
                arguments.append(C_TYPES[re.sub(r"\s*\b\w+$", "", parameter).replace(" *", "*")])
        functions.append((name, C_TYPES[result], arguments))
    return functions


def test_the_header_reads_as_expected():
    names = [name for name, _, _ in header_functions()]
    assert len(names) == len(set(names)) and len(names) > 80
    assert {"IniciaPorta", "InitializePort", "FormatTX", "Print_PDF417_Barcode", "Tarv_WaitParPrinting"} <= set(names)


def test_every_function_of_the_header_has_its_english_name_and_types():
    functions = header_functions()
    for index, (name, result, arguments) in enumerate(functions):
        if name in _library.PROTOTYPES:
            assert _library.PROTOTYPES[name] == (result, arguments), name
        else:
            # A Portuguese core name: its English twin follows it, with its types.
            twin, twin_result, twin_arguments = functions[index + 1]
            assert twin in _library.PROTOTYPES, f"{name} has no English name in the C layer"
            assert (twin_result, twin_arguments) == (result, arguments), name
    assert set(_library.PROTOTYPES) <= {name for name, _, _ in functions}


@pytest.fixture(scope="module")
def library(build):
    return quenda.load(build.library)


def test_the_c_functions_take_and_give_the_headers_types(library):
    # No port is open in this process: the library's own answers.
    assert library.Read_Status() == 2**32 - 2  # -2 as an unsigned int
    assert library.CutPaper(1) == 0
    assert library.FormatTX(b"Hi\n", 70000, 0, 0, 0, 0) == 0
    assert library.Tarv_PrinterState == 0 and library.Tarv_BarWidth == 1
    with pytest.raises(ctypes.ArgumentError):
        library.FormatTX("a str is not a char*", 1, 0, 0, 0, 0)


def test_loading_again_gives_the_same_library_and_refuses_another_copy(build, library, tmp_path):
    assert quenda.load() is library
    assert quenda.load(build.library) is library
    assert quenda.load(build_tree=build.directory) is library
    copy = tmp_path / "libquenda.so.1"
    shutil.copy(build.library, copy)
    with pytest.raises(quenda.QuendaError, match="already loaded"):
        quenda.load(copy)


def load_in_a_new_process(code, cwd):
    """Runs ``code`` after ``import quenda`` with no LD_LIBRARY_PATH; its stderr."""
    environment = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
    environment["PYTHONPATH"] = os.path.dirname(os.path.dirname(quenda.__file__))
    done = subprocess.run(
        [sys.executable, "-B", "-c", "import quenda\n" + code],
        cwd=cwd, env=environment, capture_output=True, text=True, timeout=60,
    )
    return done.returncode, done.stderr


def test_a_missing_library_says_where_it_was_looked_for(tmp_path):
    missing = tmp_path / "nowhere" / "libquenda.so.1"
    status, err = load_in_a_new_process(f"quenda.load({str(missing)!r})", tmp_path)
    assert status == 1
    assert "quenda.errors.LibraryNotFoundError: libquenda.so.1 could not be loaded. Looked in:" in err
    assert f"  {missing}: no such file" in err
    assert "dynamic loader" not in err  # a path named is the only place tried


@pytest.fixture
def no_installed_library(tmp_path):
    # In a new process: this one may have loaded the build's copy already.
    status, _ = load_in_a_new_process(f"import ctypes; ctypes.CDLL({_library.SONAME!r})", tmp_path)
    if status == 0:
        pytest.skip("a libquenda.so.1 is installed: the dynamic loader finds it")


def test_the_build_tree_is_tried_first_and_only_when_named(build, tmp_path, no_installed_library):
    empty = tmp_path / "build"
    status, err = load_in_a_new_process(f"quenda.load(build_tree={str(empty)!r})", tmp_path)
    assert status == 1
    looked = err[err.index("Looked in:"):].splitlines()[1:3]
    assert looked[0] == f"  {empty}/linuxdrv/libquenda.so.1: no such file"
    assert looked[1].startswith("  the dynamic loader's search path (LD_LIBRARY_PATH")
    # From inside a build tree, nothing but the dynamic loader is tried unless told.
    status, err = load_in_a_new_process("quenda.load()", build.directory)
    assert status == 1
    assert "linuxdrv" not in err and "the dynamic loader's search path" in err
    status, err = load_in_a_new_process(
        f"print(quenda.load(build_tree={build.directory!r}).Read_Status())", tmp_path
    )
    assert (status, err) == (0, "")


def test_every_status_code_of_the_header_is_a_status():
    # The header's list of unified status codes: one "- **CODE**" item each.
    with open(HEADER, encoding="utf-8") as f:
        section = re.search(r"@section quenda_status .*?(?=@section)", f.read(), re.S).group(0)
    codes = re.findall(r"^ \* - \*\*(-?\d+)\*\*", section, re.M)
    assert sorted(quenda.Status) == sorted(int(c) for c in codes)
    for status in quenda.Status:
        assert status.serial or status.parallel, status
