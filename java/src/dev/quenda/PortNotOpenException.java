package dev.quenda;

import java.util.List;

/**
 * Result 0 with no port open: the call reached no printer. Also thrown, with the code 0 the
 * library would give, for a call on a closed {@link QuendaPrinter}; the library is then not called.
 */
public class PortNotOpenException extends ResultException {
    private static final long serialVersionUID = 1L;

    public PortNotOpenException(String call, int code, List<?> arguments, String meaning) {
        super(call, code, arguments, meaning);
    }
}
