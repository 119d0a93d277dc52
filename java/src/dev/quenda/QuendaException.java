package dev.quenda;

/** The base of every exception the quenda package throws. */
public class QuendaException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public QuendaException(String message) {
        super(message);
    }
}
