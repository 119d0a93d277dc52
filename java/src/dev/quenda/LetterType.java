package dev.quenda;

/** FormatTX's letters. */
public enum LetterType {
    CONDENSED,
    NORMAL,
    /** Accepted, and printed as {@link #NORMAL}. */
    ELITE;

    /** The number the library takes or gives for this member. */
    public int code() {
        return ordinal();
    }
}
