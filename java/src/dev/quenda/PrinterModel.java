package dev.quenda;

/** ConfigPrinterModel's model. */
public enum PrinterModel {
    THERMAL,
    /** Refuses the slip settings. */
    DOT_MATRIX;

    /** The number the library takes or gives for this member. */
    public int code() {
        return ordinal();
    }
}
