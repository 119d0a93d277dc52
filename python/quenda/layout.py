"""Receipt lines laid out by hand, since the printer has no alignment or
column commands: the twin of the C++ interface's quenda/layout.hpp.

Every function works on text already in the code page (bytes, as
:func:`quenda.encode` gives them), where one byte is one printed character,
so widths count characters, not UTF-8 bytes. A line never ends in spaces and
carries no line feed.
"""

import enum
from typing import NamedTuple

from .enums import LetterType
from .errors import QuendaError


def characters_per_line(letter_type=LetterType.NORMAL, expanded=False):
    """Characters a line holds on the 80 mm paper (576 dots): normal letters
    are 12 dots wide, condensed ones 9, expanded letters twice as wide."""
    per_line = 64 if LetterType(letter_type) == LetterType.CONDENSED else 48
    return per_line // 2 if expanded else per_line


class Align(enum.Enum):
    LEFT = "left"
    CENTER = "center"
    RIGHT = "right"


class LayoutError(QuendaError, ValueError):
    """A layout that cannot be made: a width below 1, columns wider than the
    line, cells that do not match the columns, a right-hand text with no room."""


class Column(NamedTuple):
    """One column of a table: its width in characters and where its cells sit."""

    width: int
    align: Align = Align.LEFT


def _check_width(width):
    if width < 1:
        raise LayoutError(f"a line width must be 1 or more, not {width}")


def _padded(text, width, align):
    room = max(width - len(text), 0)
    before = room if align == Align.RIGHT else room // 2 if align == Align.CENTER else 0
    return b" " * before + text + b" " * (room - before)


def wrap(text, width):
    """Breaks text into lines of at most ``width`` characters, keeping words
    whole: a line feed starts a new line, runs of spaces fall between words,
    and only a word longer than a line is cut. An empty text is one empty line."""
    _check_width(width)
    lines = []
    for paragraph in bytes(text).split(b"\n"):
        line = b""
        for word in paragraph.split(b" "):
            if not word:
                continue
            if line and len(line) + 1 + len(word) <= width:
                line += b" " + word
                continue
            if line:
                lines.append(line)
            while len(word) > width:
                lines.append(word[:width])
                word = word[width:]
            line = word
        lines.append(line)
    return lines


def align(text, width, where=Align.LEFT):
    """The text wrapped to ``width``, each line placed left, centred (an odd
    space going to the right) or right."""
    return [_padded(line, width, where).rstrip(b" ") for line in wrap(text, width)]


def left_right(left, right, width, fill=b" "):
    """The left text and the right one on a line, the right one at its end:
    with a space between them, or with a run of ``fill`` between spaces
    (b"Caf\\x82 ..... 2,50"). A left text too long for one line wraps, the
    right one ends its last line."""
    _check_width(width)
    right = bytes(right)
    gap = 1 if fill == b" " else 3
    if len(right) + gap >= width:
        raise LayoutError(f"the right-hand text {right!r} leaves no room on a line of {width}")
    lines = wrap(left, width - len(right) - gap)
    run = width - len(lines[-1]) - len(right)
    between = b" " * run if fill == b" " else b" " + fill * (run - 2) + b" "
    lines[-1] += between + right
    return lines


def columns(cells, layout, width):
    """One row of a table: each cell wrapped within its column, the columns one
    space apart; the row is as many lines as its tallest cell."""
    _check_width(width)
    layout = [Column(*c) if not isinstance(c, Column) else c for c in layout]
    if len(cells) != len(layout) or not layout:
        raise LayoutError(f"{len(cells)} cells for {len(layout)} columns")
    total = sum(c.width for c in layout) + len(layout) - 1
    if total > width:
        raise LayoutError(f"the columns take {total} characters, the line {width}")
    wrapped = [wrap(cell, column.width) for cell, column in zip(cells, layout)]
    height = max(len(w) for w in wrapped)
    lines = []
    for row in range(height):
        parts = [
            _padded(w[row] if row < len(w) else b"", column.width, column.align)
            for w, column in zip(wrapped, layout)
        ]
        lines.append(b" ".join(parts).rstrip(b" "))
    return lines


def rule(width, char=b"-"):
    """A rule across the line: ``width`` times the character."""
    _check_width(width)
    return bytes(char) * width
