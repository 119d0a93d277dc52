#!/usr/bin/env python3
"""Browsers that stop reading never keep the printer from exiting.

A program prints a few thousand lines on the virtual printer, run with --web,
while pages hold the event stream open and read nothing after its first
bytes. The printer must end within a second of its program (BOUND seconds,
for a slower build), whatever those pages do, with the transcript written.

    live_view_exit_test.py VIRTUAL_PRINTER [BOUND]

Exits 77 (skipped) when no private mount namespace can be made for
/dev/ttyS0."""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
STALLED_PAGES = 5
LINES = 3000


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def stalled_page(port, secret):
    """An event stream whose reader takes its answer's head and then nothing."""
    page = socket.socket()
    page.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    page.connect(("127.0.0.1", port))
    page.sendall(f"GET /events HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                 f"Cookie: quenda_live_{port}={secret}\r\n\r\n".encode())
    page.settimeout(10)
    if not page.recv(64).startswith(b"HTTP/1.1 200"):
        fail("the event stream was not opened")
    return page


def main():
    virtual_printer = sys.argv[1]
    bound = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0  # seconds
    scratch = tempfile.mkdtemp(prefix="quenda-live-exit-")
    try:
        return run(virtual_printer, scratch, bound)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def run(virtual_printer, scratch, bound):
    go, done = os.path.join(scratch, "go"), os.path.join(scratch, "done")
    os.mkfifo(go)
    os.mkfifo(done)
    # Emphasized on and off around each line: three transcript lines a line.
    script = (f'read start < "{go}"; i=0; while [ $i -lt {LINES} ]; do '
              r"printf '\033EA receipt line %d\n\033F' $i; i=$((i+1)); done > /dev/ttyS0; "
              f'echo ended > "{done}"')
    printer = subprocess.Popen(
        [virtual_printer, "run", "--web", "127.0.0.1:0", "--out", os.path.join(scratch, "out"),
         "--control", os.path.join(scratch, "control.sock"), "--", "sh", "-c", script],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    said = []
    pages = []
    try:
        found = None
        for line in printer.stderr:
            said.append(line)
            found = re.search(r"live view is at http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{32})$", line)
            if found:
                break
        if found is None:
            printer.wait()
            if "cannot put the printer on /dev/ttyS0" in "".join(said):
                print("SKIP: no private mount namespace for /dev/ttyS0")
                return SKIP
            fail("the printer printed no URL: " + "".join(said))
        threading.Thread(target=lambda: said.extend(printer.stderr), daemon=True).start()
        port, secret = int(found.group(1)), found.group(2)
        pages = [stalled_page(port, secret) for _ in range(STALLED_PAGES)]

        with open(go, "w") as f:
            f.write("go\n")
        with open(done) as f:
            f.read()  # the program has printed everything and is ending
        program_ended = time.monotonic()
        status = printer.wait(timeout=30)
        waited = time.monotonic() - program_ended
        if status != 0:
            fail(f"the run ended with {status}: {''.join(said)}")
        if waited >= bound:
            fail(f"the printer ended {waited:.2f} s after its program, held up by pages that read nothing")
        with open(os.path.join(scratch, "out", "transcript.txt")) as f:
            written = f.read()
        if f'"A receipt line {LINES - 1}"' not in written:
            fail("the transcript lacks the last line")
        print(f"PASS: the printer ended {waited * 1000:.0f} ms after its program, "
              f"{STALLED_PAGES} pages reading nothing")
        return 0
    finally:
        for page in pages:
            page.close()
        if printer.poll() is None:
            printer.kill()
            printer.wait()


if __name__ == "__main__":
    sys.exit(main())
