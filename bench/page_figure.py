#!/usr/bin/env python3
"""The page of figure 7's mix: the bytes a row of `joblist check --format=html` over the 100,000-line
job list of bench/lsp_bench.cpp (LOAD, COPY and SELECT lines and remarks; the example panel and
drive), and the time headless Chromium takes to load it beyond an empty page, measured as
tests/cli/check_pages.py drives it (`chromium --headless=new --dump-dom FILE`). Each load is a new
browser; the loads of the page and of the empty page alternate, and the medians are taken.

Usage: page_figure.py --tool JOBLIST --source CHECKOUT [--runs N] [--page EXISTING.html]..."""
import argparse
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

LINES = 100000
MIX = ["LOAD /MPF/PART1.MPF CG=TURNING #load", "COPY /SPF/L100.SPF NC=NC2",
       "SELECT /MPF/PART1.MPF CH=T_MAIN DISK", "; remark"]


def chromium():
    for name in ("chromium", "chromium-browser"):
        if shutil.which(name):
            return [name, "--headless=new", "--no-sandbox", "--disable-gpu", "--hide-scrollbars"]
    sys.exit("headless Chromium is needed (Debian package chromium)")


def load_seconds(page):
    started = time.perf_counter()
    subprocess.run([*chromium(), "--dump-dom", page.as_uri()], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True, timeout=300)
    return time.perf_counter() - started


def rows_of(text):
    """The rows of job lines: those of the tables of lines, their heading rows aside."""
    tables = re.findall(r'(?s)<table class="lines"[^>]*>.*?</table>', text)
    return sum(table.count("<tr") - 1 for table in tables)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--page", type=pathlib.Path, action="append", default=[],
                        help="also measure this page (e.g. one written by an older command)")
    options = parser.parse_args()
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="page-figure-"))
    try:
        job = scratch / "mix.job"
        job.write_text("".join(MIX[i % 4] + "\n" for i in range(LINES)))
        page = scratch / "check.html"
        source = options.source.resolve()
        with page.open("wb") as out:
            subprocess.run([options.tool, "--panel", str(source / "examples/panel"),
                            "--drive", str(source / "examples/drive"), "check", str(job),
                            "--format=html"], stdout=out, stderr=subprocess.DEVNULL, check=True,
                           env=dict(os.environ, SOURCE_DATE_EPOCH="0"))
        empty = scratch / "empty.html"
        empty.write_text("<!DOCTYPE html>\n<title>empty</title>\n")
        pages = [("check --format=html", page)] + [(str(p), p.resolve()) for p in options.page]
        times = {name: [] for name, _ in pages}
        times["empty page"] = []
        for _ in range(options.runs):
            for name, path in pages:
                times["empty page"].append(load_seconds(empty))
                times[name].append(load_seconds(path))
        base = statistics.median(times["empty page"])
        print(f"empty page: {base * 1000:.0f} ms (median of {len(times['empty page'])})")
        for name, path in pages:
            text = path.read_text(encoding="utf-8")
            rows = rows_of(text)
            took = statistics.median(times[name])
            print(f"{name}: {len(text.encode('utf-8'))} bytes, {rows} rows, "
                  f"{len(text.encode('utf-8')) / max(rows, 1):.0f} bytes a row; load "
                  f"{took * 1000:.0f} ms, {(took - base) * 1000:.0f} ms beyond the empty page "
                  f"(median of {options.runs})")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
