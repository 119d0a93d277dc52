package dev.quenda;

import java.util.List;

/**
 * Result -2: an argument out of range, or refused for the printer model; nothing was sent. Also
 * thrown, with the same code and before the call, for a number the C parameter's type cannot hold
 * (a value that C would silently cut down to another one).
 */
public class ArgumentOutOfRangeException extends ResultException {
    private static final long serialVersionUID = 1L;

    public ArgumentOutOfRangeException(String call, int code, List<?> arguments, String meaning) {
        super(call, code, arguments, meaning);
    }
}
