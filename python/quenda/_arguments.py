"""Python values made into the C arguments of the library, refusing what C
would silently change."""

import codecs
import operator

from .errors import ArgumentOutOfRangeError

_LIMITS = {"int": (-(2**31), 2**31 - 1), "short": (-(2**15), 2**15 - 1)}


def check_codepage(codepage):
    """Returns the codec name for ``codepage``; LookupError when Python has none."""
    return codecs.lookup(codepage).name


def text(value, codepage, call):
    """A text argument as bytes: a str encoded with ``codepage`` (strictly: a
    character the code page lacks raises UnicodeEncodeError), bytes as they
    are. A zero byte would end the text early in C, so it is refused."""
    if isinstance(value, str):
        data = value.encode(codepage)
    elif isinstance(value, (bytes, bytearray, memoryview)):
        data = bytes(value)
    else:
        raise TypeError(f"{call}: a text is str or bytes, not {type(value).__name__}")
    if b"\0" in data:
        raise ValueError(f"{call}: a text cannot hold a zero byte (the library would stop there)")
    return data


def block(value, call):
    """A raw block: bytes-like only, sent as it is, zero bytes included."""
    if isinstance(value, str):
        raise TypeError(f"{call}: a block is bytes; encode the str first")
    return bytes(value)


def number(value, c_type, call, arguments):
    """An int that the C parameter ``c_type`` ("int" or "short") can hold."""
    value = operator.index(value)
    low, high = _LIMITS[c_type]
    if not low <= value <= high:
        raise ArgumentOutOfRangeError(
            call, -2, arguments, detail=f"{value} does not fit a C {c_type}"
        )
    return value


def switch(value):
    """A bool as the library's switch: 1 on, 0 off."""
    return 1 if value else 0
