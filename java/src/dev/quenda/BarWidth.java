package dev.quenda;

/** ConfigureBarcode's bar width; it also bounds the length of most linear barcodes. */
public enum BarWidth {
    THIN,
    /** The library's initial width. */
    MEDIUM,
    THICK;

    /** The number the library takes or gives for this member. */
    public int code() {
        return ordinal();
    }
}
