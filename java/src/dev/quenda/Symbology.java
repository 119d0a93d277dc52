package dev.quenda;

/**
 * The twelve linear barcodes, numbered as the printer's barcode command (1D 6B m). {@link
 * #function()} is the C function that prints one, {@link #label()} its usual name.
 */
public enum Symbology {
    UPCA(0x00, "Print_UPCA_Barcode", "UPC-A"),
    UPCE(0x01, "Print_UPCE_Barcode", "UPC-E"),
    EAN13(0x02, "Print_EAN13_Barcode", "EAN-13"),
    EAN8(0x03, "Print_EAN8_Barcode", "EAN-8"),
    CODE39(0x04, "Print_CODE39_Barcode", "Code 39"),
    ITF(0x05, "Print_ITF_Barcode", "ITF"),
    CODABAR(0x06, "Print_CODABAR_Barcode", "Codabar"),
    CODE93(0x48, "Print_CODE93_Barcode", "Code 93"),
    CODE128(0x49, "Print_CODE128_Barcode", "Code 128"),
    ISBN(0x15, "Print_ISBN_Barcode", "ISBN"),
    MSI(0x16, "Print_MSI_Barcode", "MSI"),
    PLESSEY(0x17, "Print_PLESSEY_Barcode", "Plessey");

    private final int code;
    private final String function;
    private final String label;

    Symbology(int code, String function, String label) {
        this.code = code;
        this.function = function;
        this.label = label;
    }

    /** The symbology's number in the printer's barcode command. */
    public int code() {
        return code;
    }

    /** The C function that prints it. */
    public String function() {
        return function;
    }

    /** Its usual name. */
    public String label() {
        return label;
    }
}
