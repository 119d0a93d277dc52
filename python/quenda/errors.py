"""The exceptions of the quenda package.

Every one derives from :class:`QuendaError`. The library's own answers are
:class:`ResultError` subclasses, each carrying the C function that gave it
(``call``), the arguments it was given (``arguments``) and its result code
(``code``).
"""


class QuendaError(Exception):
    """Base of every error the quenda package raises."""


class LibraryNotFoundError(QuendaError, OSError):
    """libquenda.so.1 could not be loaded.

    ``tried`` lists every place that was tried, each as a pair
    ``(where, why it failed)``; the message says the same.
    """

    def __init__(self, tried):
        self.tried = list(tried)
        lines = ["libquenda.so.1 could not be loaded. Looked in:"]
        lines += [f"  {where}: {why}" for where, why in self.tried]
        lines.append(
            "Install the library (Debian package libquenda1), or name it: "
            "quenda.load(path=...) or quenda.load(build_tree=...)."
        )
        super().__init__("\n".join(lines))


class PrinterInUseError(QuendaError, RuntimeError):
    """A port is already open in this process.

    The library drives one printer on one port per process: a second
    :class:`quenda.Printer` cannot be opened while another one (or a port
    opened through the C functions) is open, and the open one is left as it
    is.
    """


class ResultError(QuendaError):
    """A C function of the library answered with a result that is not success.

    ``call`` is the C function's name (``"CutPaper"``), ``arguments`` the
    arguments it was given, as Python values, and ``code`` its result.
    """

    meaning = "an unexpected result"

    def __init__(self, call, code, arguments=(), detail=None):
        self.call = call
        self.code = code
        self.arguments = tuple(arguments)
        shown = ", ".join(_shorten(repr(a)) for a in self.arguments)
        message = f"{call}({shown}) returned {code}: {self.meaning}"
        if detail:
            message += f" ({detail})"
        super().__init__(message)


class PortNotOpenError(ResultError):
    """Result 0 with no port open: the call reached no printer.

    Also raised, with the code 0 the library would give, for a call on a
    :class:`quenda.Printer` that has been closed; the library is then not
    called at all.
    """

    meaning = "no port is open"


class PortFailureError(ResultError):
    """Result 0 with a port open: the port reported a failure.

    Raised as well when the port cannot be opened (``InitializePort``) or
    closed (``ClosePort``). The pieces of a command written before the failure
    stay written; nothing after it was sent.
    """

    meaning = "the port reported a failure"


class ArgumentOutOfRangeError(ResultError, ValueError):
    """Result -2: an argument out of range, or refused for the printer model.

    Nothing was sent. Also raised, with the same code and before the call,
    for a number that the C parameter's type cannot hold (a value that C
    would silently cut down to another one).
    """

    meaning = "an argument out of range, or refused for the configured printer model"


def _shorten(text, limit=40):
    return text if len(text) <= limit else text[: limit - 3] + "..."
