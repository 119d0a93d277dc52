package dev.quenda;

import java.util.List;

/**
 * Result 0 with a port open: the port reported a failure. Thrown as well when the port cannot be
 * opened (InitializePort) or closed (ClosePort). The pieces of a command written before the
 * failure stay written; nothing after it was sent.
 */
public class PortFailureException extends ResultException {
    private static final long serialVersionUID = 1L;

    public PortFailureException(String call, int code, List<?> arguments, String meaning) {
        super(call, code, arguments, meaning);
    }
}
