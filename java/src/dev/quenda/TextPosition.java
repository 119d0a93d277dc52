package dev.quenda;

/** Where ConfigureBarcode puts a barcode's human-readable text. */
public enum TextPosition {
    NONE,
    ABOVE,
    BELOW,
    BOTH;

    /** The number the library takes or gives for this member. */
    public int code() {
        return ordinal();
    }
}
