package dev.quenda;

import com.sun.jna.Library;
import com.sun.jna.Memory;
import com.sun.jna.Native;
import com.sun.jna.Pointer;
import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.Charset;
import java.nio.charset.CodingErrorAction;
import java.util.Arrays;
import java.util.EnumSet;
import java.util.List;

/**
 * The printer on one port, opened by the constructor and closed by {@link #close()}:
 *
 * <pre>{@code
 * try (QuendaPrinter printer = new QuendaPrinter("/dev/ttyS0")) {
 *     printer.formatTx("Preço 9,43\n", LetterType.NORMAL, TextStyle.EMPHASIZED);
 *     printer.cutPaper(CutMode.FULL);
 * }
 * }</pre>
 *
 * <p>The device name picks the link: one beginning with {@code /dev/ttyS} the serial port (9600
 * bits per second, 8N1 and XON/XOFF unless a rate is given: 1200, 2400, 4800, 9600, 19200, 38400,
 * 57600 or 115200), one beginning with {@code /dev/parport} the parallel port. Texts are Java
 * strings, converted with the code page given (IBM850, the printer's own, by default); a character
 * it lacks, or a zero character, throws IllegalArgumentException and nothing is sent.
 *
 * <p>One printer per process, used from one thread: the library keeps one process-wide port and
 * takes no lock. A second QuendaPrinter while this one is open throws PrinterInUseException.
 *
 * <p>While the port is open, SIGINT and SIGTERM belong to the library: either releases the port
 * and ends the process with exit status 99 at once, without the JVM's shutdown hooks. Closing puts
 * back the JVM's own handlers that were in force at the open, so that after the close the JVM
 * shuts down on those signals as usual (its shutdown hooks run).
 *
 * <p>Every method throws PortNotOpenException once the printer is closed,
 * ArgumentOutOfRangeException for a value the library refuses (nothing is then sent) and
 * PortFailureException when the port reports a failure.
 */
public final class QuendaPrinter implements AutoCloseable {
    /** The printer's own code page, and the default. */
    public static final Charset CP850 = QuendaLibrary.CP850;

    private static final int[] LIBRARY_SIGNALS = {2, 15}; // SIGINT, SIGTERM on Linux
    private static final int SIGACTION_SIZE = 512; // more than any architecture's struct sigaction
    private static final Object OPENING = new Object();
    private static QuendaPrinter open;

    private final QuendaLibrary library = QuendaLibrary.INSTANCE;
    private final String device;
    private final Charset codePage;
    private final Memory[] savedHandlers = new Memory[LIBRARY_SIGNALS.length];
    private boolean closed = true;

    /** Opens the printer on {@code device} with the printer's code page and the stored serial rate. */
    public QuendaPrinter(String device) {
        this(device, CP850, 0);
    }

    /**
     * Opens the printer on {@code device}; texts are converted with {@code codePage}. A {@code
     * baudRate} other than 0 is set for the serial open first (ArgumentOutOfRangeException when the
     * printer has no such rate).
     */
    public QuendaPrinter(String device, Charset codePage, int baudRate) {
        this.device = device;
        this.codePage = codePage;
        synchronized (OPENING) {
            if (open != null || QuendaLibrary.variable("Tarv_PrinterState") != 0) {
                throw new PrinterInUseException(
                        "a port is already open in this process: the library drives one printer; close it first");
            }
            if (baudRate != 0 && library.Tarv_SetSerBaud(baudRate) != 0) {
                throw new ArgumentOutOfRangeException(
                        "Tarv_SetSerBaud", -2, List.of(baudRate), "not a serial rate of the printer");
            }
            for (int i = 0; i < LIBRARY_SIGNALS.length; i++) {
                savedHandlers[i] = new Memory(SIGACTION_SIZE);
                savedHandlers[i].clear();
                C.INSTANCE.sigaction(LIBRARY_SIGNALS[i], null, savedHandlers[i]);
            }
            int result = library.InitializePort((device + "\0").getBytes(Charset.defaultCharset()));
            if (result != 1) {
                restoreHandlers();
                throw new PortFailureException("InitializePort", result, List.of(device),
                        "the port could not be opened: the name must begin with /dev/ttyS or /dev/parport, "
                                + "and the device must exist and be free");
            }
            closed = false;
            open = this;
        }
    }

