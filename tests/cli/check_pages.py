#!/usr/bin/env python3
"""The pages of the joblist command as a browser shows them: each page is written by the command,
loaded by headless Chromium from its file, and the DOM that Chromium built is read back. A page
must reference nothing outside itself, show every text as text (markup and control characters in
a panel's names never become markup), and show what the case expects where it expects it.

Usage: check_pages.py --tool JOBLIST --source CHECKOUT --scratch DIR [--screenshots]"""
import argparse
import html.parser
import pathlib
import re
import shutil
import subprocess
import sys


class Dom(html.parser.HTMLParser):
    """The cells of the tables, each as its classes and text, and the text of every element with
    a class of its own."""

    def __init__(self):
        super().__init__()
        self.rows, self.classed, self.tags = [], [], set()
        self._cell = None
        self._stack = []

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        if tag in ("br", "meta", "link", "img", "input", "hr"):
            if tag == "br":
                self.handle_data("\n")
            return
        classes = dict(attrs).get("class") or ""
        self._stack.append([tag, classes, ""])
        if tag == "tr":
            self.rows.append([])
        if tag in ("td", "th"):
            self._cell = [classes, ""]

    def handle_endtag(self, tag):
        while self._stack:
            opened, classes, text = self._stack.pop()
            if classes:
                self.classed.append((classes, text))
            if self._stack:
                self._stack[-1][2] += text
            if opened == tag:
                break
        if tag in ("td", "th") and self._cell is not None and self.rows:
            self.rows[-1].append((self._cell[0], self._cell[1]))
            self._cell = None

    def handle_data(self, data):
        if self._stack:
            self._stack[-1][2] += data
        if self._cell is not None:
            self._cell[1] += data


def chromium(*arguments):
    for name in ("chromium", "chromium-browser"):
        if shutil.which(name):
            return [name, "--headless=new", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                    *arguments]
    sys.exit("headless Chromium is needed (Debian package chromium)")


def load(page, screenshot=None):
    """The DOM as Chromium built it from the file."""
    if screenshot is not None:
        subprocess.run(chromium("--window-size=1400,1000", f"--screenshot={screenshot}",
                                page.as_uri()), capture_output=True, timeout=120)
    done = subprocess.run(chromium("--dump-dom", page.as_uri()), capture_output=True, text=True,
                          timeout=120)
    dom = Dom()
    dom.feed(done.stdout)
    return done.stdout, dom


def self_contained(text):
    """What in the page's own text would reach outside it."""
    found = re.findall(r"""(?i)\b(?:src|href|action|poster)\s*=|@import|url\(|<link\b""", text)
    return found


def cell(dom, row_name, column):
    for row in dom.rows:
        if row and row[0][1].split("\n")[0].split()[0:1] == [row_name]:
            return row[column] if column < len(row) else None
    return None


def check_example(tool, source, scratch, failures):
    text = write_page(tool, ["--panel", str(source / "examples/panel")], scratch / "example.html")
    dom = load(scratch / "example.html", scratch / "example.png" if SCREENSHOTS else None)[1]
    expect = failures.append
    if self_contained(text):
        expect(f"example: reaches outside itself: {self_contained(text)}")
    sets = [row[0][1].split("\n")[0].split()[0] for row in dom.rows[1:]]
    if sets != ["TURNING", "MILLING", "ALL"]:
        expect(f"example: sets {sets}, not TURNING, MILLING, ALL in the file's order")
    if any(len(row) != 4 for row in dom.rows):
        expect(f"example: rows of {[len(r) for r in dom.rows]} cells, not the set and 3 channels")
    turning, main = cell(dom, "TURNING", 0), cell(dom, "TURNING", 1)
    if not turning or "default set" not in turning[1]:
        expect(f"example: TURNING is not marked the default set: {turning}")
    if not main or "default" not in main[0] or "default channel" not in main[1]:
        expect(f"example: T_MAIN of TURNING is not marked the default channel: {main}")
    all_main = cell(dom, "ALL", 1)
    if not all_main or "default" in all_main[0]:
        expect(f"example: T_MAIN of ALL is marked default: {all_main}")
    gap = cell(dom, "MILLING", 2)
    if not gap or "gap" not in gap[0] or not gap[1].startswith("M_GAP"):
        expect(f"example: M_GAP is not shown as a gap: {gap}")
    if not main or not all(part in main[1] for part in
                           ("en: Main spindle", "gr: Hauptspindel", "NC1 (Lathe)", "channel 1")):
        expect(f"example: T_MAIN lacks its texts in both languages, NC or number: {main}")
    empty = cell(dom, "TURNING", 3)
    if not empty or "empty" not in empty[0] or empty[1].strip():
        expect(f"example: the set without a third channel shows no empty slot: {empty}")


def check_faulty(tool, source, scratch, failures):
    text = write_page(tool, ["--panel", str(source / "tests/cli/fixtures/faulty-panel")],
                      scratch / "faulty.html", status=1)
    dom = load(scratch / "faulty.html")[1]
    errors = [t for classes, t in dom.classed if "error" in classes.split()]
    if not any(re.search(r"NetNames\.ini:15: ChanMenu deactivated: Entry 'ChanNum'", e)
               for e in errors):
        failures.append(f"faulty: the load's fault with its NetNames.ini line is not shown: {errors}")
    if self_contained(text):
        failures.append(f"faulty: reaches outside itself: {self_contained(text)}")


def check_escaping(tool, source, scratch, failures):
    """A panel whose display texts hold markup and control characters, as a hostile or broken
    panel file can."""
    panel = scratch / "odd-panel"
    shutil.rmtree(panel, ignore_errors=True)
    shutil.copytree(source / "examples/panel", panel)
    texts = (panel / "chan_en.txt").read_bytes()
    texts = texts.replace(b"TEXT=Main spindle", b"TEXT=<b>x</b>&\"\x01\x80")
    (panel / "chan_en.txt").write_bytes(texts)
    write_page(tool, ["--panel", str(panel)], scratch / "odd.html")
    dom = load(scratch / "odd.html")[1]
    main = cell(dom, "TURNING", 1)
    if "b" in dom.tags:
        failures.append("escaping: a display text became a <b> element")
    if not main or "en: <b>x</b>&\"\u2401\u20ac" not in main[1]:
        failures.append(f"escaping: the text is not shown as written: {main}")


def write_page(tool, arguments, page, status=0):
    done = subprocess.run([tool, *arguments, "config", "--format=html"], capture_output=True)
    if done.returncode != status:
        raise SystemExit(f"{page.name}: exit status {done.returncode}, not {status}: "
                         f"{done.stderr.decode(errors='replace')}")
    page.write_bytes(done.stdout)
    return done.stdout.decode("utf-8")


SCREENSHOTS = False


def main():
    global SCREENSHOTS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--scratch", required=True, type=pathlib.Path)
    parser.add_argument("--screenshots", action="store_true",
                        help="also write a PNG of each page into the scratch folder")
    options = parser.parse_args()
    SCREENSHOTS = options.screenshots
    options.scratch.mkdir(parents=True, exist_ok=True)
    failures = []
    checks = (check_example, check_faulty, check_escaping)
    for check in checks:
        check(options.tool, options.source.resolve(), options.scratch.resolve(), failures)
    for failure in failures:
        print(failure)
    print(f"{len(checks) - len({f.split(':')[0] for f in failures})} passed, "
          f"{len({f.split(':')[0] for f in failures})} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
