package dev.quenda;

/** CutPaper's mode. */
public enum CutMode {
    PARTIAL,
    FULL;

    /** The number the library takes or gives for this member. */
    public int code() {
        return ordinal();
    }
}
