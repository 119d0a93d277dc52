"""Text to the printer's code page, CP850, refusing or transliterating the
letters it lacks: the twin of the C++ interface's quenda::encode.
"""

from typing import NamedTuple

from .errors import QuendaError

CODEC = "cp850"

# Letters outside CP850 with a plain spelling; the Latin Extended-A letters not
# listed come from _LATIN_EXTENDED_A below. The C++ interface has the same
# table (quenda/code_page.hpp), and a test holds the two together.
_REPLACEMENTS = {
    "\u0132": "IJ", "\u0133": "ij", "\u0149": "'n", "\u0152": "OE", "\u0153": "oe",
    "\u02c6": "^", "\u02dc": "~", "\u2002": " ", "\u2003": " ", "\u2009": " ", "\u200a": " ",
    "\u2010": "-", "\u2011": "-", "\u2012": "-", "\u2013": "-", "\u2014": "-", "\u2015": "-",
    "\u2018": "'", "\u2019": "'", "\u201a": ",", "\u201b": "'", "\u201c": '"', "\u201d": '"',
    "\u201e": '"', "\u2022": "*", "\u2026": "...", "\u2030": "o/oo", "\u2039": "<", "\u203a": ">",
    "\u20ac": "EUR", "\u2122": "TM", "\u2190": "<-", "\u2192": "->", "\u2212": "-",
    "\u2264": "<=", "\u2265": ">=",
}  # fmt: skip

# U+0100 to U+017F, each letter without its accent; "?" where the table above
# (or the code page itself, for U+0131) has the answer.
_LATIN_EXTENDED_A = (
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiI???JjKkkLlLlLlLlLlNnNnNn?NnOoOoOo??RrRrRrSsSsSsSs"
    "TtTtTtUuUuUuUuUuUuWwYyYZzZzZzs"
)
assert len(_LATIN_EXTENDED_A) == 0x80


class UnmappableLetterError(QuendaError, ValueError):
    """A letter the code page lacks, with no replacement or with transliteration
    not asked for. ``letter`` is the letter, ``index`` its place in the text."""

    def __init__(self, letter, index):
        self.letter = letter
        self.index = index
        super().__init__(
            f'the letter "{letter}" (U+{ord(letter):04X}) at index {index} is not in the '
            "printer's code page (CP850)"
        )


class Substitution(NamedTuple):
    """One letter written as its plain replacement."""

    letter: str
    index: int  # its place in the text
    replacement: str


class Encoded(NamedTuple):
    """Text in the code page, one byte per printed character, and the letters
    that were transliterated to get it."""

    data: bytes
    substitutions: tuple


def replacement_of(letter):
    """The plain spelling of a letter the code page lacks, or None."""
    if letter in _REPLACEMENTS:
        return _REPLACEMENTS[letter]
    code = ord(letter)
    if 0x100 <= code < 0x180 and _LATIN_EXTENDED_A[code - 0x100] != "?":
        return _LATIN_EXTENDED_A[code - 0x100]
    return None


def encode(text, transliterate=False):
    """``text`` (a str) in CP850, as an :class:`Encoded`.

    A letter CP850 lacks raises UnmappableLetterError; with ``transliterate``
    it is written as its plain replacement when it has one (€ as EUR, “ ” as
    ", – as -, Ł as L) and listed in the substitutions.
    """
    data = bytearray()
    substitutions = []
    for index, letter in enumerate(text):
        try:
            data += letter.encode(CODEC)
            continue
        except UnicodeEncodeError:
            pass
        replacement = replacement_of(letter) if transliterate else None
        if replacement is None:
            raise UnmappableLetterError(letter, index)
        data += replacement.encode("ascii")
        substitutions.append(Substitution(letter, index, replacement))
    return Encoded(bytes(data), tuple(substitutions))


def decode(data):
    """The str of code-page bytes; every byte is a letter, so this never fails."""
    return bytes(data).decode(CODEC)
