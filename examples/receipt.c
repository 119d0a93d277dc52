/* A sample point-of-sale application: prints a complete receipt through
 * libquenda, as a shop's own program would.
 *
 *   receipt [DEVICE]        DEVICE defaults to /dev/ttyS0
 *
 * A header in expanded emphasized letters, the items and totals, one barcode
 * of each linear symbology and a PDF417, a partial cut, then a look at the
 * cash drawer and an authentication printed on an inserted document.
 * Exits with 0 when everything printed, 1 when the printer could not be
 * opened or a print failed. */
#include <stdio.h>

#include "quenda.h"

enum { NORMAL = 1, CONDENSED = 0, ON = 1, OFF = 0 };

static int failures = 0;

/* Reports a print that the library did not complete. */
static void check(const char* what, int result) {
    if (result == 1) return;
    fprintf(stderr, "receipt: %s failed (result %d)\n", what, result);
    ++failures;
}

static void line(char* text) { check(text, FormatTX(text, NORMAL, OFF, OFF, OFF, OFF)); }

struct barcode {
    const char* label;
    int (*print)(char* code);
    char code[32];
};

int main(int argc, char** argv) {
    char* device = argc > 1 ? argv[1] : "/dev/ttyS0";
    if (InitializePort(device) != 1) {
        fprintf(stderr, "receipt: cannot open the printer on %s\n", device);
        return 1;
    }

    char header[] = "MERCADO QUENDA\n";
    check("header", FormatTX(header, NORMAL, OFF, OFF, ON, ON));
    char address[] = "Rua das Flores 12 - Lisboa\n";
    check("address", FormatTX(address, CONDENSED, OFF, OFF, OFF, OFF));
    line("------------------------------------------------\n");
    line("2 x Pao de forma             1,85      3,70\n");
    line("1 x Leite meio-gordo 1L      0,89      0,89\n");
    line("3 x Iogurte natural          0,45      1,35\n");
    line("1 x Cafe moido 250g          3,49      3,49\n");
    line("------------------------------------------------\n");
    char total[] = "TOTAL                                 9,43\n";
    check("total", FormatTX(total, NORMAL, OFF, OFF, OFF, ON));
    line("Multibanco                            9,43\n");
    char thanks[] = "Obrigado pela preferencia!\n";
    check("thanks", FormatTX(thanks, NORMAL, ON, ON, OFF, OFF));

    /* Medium bars 80 dots high, the digits below them, no margin. */
    check("barcode layout", ConfigureBarcode(80, 1, 2, 0, 0));
    struct barcode barcodes[] = {
        {"UPC-A", Print_UPCA_Barcode, "03600029145"},
        {"UPC-E", Print_UPCE_Barcode, "123456"},
        {"EAN-13", Print_EAN13_Barcode, "400638133393"},
        {"EAN-8", Print_EAN8_Barcode, "9638507"},
        {"Code 39", Print_CODE39_Barcode, "QUENDA-39"},
        {"ITF", Print_ITF_Barcode, "12345678"},
        {"Codabar", Print_CODABAR_Barcode, "A40156B"},
        {"Code 93", Print_CODE93_Barcode, "CODE93"},
        {"Code 128", Print_CODE128_Barcode, "Quenda-128"},
        {"ISBN", Print_ISBN_Barcode, "0-306-40615-2"},
        {"MSI", Print_MSI_Barcode, "1234567"},
        {"Plessey", Print_PLESSEY_Barcode, "12AB"},
    };
    for (size_t i = 0; i < sizeof barcodes / sizeof barcodes[0]; ++i) {
        char label[64];
        snprintf(label, sizeof label, "%s\n", barcodes[i].label);
        line(label);
        check(barcodes[i].label, barcodes[i].print(barcodes[i].code));
        line("\n");
    }
    line("PDF417\n");
    char pdf417[] = "MERCADO QUENDA|0001|9,43|2026-01-05";
    check("PDF417", Print_PDF417_Barcode(2, 3, 2, 4, pdf417));
    line("\n");
    check("cut", CutPaper(0));

    int drawer = ReadDrawerStatus();
    printf("Cash drawer: %s\n", drawer == 1 ? "open" : drawer == 2 ? "closed" : "unknown");

    char stamp[] = "AUTENTICADO 0001 9,43 EUR";
    int authenticated = AuthenticateDoc(stamp, 2000);
    printf("Document: %s\n", authenticated == 1 ? "authenticated" : "not authenticated (no document)");
    if (authenticated != 1 && authenticated != 0) ++failures;

    ClosePort();
    return failures == 0 ? 0 : 1;
}
