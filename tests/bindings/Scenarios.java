/*
 * Programs that the binding tests run on the virtual printer:
 *
 *   java Scenarios NAME DEVICE
 *
 * Each prints what it saw as one JSON object per line.
 */
import com.sun.jna.Library;
import com.sun.jna.Native;
import com.sun.jna.NativeLibrary;
import dev.quenda.BarWidth;
import dev.quenda.BarcodeFont;
import dev.quenda.QuendaLibrary;
import dev.quenda.PortFailureException;
import dev.quenda.QuendaPrinter;
import dev.quenda.ResultException;
import dev.quenda.Status;
import dev.quenda.Symbology;
import dev.quenda.TextPosition;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.charset.StandardCharsets;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.TreeSet;
import java.util.function.Consumer;
import java.util.stream.Collectors;

public final class Scenarios {
    private interface C extends Library {
        C INSTANCE = Native.load("c", C.class);

        int kill(int pid, int signal);
    }

    private static final int SIGTERM = 15;

    private Scenarios() {}

    private static void report(String json) {
        System.out.println("{" + json + "}");
        System.out.flush();
    }

    /** What calling {@code call} threw, or that it threw nothing. */
    private static String refusal(Consumer<QuendaPrinter> call, QuendaPrinter printer) {
        try {
            call.accept(printer);
        } catch (ResultException error) {
            return String.format("\"error\": \"%s\", \"call\": \"%s\", \"code\": %d",
                    error.getClass().getSimpleName(), error.call(), error.code());
        } catch (RuntimeException error) {
            return String.format("\"error\": \"%s\"", error.getClass().getSimpleName());
        }
        return "\"error\": null";
    }

    private static final Map<String, Consumer<QuendaPrinter>> OUT_OF_RANGE = new LinkedHashMap<>();

    static {
        OUT_OF_RANGE.put("151 lines per slip", p -> p.configSlipSize(151));
        OUT_OF_RANGE.put("barcode height 0", p -> p.configureBarcode(0));
        OUT_OF_RANGE.put("barcode margin 576",
                p -> p.configureBarcode(80, BarWidth.MEDIUM, TextPosition.BELOW, BarcodeFont.NORMAL, 576));
        OUT_OF_RANGE.put("EAN-13 of three digits", p -> p.printBarcode(Symbology.EAN13, "123"));
        OUT_OF_RANGE.put("Code 39 mixing cases", p -> p.printBarcode(Symbology.CODE39, "Ab"));
        OUT_OF_RANGE.put("PDF417 of 31 columns", p -> p.printPdf417Barcode("x", 2, 3, 2, 31));
        OUT_OF_RANGE.put("presenter time-out 61", p -> p.configureRetractableFcn(61));
        OUT_OF_RANGE.put("authentication time-out 0", p -> p.authenticateDoc("x", 0));
        OUT_OF_RANGE.put("a block of 32768 bytes", p -> p.commandTx(new byte[32768]));
        OUT_OF_RANGE.put("graphic data of 32768 bytes", p -> p.graphicChar(new byte[32768]));
    }

    private static void killSelf() {
        C.INSTANCE.kill((int) ProcessHandle.current().pid(), SIGTERM);
    }

    public static void main(String[] args) throws InterruptedException {
        String name = args[0];
        String device = args[1];
        switch (name) {
            case "names" -> {
                // The raw interface's functions, each found in the library.
                NativeLibrary library = NativeLibrary.getInstance(QuendaLibrary.SONAME);
                TreeSet<String> names = new TreeSet<>();
                for (Method method : QuendaLibrary.class.getDeclaredMethods()) {
                    if (!Modifier.isStatic(method.getModifiers())) {
                        library.getFunction(method.getName());
                        names.add(method.getName());
                    }
                }
                report("\"functions\": [" + names.stream().map(n -> "\"" + n + "\"").collect(Collectors.joining(", ")) + "]");
            }
            case "out_of_range" -> {
                try (QuendaPrinter printer = new QuendaPrinter(device)) {
                    OUT_OF_RANGE.forEach((label, call) ->
                            report("\"case\": \"" + label + "\", " + refusal(call, printer)));
                    printer.formatTx("still open\n");
                }
            }
            case "status" -> {
                QuendaPrinter printer = new QuendaPrinter(device);
                try (printer) {
                    Status status = printer.readStatus();
                    QuendaLibrary raw = QuendaLibrary.INSTANCE;
                    report(String.format("\"status\": \"%s\", \"code\": %d, \"Read_Status\": %d, \"Le_Status\": %d",
                            status.name(), status.code(), raw.Read_Status(), raw.Le_Status()));
                }
                report("\"closed\": {" + refusal(p -> p.configSlipSize(151), printer) + "}");
            }
            case "code_page" -> {
                try (QuendaPrinter printer = new QuendaPrinter(device)) {
                    printer.formatTx("Preço\n");
                    report("\"unencodable\": {" + refusal(p -> p.formatTx("9,43 €\n"), printer)
                            + "}, \"zero_byte\": {" + refusal(p -> p.formatTx("a\0b\n"), printer) + "}");
                }
                try (QuendaPrinter printer = new QuendaPrinter(device, StandardCharsets.ISO_8859_1, 0)) {
                    printer.formatTx("Preço latin-1\n");
                }
            }
            case "sigterm_while_open" -> {
                QuendaPrinter printer = new QuendaPrinter(device);
                Runtime.getRuntime().addShutdownHook(new Thread(() -> report("\"hook\": \"ran\"")));
                printer.formatTx("x\n");
                report("\"before\": \"SIGTERM\"");
                killSelf();
                Thread.sleep(5000);
                report("\"after\": \"SIGTERM\""); // not reached: the library ends the process
            }
            case "sigterm_after_close" -> {
                Runtime.getRuntime().addShutdownHook(new Thread(() -> report("\"hook\": \"ran\"")));
                // A serial port that does not open: the JVM's handler survives that too.
                try {
                    new QuendaPrinter("/dev/ttyS9").close();
                    report("\"opened\": \"/dev/ttyS9\"");
                } catch (PortFailureException expected) {
                    // as it should
                }
                try (QuendaPrinter printer = new QuendaPrinter(device)) {
                    printer.formatTx("x\n");
                }
                killSelf();
                Thread.sleep(5000);
                report("\"after\": \"SIGTERM\""); // not reached: the JVM shuts down
            }
            default -> {
                System.err.println("Scenarios: no scenario " + name);
                System.exit(2);
            }
        }
    }
}
