package dev.quenda;

import java.util.List;
import java.util.stream.Collectors;

/**
 * A C function of the library answered with a result that is not success: {@link #call()} is the
 * C function's name, {@link #arguments()} the arguments it was given, {@link #code()} its result.
 */
public class ResultException extends QuendaException {
    private static final long serialVersionUID = 1L;

    private final String call;
    private final int code;
    private final transient List<Object> arguments;

    public ResultException(String call, int code, List<?> arguments, String meaning) {
        super(call + "(" + shown(arguments) + ") returned " + code + ": " + meaning);
        this.call = call;
        this.code = code;
        this.arguments = List.copyOf(arguments);
    }

    /** The C function that answered. */
    public String call() {
        return call;
    }

    /** Its result. */
    public int code() {
        return code;
    }

    /** The arguments it was given, as Java values. */
    public List<Object> arguments() {
        return arguments;
    }

    private static String shown(List<?> arguments) {
        return arguments.stream()
                .map(a -> a instanceof String ? "\"" + shorten((String) a) + "\"" : String.valueOf(a))
                .collect(Collectors.joining(", "));
    }

    private static String shorten(String text) {
        return text.length() <= 40 ? text : text.substring(0, 37) + "...";
    }
}
