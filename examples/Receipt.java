/*
 * A sample point-of-sale application: prints a complete receipt through libquenda's Java
 * package, as a shop's own program would. It prints the same receipt as receipt.c.
 *
 *   java -cp /usr/share/java/quenda.jar:. Receipt [DEVICE]     DEVICE defaults to /dev/ttyS0
 *
 * A header in expanded emphasized letters, the items and totals, one barcode of each linear
 * symbology and a PDF417, a partial cut, then a look at the cash drawer and an authentication
 * printed on an inserted document. Exits with 0 when everything printed, 1 when the printer could
 * not be opened or a print failed.
 */
import dev.quenda.CutMode;
import dev.quenda.LetterType;
import dev.quenda.QuendaException;
import dev.quenda.QuendaPrinter;
import dev.quenda.Symbology;
import dev.quenda.TextStyle;
import java.util.List;
import java.util.Locale;
import java.util.Map;

public final class Receipt {
    private static final String RULE = "------------------------------------------------\n";
    private static final List<String> ITEMS = List.of(
            "2 x Pao de forma             1,85      3,70\n",
            "1 x Leite meio-gordo 1L      0,89      0,89\n",
            "3 x Iogurte natural          0,45      1,35\n",
            "1 x Cafe moido 250g          3,49      3,49\n");
    private static final List<Map.Entry<Symbology, String>> BARCODES = List.of(
            Map.entry(Symbology.UPCA, "03600029145"),
            Map.entry(Symbology.UPCE, "123456"),
            Map.entry(Symbology.EAN13, "400638133393"),
            Map.entry(Symbology.EAN8, "9638507"),
            Map.entry(Symbology.CODE39, "QUENDA-39"),
            Map.entry(Symbology.ITF, "12345678"),
            Map.entry(Symbology.CODABAR, "A40156B"),
            Map.entry(Symbology.CODE93, "CODE93"),
            Map.entry(Symbology.CODE128, "Quenda-128"),
            Map.entry(Symbology.ISBN, "0-306-40615-2"),
            Map.entry(Symbology.MSI, "1234567"),
            Map.entry(Symbology.PLESSEY, "12AB"));

    private Receipt() {}

    static void printReceipt(QuendaPrinter printer) {
        printer.formatTx("MERCADO QUENDA\n", LetterType.NORMAL, TextStyle.EXPANDED, TextStyle.EMPHASIZED);
        printer.formatTx("Rua das Flores 12 - Lisboa\n", LetterType.CONDENSED);
        printer.formatTx(RULE);
        ITEMS.forEach(printer::formatTx);
        printer.formatTx(RULE);
        printer.formatTx("TOTAL                                 9,43\n", LetterType.NORMAL, TextStyle.EMPHASIZED);
        printer.formatTx("Multibanco                            9,43\n");
        printer.formatTx("Obrigado pela preferencia!\n", LetterType.NORMAL, TextStyle.ITALIC, TextStyle.UNDERLINED);

        // Medium bars 80 dots high, the digits below them, no margin.
        printer.configureBarcode(80);
        for (Map.Entry<Symbology, String> barcode : BARCODES) {
            printer.formatTx(barcode.getKey().label() + "\n");
            printer.printBarcode(barcode.getKey(), barcode.getValue());
            printer.formatTx("\n");
        }
        printer.formatTx("PDF417\n");
        printer.printPdf417Barcode("MERCADO QUENDA|0001|9,43|2026-01-05", 2, 3, 2, 4);
        printer.formatTx("\n");
        printer.cutPaper(CutMode.PARTIAL);

        System.out.println("Cash drawer: " + printer.readDrawerStatus().name().toLowerCase(Locale.ROOT));
        boolean authenticated = printer.authenticateDoc("AUTENTICADO 0001 9,43 EUR", 2000);
        System.out.println("Document: " + (authenticated ? "authenticated" : "not authenticated (no document)"));
    }

    public static void main(String[] args) {
        String device = args.length > 0 ? args[0] : "/dev/ttyS0";
        try (QuendaPrinter printer = new QuendaPrinter(device)) {
            printReceipt(printer);
        } catch (QuendaException error) {
            System.err.println("receipt: " + error.getMessage());
            System.exit(1);
        }
    }
}
