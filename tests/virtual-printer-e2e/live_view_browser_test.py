#!/usr/bin/env python3
"""The live view in a real browser (headless Chromium through chromedriver).

The sample receipt prints twice on the virtual printer, run with --web; the
program waits before each receipt until the test lets it go. The page must
show each page as it completes (while the program still runs), the transcript
line by line, and a click on "drawer open" must make the second receipt's
drawer query answer open. Requests from another origin, under another host
name, or without the page's token must change nothing, and so must a page of
another site that posts a change as a cross-site form would.

    live_view_browser_test.py VIRTUAL_PRINTER RECEIPT ARTEFACT_DIR

Exits 77 (skipped) when chromium, chromedriver or python3-selenium is
missing, or when no private mount namespace can be made for /dev/ttyS0.
Once the run has ended, the compact transcript, the list of pages, a page
opened alone and one downloaded, and the page at 800 px and at a phone's
width are checked. Leaves ARTEFACT_DIR/live-view.png (1400 px) and
live-view-800.png, screenshots of the page at the end."""

import functools
import http.server
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

SKIP = 77
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chromium.remote_connection import ChromiumRemoteConnection
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    skip("python3-selenium is not installed")
if not (os.access(CHROMEDRIVER, os.X_OK) and os.access(CHROMIUM, os.X_OK)):
    skip("chromium and chromium-driver are not installed")


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def post(url, body, headers):
    request = urllib.request.Request(url, data=body.encode(), method="POST", headers=headers)
    try:
        with urllib.request.urlopen(request, timeout=5) as answer:
            return answer.status
    except urllib.error.HTTPError as refused:
        return refused.code


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_chromedriver(port):
    """chromedriver on 127.0.0.1:port, reached by address: a machine without
    /etc/hosts (a fresh CI root) has no name localhost, which selenium's own
    service starter relies on."""
    process = subprocess.Popen([CHROMEDRIVER, f"--port={port}"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return process
        except OSError:
            time.sleep(0.1)
    process.kill()
    fail("chromedriver did not start")


def serve_other_site(directory):
    """Another web site, on a port of its own: its pages have another origin."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def check_compact_view(driver, lines):
    """Runs of style commands fold into one line each, its raw lines a click away."""
    folds = driver.execute_script(
        "return [...document.querySelectorAll('#transcript > li.fold > .summary')].map(b => b.textContent)")
    shown = len(driver.find_elements(By.CSS_SELECTOR, "#transcript > li"))
    if not any(f.startswith("style: normal letters; ") and " off" in f for f in folds):
        fail(f"no folded run of style commands: {folds[:5]}")
    if shown * 2 > lines:
        fail(f"the compact view shows {shown} lines for {lines} commands")
    hidden = driver.execute_script(
        "const fold = document.querySelector('#transcript > li.fold');"
        "const raw = [...fold.querySelectorAll('.raw a')];"
        "const before = raw.every(a => a.offsetParent === null);"
        "fold.querySelector('.summary').click();"
        "return [before, raw.every(a => a.offsetParent !== null), raw.length];")
    if hidden[:2] != [True, True]:
        fail(f"a fold's {hidden[2]} raw lines were not hidden, then shown on a click: {hidden}")


def check_history_and_export(driver, wait, url, out, pages, downloads):
    """Each page listed with its time, opened alone and downloaded as PNG."""
    listed = driver.execute_script(
        "return [...document.querySelectorAll('#page-list li')].map(li => [li.querySelector('a').textContent,"
        " li.querySelector('time').dateTime])")
    if len(listed) != len(pages) or not all(time for _, time in listed):
        fail(f"the page list is {listed}")
    first = pages[0]
    alone = driver.find_element(By.CSS_SELECTOR, f'#page-0 figcaption a[target="_blank"]').get_attribute("href")
    if alone != url + "out/" + first:
        fail(f"page 1 opens alone at {alone}")
    driver.execute_script("arguments[0].click()",
                          driver.find_element(By.CSS_SELECTOR, "#page-0 figcaption a[download]"))
    saved = os.path.join(downloads, first)
    wait.until(lambda d: os.path.exists(saved) and not os.path.exists(saved + ".crdownload"))
    with open(saved, "rb") as got, open(os.path.join(out, first), "rb") as written:
        if got.read() != written.read():
            fail("the downloaded picture is not the page written")
    live_view = driver.current_window_handle
    driver.switch_to.new_window("tab")
    driver.get(alone)
    width = driver.execute_script("const i = document.querySelector('img'); return i && i.naturalWidth")
    driver.close()
    driver.switch_to.window(live_view)
    if width != 592:
        fail(f"the page opened alone shows a picture {width} dots wide")


def check_narrow(driver, artefacts):
    """At 800 px and at a phone's width: nothing wider than the window, the
    pages scaled to it, and no word of the transcript broken across lines."""
    driver.execute_script("const c = document.getElementById('compact'); if (c.checked) c.click();")
    for width in (800, 390):
        driver.set_window_size(width, 1000)
        time.sleep(0.3)
        found = driver.execute_script(r"""
            const view = document.documentElement.clientWidth;
            const wide = [...document.querySelectorAll('header, #controls, fieldset, .sheet, .sheet img, #transcript-tools')]
              .filter(e => e.getBoundingClientRect().right > view + 1).map(e => e.id || e.tagName);
            const broken = [];
            for (const a of document.querySelectorAll('#transcript a')) {
              const text = a.firstChild;
              for (const m of text.data.matchAll(/\S+/g)) {
                const r = document.createRange();
                r.setStart(text, m.index);
                r.setEnd(text, m.index + m[0].length);
                if (r.getClientRects().length > 1) { broken.push(m[0]); break; }
              }
            }
            return [view, document.documentElement.scrollWidth, wide, broken.slice(0, 5),
                    document.querySelectorAll('#transcript a').length];""")
        view, scroll_width, wide, broken, checked = found
        if scroll_width > view or wide:
            fail(f"at {width} px the page is {scroll_width} px wide, wider than the window: {wide}")
        if broken:
            fail(f"at {width} px words of the transcript break across lines: {broken}")
        if checked == 0:
            fail("no transcript line to check")
        if width == 800:
            driver.execute_script("window.scrollTo(0, 0)")
            driver.save_screenshot(os.path.join(artefacts, "live-view-800.png"))
    driver.set_window_size(1400, 1000)


def main():
    virtual_printer, receipt, artefacts = sys.argv[1:4]
    os.makedirs(artefacts, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="quenda-live-view-")
    try:
        return run(virtual_printer, receipt, artefacts, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def run(virtual_printer, receipt, artefacts, scratch):
    out = os.path.join(scratch, "receipts")
    first, second = os.path.join(scratch, "first"), os.path.join(scratch, "second")
    os.mkfifo(first)
    os.mkfifo(second)
    script = f'read go < "{first}"; "{receipt}"; read go < "{second}"; "{receipt}"'
    printer = subprocess.Popen(
        [virtual_printer, "run", "--web", "127.0.0.1:0", "--out", out,
         "--control", os.path.join(scratch, "control.sock"), "--", "sh", "-c", script],
        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    url = None
    stderr_lines = []
    for line in printer.stderr:
        stderr_lines.append(line)
        found = re.search(r"live view is at (http://\S+/\?token=[0-9a-f]{32})$", line)
        if found:
            url = found.group(1)
            break
    if url is None:
        printer.wait()
        said = "".join(stderr_lines)
        if "cannot put the printer on /dev/ttyS0" in said:
            skip("no private mount namespace for /dev/ttyS0: " + said.strip())
        fail("the printer printed no URL with its secret: " + said)
    # Keep reading what it says, so it never blocks on a full pipe.
    threading.Thread(target=lambda: stderr_lines.extend(printer.stderr), daemon=True).start()

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    # The DevTools connection over a pipe, not a TCP port named "localhost".
    for argument in ("--headless=new", "--window-size=1400,1000", "--disable-gpu", "--disable-dev-shm-usage",
                     "--remote-debugging-pipe",
                     "--user-data-dir=" + os.path.join(scratch, "profile")):
        options.add_argument(argument)
    downloads = os.path.join(scratch, "downloads")
    os.mkdir(downloads)
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run as root with it
    released = set()

    def release(fifo):
        with open(fifo, "w") as f:
            f.write("go\n")
        released.add(fifo)

    chromedriver = driver = None
    try:
        driver_port = free_port()
        chromedriver = start_chromedriver(driver_port)
        driver = webdriver.Remote(command_executor=ChromiumRemoteConnection(
            f"http://127.0.0.1:{driver_port}", "goog", "chrome"), options=options)
        # A headless browser saves downloads only where it is told to.
        driver.execute("executeCdpCommand", {"cmd": "Browser.setDownloadBehavior",
                                             "params": {"behavior": "allow", "downloadPath": downloads}})
        wait = WebDriverWait(driver, 30)
        driver.get(url)
        wait.until(lambda d: d.find_element(By.ID, "connection").text == "live")
        secret = url[url.index("=") + 1:]
        url = url[:url.index("?")]  # the browser holds the secret in its cookie now
        cookie_name = "quenda_live_" + url.rstrip("/").rsplit(":", 1)[1]
        cookies = {c["name"]: c for c in driver.get_cookies()}
        if cookies.get(cookie_name, {}).get("value") != secret or not cookies[cookie_name].get("httpOnly") \
                or cookies[cookie_name].get("sameSite") != "Strict":
            fail(f"the browser holds no private cookie of the secret: {cookies}")
        if driver.current_url != url:
            fail(f"the address bar still shows {driver.current_url}")

        def page_shown(number):
            """The picture of page `number` (from 0) is on screen, fully loaded."""
            return driver.execute_script(
                "const s = document.getElementById('page-' + arguments[0]);"
                "return !!s && [...s.querySelectorAll('img')].every(i => i.complete && i.naturalWidth === 592)"
                "  && s.querySelectorAll('img').length > 0;", number)

        # The first receipt: its page appears while the program still runs
        # (it waits on the second fifo), so it came live, not at the end.
        release(first)
        wait.until(lambda d: page_shown(0))
        if printer.poll() is not None:
            fail("the program ended before its second receipt")
        shown_lines = len(driver.find_elements(By.CSS_SELECTOR, "#transcript li"))
        if shown_lines < 20:
            fail(f"only {shown_lines} transcript lines shown after the first receipt")
        if driver.find_element(By.ID, "drawer-open").get_attribute("aria-pressed") != "false":
            fail("the drawer shows open before anyone opened it")

        # While the printer still serves: the first page listed, opened
        # alone and downloaded.
        check_history_and_export(driver, wait, url, out, sorted(f for f in os.listdir(out) if f.endswith(".png")),
                                 downloads)

        # Refused: another origin, another host name (DNS rebinding), no
        # token, each with the secret; and all else right without it.
        token = driver.find_element(By.CSS_SELECTOR, 'meta[name="quenda-token"]').get_attribute("content")
        api = url + "api/set"
        own = url.rstrip("/")
        for headers, why in (
            ({"Origin": "http://evil.example", "X-Quenda-Token": token}, "another origin"),
            ({"Host": "evil.example", "Origin": "http://evil.example", "X-Quenda-Token": token},
             "another host name"),
            ({"Origin": own}, "no token"),
            ({"Origin": own, "X-Quenda-Token": "0" * 32}, "a wrong token"),
            ({"X-Quenda-Token": token}, "no origin"),
            ({"Origin": own, "X-Quenda-Token": token, "Cookie": None}, "no secret"),
        ):
            headers = {"Cookie": cookie_name + "=" + secret, **headers}
            if headers["Cookie"] is None:
                del headers["Cookie"]
            status = post(api, "drawer=open", headers)
            if status != 403:
                fail(f"a change with {why} was answered {status}, not 403")
        # And from a page of another site in the browser itself, as a
        # cross-site form would: the request goes out, the change is refused.
        site = os.path.join(scratch, "other-site")
        os.mkdir(site)
        with open(os.path.join(site, "attack.html"), "w") as f:
            f.write("<!doctype html><title>waiting</title><script>"
                    f"fetch('{api}', {{method: 'POST', mode: 'no-cors', body: 'drawer=open'}})"
                    ".then(() => { document.title = 'sent'; }, () => { document.title = 'failed'; });"
                    "</script>")
        other_site = serve_other_site(site)
        live_view = driver.current_window_handle
        driver.switch_to.new_window("tab")
        driver.get(f"http://127.0.0.1:{other_site.server_address[1]}/attack.html")
        wait.until(lambda d: d.title in ("sent", "failed"))
        if driver.title != "sent":
            fail("the page of another site could not send its request at all")
        driver.close()
        driver.switch_to.window(live_view)
        other_site.shutdown()
        time.sleep(0.5)  # a state event would have come by now
        if driver.find_element(By.ID, "drawer-open").get_attribute("aria-pressed") != "false":
            fail("a request from another site opened the drawer")

        # The click: the state comes back through the events, then the
        # second receipt's drawer query must answer open.
        driver.find_element(By.ID, "drawer-open").click()
        wait.until(lambda d: d.find_element(By.ID, "drawer-open").get_attribute("aria-pressed") == "true")
        release(second)
        wait.until(lambda d: page_shown(1))
        wait.until(lambda d: d.find_element(By.ID, "connection").text == "the run has ended")
        stdout = printer.stdout.read()
        status = printer.wait(timeout=30)
        if status != 0:
            fail(f"the run ended with {status}: {''.join(stderr_lines)}")
        drawers = re.findall(r"Cash drawer: (\w+)", stdout)
        if drawers != ["closed", "open"]:
            fail(f"the drawer queries answered {drawers}, not closed then open")

        # Every page and every transcript line the run wrote, in order, each
        # line linked to a page that is shown.
        pages = sorted(f for f in os.listdir(out) if f.endswith(".png"))
        shown = driver.execute_script(
            "return [...document.querySelectorAll('#sheets img')].map(i => decodeURIComponent(i.src.split('/').pop()))")
        if shown != pages:
            fail(f"the page shows {shown}, the run wrote {pages}")
        with open(os.path.join(out, "transcript.txt")) as f:
            written = f.read().splitlines()
        listed = driver.execute_script(
            "return [...document.querySelectorAll('#transcript li a')].map(a => a.textContent)")
        if listed != written:
            fail(f"the transcript shown ({len(listed)} lines) is not transcript.txt ({len(written)} lines)")
        # Lines after the last page (the receipt's look for a document)
        # printed nothing: they name the page that never came.
        unlinked = driver.execute_script(
            "return [...document.querySelectorAll('#transcript li')]"
            "  .filter(li => !document.getElementById('page-' + li.dataset.page)).map(li => Number(li.dataset.page))")
        if any(page != len(pages) for page in unlinked):
            fail(f"transcript lines link to pages not shown: {sorted(set(unlinked))}")
        counters = {key: driver.find_element(By.ID, key).text for key in ("pages", "commands", "bytes")}
        if counters["pages"] != str(len(pages)) or counters["commands"] != str(len(written)):
            fail(f"the counters show {counters}")

        check_compact_view(driver, len(written))

        latency = driver.execute_script(
            "return [...document.querySelectorAll('#sheets figure')]"
            "  .map(f => f.dataset.announcedAfterCutMs + ' announced, ' + f.dataset.shownAfterCutMs + ' shown')")
        driver.execute_script("document.getElementById('paper').scrollTop = 0")
        shot = os.path.join(artefacts, "live-view.png")
        driver.save_screenshot(shot)
        check_narrow(driver, artefacts)
        print(f"pages shown after their cut (ms): {latency}; screenshot: {shot}")
        print("PASS: live view showed", len(pages), "pages and", len(written), "transcript lines")
        return 0
    except BaseException:
        if driver is not None:
            driver.save_screenshot(os.path.join(artefacts, "live-view-failed.png"))
            try:
                print("the page said:", driver.get_log("browser"))
            except Exception:  # not every driver keeps the log
                pass
        print("the printer said:", "".join(stderr_lines))
        raise
    finally:
        if driver is not None:
            driver.quit()
        if chromedriver is not None:
            chromedriver.terminate()
            chromedriver.wait(timeout=10)
        # A failed run: let the program go on to its end, or stop it.
        for fifo in (first, second):
            if fifo not in released and printer.poll() is None:
                try:
                    descriptor = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
                    os.write(descriptor, b"go\n")
                    os.close(descriptor)
                except OSError:
                    pass  # no one reads it (any more)
        try:
            printer.wait(timeout=30)
        except subprocess.TimeoutExpired:
            printer.terminate()
            try:
                printer.wait(timeout=10)
            except subprocess.TimeoutExpired:
                printer.kill()
                printer.wait()


if __name__ == "__main__":
    sys.exit(main())
