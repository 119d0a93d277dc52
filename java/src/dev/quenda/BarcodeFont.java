package dev.quenda;

/** The font of a barcode's human-readable text. */
public enum BarcodeFont {
    NORMAL,
    CONDENSED;

    /** The number the library takes or gives for this member. */
    public int code() {
        return ordinal();
    }
}