    /** The device name given at the open. */
    public String device() {
        return device;
    }

    /** True once the port has been closed. */
    public boolean isClosed() {
        return closed;
    }

    /**
     * Closes the port (ClosePort); closing a closed printer does nothing. Throws
     * PortFailureException when the port cannot be given back: the printer then stays open.
     */
    @Override
    public void close() {
        synchronized (OPENING) {
            if (closed) {
                return;
            }
            int result = library.ClosePort();
            if (result != 1 && QuendaLibrary.variable("Tarv_PrinterState") != 0) {
                throw new PortFailureException("ClosePort", result, List.of(), "the port is still held");
            }
            closed = true;
            open = null;
            restoreHandlers();
        }
    }

    // ---- Settings

    /** Chooses the printer model (ConfigPrinterModel). */
    public void configPrinterModel(PrinterModel model) {
        check("ConfigPrinterModel", List.of(model), () -> library.ConfigPrinterModel(model.code()));
    }

    /** Switches waiting for the end of printing on or off (EnableWaitPrinting). */
    public void enableWaitPrinting(boolean enable) {
        check("EnableWaitPrinting", List.of(enable), () -> library.EnableWaitPrinting(enable ? 1 : 0));
    }

    // ---- Text and raw transmission

    /** Prints {@code text} in the letters and styles given, then resets the styles (FormatTX). */
    public void formatTx(String text, LetterType letterType, TextStyle... styles) {
        EnumSet<TextStyle> on = EnumSet.noneOf(TextStyle.class);
        on.addAll(Arrays.asList(styles));
        List<Object> arguments = List.of(text, letterType, on);
        byte[] data = text(text, "FormatTX", arguments);
        check("FormatTX", arguments, () -> library.FormatTX(data, (short) letterType.code(),
                flag(on, TextStyle.ITALIC), flag(on, TextStyle.UNDERLINED), flag(on, TextStyle.EXPANDED),
                flag(on, TextStyle.EMPHASIZED)));
    }

    /** Prints {@code text} in normal letters, no style. */
    public void formatTx(String text) {
        formatTx(text, LetterType.NORMAL);
    }

    /** Sends {@code text} as it is, in the printer's current styles (TarvosaTX). */
    public void tarvosaTx(String text) {
        byte[] data = text(text, "TarvosaTX", List.of(text));
        check("TarvosaTX", List.of(text), () -> library.TarvosaTX(data));
    }

    /** Sends a raw block, zero bytes included, at most 32767 bytes (CommandTX). */
    public void commandTx(byte[] block) {
        List<Object> arguments = List.of(block.length + " bytes");
        if (block.length > Short.MAX_VALUE) {
            throw new ArgumentOutOfRangeException("CommandTX", -2, arguments, "more than 32767 bytes");
        }
        check("CommandTX", arguments, () -> library.CommandTX(block, (short) block.length));
    }

    /** Sends graphic-character data, a raw block like commandTx (GraphicChar). */
    public void graphicChar(byte[] block) {
        check("GraphicChar", List.of(block.length + " bytes"), () -> library.GraphicChar(block, block.length));
    }

    // ---- Status queries and document authentication

    /** The printer's status (Read_Status); {@link Status#UNREADABLE} when it could not be read. */
    public Status readStatus() {
        return Status.of(query("Read_Status", List.of(), library::Read_Status));
    }

    /** True when a document is inserted (CheckDocInserted); false also when a write failed. */
    public boolean checkDocInserted() {
        return query("CheckDocInserted", List.of(), library::CheckDocInserted) == 1;
    }

    /**
     * Prints {@code text} on an inserted document (AuthenticateDoc), polling once per 20 ms of
     * {@code timeoutMs}. True when printed; false when no document came (or a write failed).
     */
    public boolean authenticateDoc(String text, int timeoutMs) {
        List<Object> arguments = List.of(text, timeoutMs);
        byte[] data = text(text, "AuthenticateDoc", arguments);
        int result = query("AuthenticateDoc", arguments, () -> library.AuthenticateDoc(data, timeoutMs));
        if (result == -2) {
            throw new ArgumentOutOfRangeException("AuthenticateDoc", result, arguments, OUT_OF_RANGE);
        }
        return result == 1;
    }

