"""The receipt layout and the code page, held to what the C++ interface does:
the shared table of cases (tests/layout/layout_cases.txt) and the conversion
of every letter."""

import os
import subprocess

import pytest

import quenda
from quenda import Align, LetterType, layout

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CASES = os.path.join(SOURCE_DIR, "tests", "layout", "layout_cases.txt")


def read_cases():
    cases = []
    with open(CASES, encoding="utf-8") as table:
        for number, line in enumerate(table.read().split("\n"), start=1):
            if line.startswith("case "):
                operation, *options = line[5:].split()
                cases.append(
                    dict(line=number, operation=operation, inputs=[], expected=[], refused=False,
                         options=dict(o.split("=", 1) for o in options))
                )
            elif line.startswith("<"):
                cases[-1]["inputs"].append(line[2:])
            elif line.startswith("> |"):
                cases[-1]["expected"].append(line[3:-1])
            elif line.startswith("!"):
                cases[-1]["refused"] = True
    return cases


def lay_out(case):
    options = case["options"]
    transliterate = options.get("transliterate") == "yes"
    inputs = [quenda.encode(i, transliterate).data for i in case["inputs"]]
    width = int(options.get("width", "0"))
    operation = case["operation"]
    if operation == "characters_per_line":
        letters = LetterType[options["letters"].upper()]
        return [str(layout.characters_per_line(letters, options.get("expanded") == "yes")).encode()]
    if operation == "wrap":
        return layout.wrap(b"\n".join(inputs), width)
    if operation in ("left", "center", "right"):
        return layout.align(b"\n".join(inputs), width, Align(operation))
    if operation == "left_right":
        return layout.left_right(inputs[0], inputs[1], width, options.get("fill", " ").encode())
    if operation == "rule":
        return [layout.rule(width, options.get("char", "-").encode())]
    if operation == "columns":
        spec = {"l": Align.LEFT, "c": Align.CENTER, "r": Align.RIGHT}
        columns = [layout.Column(int(c[:-1]), spec[c[-1]]) for c in options["columns"].split(",")]
        return layout.columns(inputs, columns, width)
    raise AssertionError(f"line {case['line']}: no operation {operation}")


@pytest.mark.parametrize("case", read_cases(), ids=lambda c: f"line{c['line']}-{c['operation']}")
def test_the_shared_layout_table(case):
    if case["refused"]:
        with pytest.raises(quenda.LayoutError):
            lay_out(case)
    else:
        assert [quenda.decode(line) for line in lay_out(case)] == case["expected"]


def python_code_page_table():
    lines = []
    for code in range(0x80, 0x10000):
        if 0xD800 <= code <= 0xDFFF:
            continue
        try:
            encoded = quenda.encode(chr(code), transliterate=True)
        except quenda.UnmappableLetterError:
            continue
        shown = f"={encoded.data.decode('ascii')}" if encoded.substitutions else f"{encoded.data[0]:02X}"
        lines.append(f"{code:04X} {shown}")
    return lines


def test_every_letter_converts_as_in_the_cpp_interface(build):
    program = os.path.join(build.directory, "tests", "cpp-api", "quenda_code_page_table")
    cpp = subprocess.run([program], capture_output=True, text=True, check=True).stdout.splitlines()
    assert len(cpp) > 128 + 100  # the code page's upper half and the replacements
    assert python_code_page_table() == cpp


def test_a_letter_the_code_page_lacks_is_refused_or_transliterated():
    with pytest.raises(quenda.UnmappableLetterError) as refused:
        quenda.encode("Total 9,43 €")
    assert (refused.value.letter, refused.value.index) == ("€", 11)
    encoded = quenda.encode("“Olá” – 5 €", transliterate=True)
    assert encoded.data == b'"Ol\xa0" - 5 EUR'
    assert [(s.letter, s.index, s.replacement) for s in encoded.substitutions] == [
        ("“", 0, '"'), ("”", 4, '"'), ("–", 6, "-"), ("€", 10, "EUR")
    ]
    with pytest.raises(quenda.UnmappableLetterError):
        quenda.encode("日", transliterate=True)


@pytest.mark.parametrize(
    "code, ready, paper_out, near_end, offline",
    [(24, True, False, False, False), (144, True, False, False, False), (32, False, True, False, False),
     (5, False, False, True, False), (9, False, False, False, True), (79, False, False, False, True),
     (-2, False, False, False, False)],
)
def test_status_answers_alike_on_both_links(code, ready, paper_out, near_end, offline):
    status = quenda.Status(code)
    assert (status.ready, status.paper_out, status.paper_near_end, status.offline) == (
        ready, paper_out, near_end, offline
    )
    assert status.readable == (code != -2)
