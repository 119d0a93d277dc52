package dev.quenda;

/** The styles of FormatTX; each is on when given, off otherwise. */
public enum TextStyle {
    ITALIC,
    UNDERLINED,
    /** Double width. */
    EXPANDED,
    EMPHASIZED
}