    /** The cash drawer's state (ReadDrawerStatus); UNKNOWN also when a write failed. */
    public DrawerStatus readDrawerStatus() {
        int result = query("ReadDrawerStatus", List.of(), library::ReadDrawerStatus);
        if (result < 0 || result >= DrawerStatus.values().length) {
            throw new PortFailureException("ReadDrawerStatus", result, List.of(), "an unexpected answer");
        }
        return DrawerStatus.values()[result];
    }

    /** Whether paper lies in the retractable presenter (CheckPaperInPresenter). */
    public PresenterStatus checkPaperInPresenter() {
        int result = query("CheckPaperInPresenter", List.of(), library::CheckPaperInPresenter);
        for (PresenterStatus status : PresenterStatus.values()) {
            if (status.code() == result) {
                return status;
            }
        }
        throw new PortFailureException("CheckPaperInPresenter", result, List.of(), PORT_FAILURE);
    }

    /** Waits for the end of printing when waiting is enabled; returns at once otherwise. No time-out. */
    public void waitPrinting() {
        query("WaitPrinting", List.of(), () -> {
            library.WaitPrinting();
            return 1;
        });
    }

    // ---- Paper handling

    /** Cuts the paper (CutPaper). */
    public void cutPaper(CutMode mode) {
        check("CutPaper", List.of(mode), () -> library.CutPaper(mode.code()));
    }

    /** Sets the lines per slip, 1 to 150 (ConfigSlipSize); thermal model only. */
    public void configSlipSize(int lines) {
        check("ConfigSlipSize", List.of(lines), () -> library.ConfigSlipSize(lines));
    }

    /** Switches the long slip on or off (EnableLongSlip); thermal model only. */
    public void enableLongSlip(boolean enable) {
        check("EnableLongSlip", List.of(enable), () -> library.EnableLongSlip(enable ? 1 : 0));
    }

    /** Switches the retractable presenter on or off (EnableRetractableFcn). */
    public void enableRetractableFcn(boolean enable) {
        check("EnableRetractableFcn", List.of(enable), () -> library.EnableRetractableFcn(enable ? 1 : 0));
    }

    /** Sets the retractable presenter's time-out, 0 to 60 (ConfigureRetractableFcn). */
    public void configureRetractableFcn(int timeout) {
        check("ConfigureRetractableFcn", List.of(timeout), () -> library.ConfigureRetractableFcn(timeout));
    }

    // ---- Barcodes

    /**
     * Sets the layout of the barcodes that follow (ConfigureBarcode): {@code height} 1 to 255 dots,
     * {@code margin} 0 to 575 dots.
     */
    public void configureBarcode(int height, BarWidth width, TextPosition charPosition, BarcodeFont font,
            int margin) {
        check("ConfigureBarcode", List.of(height, width, charPosition, font, margin),
                () -> library.ConfigureBarcode(height, width.code(), charPosition.code(), font.code(), margin));
    }

    /** Medium bars {@code height} dots high, the text below them in the normal font, no margin. */
    public void configureBarcode(int height) {
        configureBarcode(height, BarWidth.MEDIUM, TextPosition.BELOW, BarcodeFont.NORMAL, 0);
    }

    /**
     * Prints a linear barcode of {@code symbology} from {@code code}. The library checks the length
     * and characters the symbology allows; the printer adds any check digit.
     */
    public void printBarcode(Symbology symbology, String code) {
        byte[] data = text(code, symbology.function(), List.of(code));
        check(symbology.function(), List.of(code), () -> switch (symbology) {
            case UPCA -> library.Print_UPCA_Barcode(data);
            case UPCE -> library.Print_UPCE_Barcode(data);
            case EAN13 -> library.Print_EAN13_Barcode(data);
            case EAN8 -> library.Print_EAN8_Barcode(data);
            case CODE39 -> library.Print_CODE39_Barcode(data);
            case ITF -> library.Print_ITF_Barcode(data);
            case CODABAR -> library.Print_CODABAR_Barcode(data);
            case CODE93 -> library.Print_CODE93_Barcode(data);
            case CODE128 -> library.Print_CODE128_Barcode(data);
            case ISBN -> library.Print_ISBN_Barcode(data);
            case MSI -> library.Print_MSI_Barcode(data);
            case PLESSEY -> library.Print_PLESSEY_Barcode(data);
        });
    }

