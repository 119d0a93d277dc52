package dev.quenda;

/**
 * A port is already open in this process. The library drives one printer on one port per
 * process: a second {@link QuendaPrinter} cannot be opened while another one (or a port opened
 * through {@link QuendaLibrary}) is open, and the open one is left as it is.
 */
public class PrinterInUseException extends QuendaException {
    private static final long serialVersionUID = 1L;

    public PrinterInUseException(String message) {
        super(message);
    }
}
