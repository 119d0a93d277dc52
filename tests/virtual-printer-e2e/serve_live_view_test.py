#!/usr/bin/env python3
"""`serve --web`: the live view of the printer on its raw sockets, over plain
HTTP (no browser). A job on the serial socket shows as lines and a page on
the events; a change posted with the page's token opens the drawer, and the
next drawer query on the serial socket answers open.

    serve_live_view_test.py VIRTUAL_PRINTER"""

import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


class Events:
    """Reads /events on a thread of its own and keeps every event."""

    def __init__(self, url, cookie):
        self.events = []
        self.lock = threading.Lock()
        self.stream = urllib.request.urlopen(
            urllib.request.Request(url + "events", headers={"Cookie": cookie}), timeout=30)
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        name = None
        for raw in self.stream:
            line = raw.decode().rstrip("\n")
            if line.startswith("event: "):
                name = line[7:]
            elif line.startswith("data: ") and name:
                with self.lock:
                    self.events.append((name, json.loads(line[6:])))

    def wait_for(self, test, what):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            with self.lock:
                found = [data for name, data in self.events if test(name, data)]
            if found:
                return found[-1]
            time.sleep(0.05)
        fail("no event showed " + what)


def main():
    virtual_printer = sys.argv[1]
    scratch = tempfile.mkdtemp(prefix="quenda-serve-live-")
    try:
        printer = subprocess.Popen(
            [virtual_printer, "serve", "--sockets", os.path.join(scratch, "s"), "--out",
             os.path.join(scratch, "out"), "--web", "127.0.0.1:0"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            return check(printer, scratch)
        finally:
            if printer.poll() is None:
                printer.send_signal(signal.SIGTERM)
            printer.wait(timeout=30)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def check(printer, scratch):
    url = secret = None
    for line in printer.stderr:
        found = re.search(r"live view is at (http://\S+/)\?token=([0-9a-f]{32})$", line)
        if found:
            url, secret = found.group(1), found.group(2)
            break
    if url is None:
        fail("serve printed no URL with its secret")
    printer.stdout.readline()  # "serving ...": the sockets listen
    # What a browser that opened the URL holds from then on.
    cookie = "quenda_live_" + url.rstrip("/").rsplit(":", 1)[1] + "=" + secret
    events = Events(url, cookie)

    serial = socket.socket(socket.AF_UNIX)
    serial.connect(os.path.join(scratch, "s", "serial.sock"))
    serial.sendall(b"Hi\n\x1b\x6d")
    page = events.wait_for(lambda name, data: name == "page", "the page")
    if page["title"] != "page 1" or page["files"] != ["page-001.png"]:
        fail(f"the page event is {page}")
    texts = [data["text"] for name, data in events.events if name == "line"]
    if texts[:2] != ['text "Hi"', "0A  line feed"]:
        fail(f"the lines are {texts}")
    picture_request = urllib.request.Request(url + "out/page-001.png", headers={"Cookie": cookie})
    with urllib.request.urlopen(picture_request, timeout=10) as picture:
        if picture.read(8) != b"\x89PNG\r\n\x1a\n":
            fail("the page's picture is not a PNG")

    html = urllib.request.urlopen(url + "?token=" + secret, timeout=10).read().decode()
    token = re.search(r'name="quenda-token" content="([0-9a-f]{32})"', html).group(1)
    change = urllib.request.Request(url + "api/set", data=b"drawer=open", method="POST",
                                    headers={"Origin": url.rstrip("/"), "X-Quenda-Token": token, "Cookie": cookie})
    with urllib.request.urlopen(change, timeout=10) as answer:
        if answer.read() != b"ok\n":
            fail("the change was not taken")
    events.wait_for(lambda name, data: name == "state" and "drawer=open" in data["settings"], "the drawer open")

    # Drawer mode, one status request: bit 0 set is the drawer open.
    serial.sendall(b"\x1b\x62\x01\x05\x00")
    serial.settimeout(10)
    reply = serial.recv(1)
    if reply != b"\x01":
        fail(f"the drawer query answered {reply!r}, not open (01)")
    serial.close()
    print("PASS: serve's live view showed the page and its lines, and its change opened the drawer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