    /**
     * Prints a PDF417 symbol of {@code code} (Print_PDF417_Barcode): {@code ecc} 0 to 8, {@code
     * height} 1 to 8, {@code width} 1 to 4, {@code columns} 0 (the printer chooses) to 30.
     */
    public void printPdf417Barcode(String code, int ecc, int height, int width, int columns) {
        List<Object> arguments = List.of(ecc, height, width, columns, code);
        byte[] data = text(code, "Print_PDF417_Barcode", arguments);
        check("Print_PDF417_Barcode", arguments,
                () -> library.Print_PDF417_Barcode(ecc, height, width, columns, data));
    }

    @Override
    public String toString() {
        return "QuendaPrinter[" + device + ", " + (closed ? "closed" : "open") + "]";
    }

    // ---- Calling the library

    private static final String OUT_OF_RANGE =
            "an argument out of range, or refused for the configured printer model";
    private static final String PORT_FAILURE = "the port reported a failure";

    private interface Call {
        int run();
    }

    private int query(String call, List<?> arguments, Call c) {
        if (closed) {
            throw new PortNotOpenException(call, 0, arguments, "this QuendaPrinter is closed");
        }
        return c.run();
    }

    /** Calls an operation with the result code convention: 1 done, 0 no port or a port failure, -2 out of range. */
    private void check(String call, List<?> arguments, Call c) {
        int result = query(call, arguments, c);
        if (result == 1) {
            return;
        }
        if (result == -2) {
            throw new ArgumentOutOfRangeException(call, result, arguments, OUT_OF_RANGE);
        }
        if (result == 0 && QuendaLibrary.variable("Tarv_PrinterState") == 0) {
            throw new PortNotOpenException(call, result, arguments, "no port is open");
        }
        if (result == 0) {
            throw new PortFailureException(call, result, arguments, PORT_FAILURE);
        }
        throw new ResultException(call, result, arguments, "an unexpected result");
    }

    /** The text for the library's {@code char*}: encoded strictly with the code page, zero-terminated. */
    private byte[] text(String text, String call, List<?> arguments) {
        if (text == null) {
            return null; // the library answers -2
        }
        if (text.indexOf('\0') >= 0) {
            throw new IllegalArgumentException(call + ": a text cannot hold a zero character (the library would stop there)");
        }
        try {
            ByteBuffer bytes = codePage.newEncoder()
                    .onMalformedInput(CodingErrorAction.REPORT)
                    .onUnmappableCharacter(CodingErrorAction.REPORT)
                    .encode(CharBuffer.wrap(text));
            byte[] data = new byte[bytes.remaining() + 1];
            bytes.get(data, 0, data.length - 1);
            return data;
        } catch (CharacterCodingException e) {
            throw new IllegalArgumentException(call + ": " + codePage + " has no byte for a character of \"" + text + "\"", e);
        }
    }

    private static short flag(EnumSet<TextStyle> on, TextStyle style) {
        return (short) (on.contains(style) ? 1 : 0);
    }

    /** Puts back the handlers of the JVM that were in force at the open, where the library left SIG_DFL. */
    private void restoreHandlers() {
        for (int i = 0; i < LIBRARY_SIGNALS.length; i++) {
            C.INSTANCE.sigaction(LIBRARY_SIGNALS[i], savedHandlers[i], null);
        }
    }

    /** The C library's sigaction, to keep the JVM's own handlers across the library's. */
    private interface C extends Library {
        C INSTANCE = Native.load("c", C.class);

        int sigaction(int signal, Pointer action, Pointer previous);
    }
}
