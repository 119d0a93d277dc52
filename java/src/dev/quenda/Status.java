package dev.quenda;

/**
 * The unified status code of Read_Status, taken as a signed int. Both links reduce the printer's
 * status to one of these; {@link #serial()} says which bits of the printer's reply byte give the
 * code, {@link #parallel()} which status lines (libieee1284's names), null where that link never
 * gives it. The names say what the code tells in the printer's normal mode: all well is {@link
 * #SERIAL_READY} on the serial link and {@link #PARALLEL_READY} on the parallel one.
 */
public enum Status {
    UNREADABLE(-2,
            "no port open, the status request could not be written, or no reply byte came within half a second",
            "no port open, or libieee1284 could not read the lines"),
    NO_SIGNAL(0, "reply bits 0 to 3 all clear", "all five lines clear: no printer answers"),
    PAPER_NEAR_END(5, "reply bit 2 set, bits 1 and 3 clear", null),
    SERIAL_OFFLINE(9, "reply bit 3 set, bit 1 clear", null),
    SERIAL_READY(24, "reply bit 0 alone set of bits 0 to 3", null),
    PAPER_OUT(32, "reply bit 1 set", "NACK, PERROR and NFAULT set, SELECT clear"),
    PARALLEL_PAPER_ERROR(40, null, "NACK and PERROR set, SELECT and NFAULT clear"),
    PARALLEL_SELECTED_PAPER_ERROR(48, null, "NACK, PERROR, SELECT and NFAULT set"),
    PARALLEL_OFFLINE(79, null, "NACK set with SELECT and PERROR clear; or NACK clear with another line set"),
    PARALLEL_FAULT(128, null, "NACK and SELECT set, NFAULT clear"),
    PARALLEL_READY(144, null, "NACK, SELECT and NFAULT set, PERROR clear");

    private final int code;
    private final String serial;
    private final String parallel;

    Status(int code, String serial, String parallel) {
        this.code = code;
        this.serial = serial;
        this.parallel = parallel;
    }

    /** The unified status code. */
    public int code() {
        return code;
    }

    /** What gives this code on the serial link, or null. */
    public String serial() {
        return serial;
    }

    /** What gives this code on the parallel link, or null. */
    public String parallel() {
        return parallel;
    }

    /** The member of a code; ResultException for a code outside the list. */
    public static Status of(int code) {
        for (Status status : values()) {
            if (status.code == code) {
                return status;
            }
        }
        throw new ResultException("Read_Status", code, java.util.List.of(), "not a unified status code");
    }
}
