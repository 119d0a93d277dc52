package dev.quenda;

/** ReadDrawerStatus's answer. */
public enum DrawerStatus {
    /** A status outside the drawer's four, or a write failed. */
    UNKNOWN,
    OPEN,
    CLOSED;

    /** The number the library takes or gives for this member. */
    public int code() {
        return ordinal();
    }
}
