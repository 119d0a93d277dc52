/*
 * A call into libquenda.so.1 through the Java binding's JNA interface: what
 * the binding adds per call against C (binding_call_bench). No port is open,
 * so each call does the library's own checks and no I/O. Prints each case's
 * best time per call over five rounds, after rounds that let the JIT compile.
 */
import dev.quenda.QuendaLibrary;

public final class CallCost {
    private static final int CALLS = 2_000_000;

    private CallCost() {}

    private static void measure(String name, Runnable call) {
        double best = Double.MAX_VALUE;
        for (int round = 0; round < 10; round++) {
            long start = System.nanoTime();
            for (int i = 0; i < CALLS; i++) {
                call.run();
            }
            double perCall = (System.nanoTime() - start) / (double) CALLS;
            if (round >= 5) { // the first five warm up
                best = Math.min(best, perCall);
            }
        }
        System.out.printf("%s %.2f%n", name, best);
    }

    public static void main(String[] args) {
        QuendaLibrary library = QuendaLibrary.INSTANCE;
        byte[] text = QuendaLibrary.text("Item 12 ........................... 36,50\n");
        int[] sum = {0};
        measure("NoOpCall", () -> sum[0] += library.SelectDithering(0));
        measure("TextCall", () -> sum[0] += library.TarvosaTX(text));
        if (sum[0] != 0) {
            System.err.println("CallCost: a call answered something else than 0");
        }
    }
}
