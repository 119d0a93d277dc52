#!/usr/bin/env python3
"""What the live view costs a run: N sample receipts (the library's own bytes)
printed by `quenda-virtual-printer run` on its pseudo-terminal, without and
with `--web` (no browser open), the best wall time of a few rounds and the
printer's peak memory (maximum resident set) for each. A benchmark, run by
hand on a quiet machine (a Release build for figures), never as a test:

    python3 benchmarks/live-view-cost.py BUILD [N [ROUNDS]]

It must be able to make the private mount namespace `run` needs."""

import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time


def one_run(printer, stream, out, web):
    command = [printer, "run", "--out", out, "--control", os.path.join(out, "..", "control.sock")]
    if web:
        command += ["--web", "127.0.0.1:0"]
    command += ["--", "sh", "-c", f'cat "{stream}" > /dev/ttyS0']
    started = time.monotonic()
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - started
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"the run {' '.join(command)} failed")
    return seconds, usage.ru_maxrss / 1024  # MiB


def main():
    build = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    printer = os.path.join(build, "tools", "virtual-printer", "quenda-virtual-printer")
    scratch = tempfile.mkdtemp(prefix="quenda-live-cost-")
    try:
        stream = os.path.join(scratch, "receipts.bin")
        with open(stream, "wb") as f:
            subprocess.run([os.path.join(build, "benchmarks", "quenda_sample_receipts"), str(count)], stdout=f,
                           check=True)
        results = {}
        for web in [False, True] * rounds:
            out = os.path.join(scratch, "out")
            shutil.rmtree(out, ignore_errors=True)
            seconds, memory = one_run(printer, stream, out, web)
            best = results.get(web, (float("inf"), 0))
            results[web] = (min(best[0], seconds), max(best[1], memory))
        plain, live = results[False], results[True]
        print(f"{count} receipts ({os.path.getsize(stream)} bytes), best of {rounds}:")
        print(f"  without --web  {plain[0]:7.2f} s  peak {plain[1]:6.1f} MiB")
        print(f"  with --web     {live[0]:7.2f} s  peak {live[1]:6.1f} MiB")
        print(f"  --web costs {100 * (live[0] / plain[0] - 1):+.1f} % time, {live[1] - plain[1]:+.1f} MiB")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
