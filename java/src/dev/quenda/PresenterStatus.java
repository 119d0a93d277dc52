package dev.quenda;

/** CheckPaperInPresenter's answer (0, a failed write, is thrown instead). */
public enum PresenterStatus {
    EMPTY(1),
    HOLDING_PAPER(2),
    UNKNOWN(3);

    private final int code;

    PresenterStatus(int code) {
        this.code = code;
    }

    /** The number the library answers for this member. */
    public int code() {
        return code;
    }
}
