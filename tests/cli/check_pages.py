#!/usr/bin/env python3
"""The pages of the joblist command as a browser shows them: each page is written by the command,
loaded by headless Chromium from its file, and the DOM that Chromium built is read back. A page
must reference nothing outside itself, show every text as text (markup and control characters in
a panel's names or a job line never become markup), and show what the case expects where it
expects it. The pages of run, scan and check are held to the text output of the same command: every
job line a row, the CommandFile in the rows' command lines, every diagnostic at its line's row and
linked to it, the counts of the rows, and a header that names the command, the date, the panel, the
drive and the NC variables with the SHA-256 of each file read.

With --wine-tool the header of joblist.exe's page is checked too, under Wine in the prefix given.

Usage: check_pages.py --tool JOBLIST --source CHECKOUT --scratch DIR [--screenshots]
                      [--wine-tool JOBLIST.EXE --wine-prefix PREFIX]"""
import argparse
import datetime
import hashlib
import html.parser
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "common"))
import panels  # noqa: E402


# Attributes that make a browser fetch or open something else.
REFERENCES = {"src", "srcset", "href", "xlink:href", "action", "formaction", "poster", "data",
              "background", "cite", "longdesc", "usemap", "manifest", "ping", "codebase", "archive"}


class Dom(html.parser.HTMLParser):
    """The cells of the tables, each as its classes, its text and the classed elements in it;
    the text of every element with a class of its own; the sections with their heading and rows;
    every attribute that references something, and the attributes of each element by its id."""

    def __init__(self):
        super().__init__()
        self.rows, self.row_classes, self.classed, self.tags = [], [], [], set()
        self.row_attributes, self.row_tables = [], []
        self.sections, self.references, self.ids = [], [], {}
        self.links = []  # (href, text, the id of the row it stands in)
        self.terms = []  # each dt with the text of its dd
        self._term = None
        self._cell = None
        self._stack = []
        self._tables = []
        self._link = None

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        values = dict(attrs)
        # A link to a place in the page itself is no reference outside it.
        self.references += [(tag, name, value) for name, value in attrs
                            if (name in REFERENCES and not (name == "href" and
                                                            (value or "").startswith("#"))) or
                            "url(" in (value or "")]
        if "id" in values:
            if values["id"] in self.ids:
                self.duplicate_ids = getattr(self, "duplicate_ids", []) + [values["id"]]
            self.ids[values["id"]] = values
        if tag == "table":
            self._tables.append(values.get("class") or "")
        if tag == "a" and "href" in values:
            row = self.row_attributes[-1].get("id") if self.row_attributes else None
            self._link = [values["href"], "", row if self._cell is not None else None]
        if tag == "section":
            self.sections.append(["", []])
        if tag in ("br", "meta", "link", "img", "input", "hr"):
            if tag == "br":
                self.handle_data("\n")
            return
        classes = dict(attrs).get("class") or ""
        self._stack.append([tag, classes, ""])
        if tag == "tr":
            self.rows.append([])
            self.row_classes.append(classes.split())
            self.row_attributes.append(values)
            self.row_tables.append(self._tables[-1] if self._tables else "")
            if self.sections:
                self.sections[-1][1].append((classes.split(), self.rows[-1], self.row_tables[-1],
                                             values))
        if tag in ("td", "th"):
            self._cell = [classes, "", [], "", tag]

    def handle_endtag(self, tag):
        if tag == "table" and self._tables:
            self._tables.pop()
        if tag == "a" and self._link is not None:
            self.links.append(tuple(self._link))
            self._link = None
        while self._stack:
            opened, classes, text = self._stack.pop()
            if classes:
                self.classed.append((classes, text))
                if self._cell is not None and opened not in ("td", "th"):
                    self._cell[2].append((classes.split(), text))
            if opened == "dt":
                self._term = text
            if opened == "dd":
                self.terms.append((self._term, text.strip()))
            if opened == "h2" and self.sections and not self.sections[-1][0]:
                self.sections[-1][0] = text
            if self._stack:
                self._stack[-1][2] += text
            if opened == tag:
                break
        if tag in ("td", "th") and self._cell is not None and self.rows:
            self.rows[-1].append(tuple(self._cell))
            self._cell = None

    def handle_data(self, data):
        if self._stack:
            self._stack[-1][2] += data
        if self._link is not None:
            self._link[1] += data
        if self._cell is not None:
            self._cell[1] += data
            # The cell's own text: not inside an element of its own (br aside).
            if self._stack and self._stack[-1][0] in ("td", "th"):
                self._cell[3] += data


def chromium(*arguments):
    for name in ("chromium", "chromium-browser"):
        if shutil.which(name):
            return [name, "--headless=new", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                    *arguments]
    sys.exit("headless Chromium is needed (Debian package chromium)")


def load(page, screenshot=None, window=None, fragment=""):
    """The DOM as Chromium built it from the file (scrolled to the fragment, when one is given)."""
    if screenshot is not None:
        subprocess.run(chromium("--window-size=1400,1000", f"--screenshot={screenshot}",
                                page.as_uri()), capture_output=True, timeout=120)
        # As printed: A4, the page's print styles.
        pdf = screenshot.with_suffix(".pdf")
        subprocess.run(chromium("--no-pdf-header-footer", f"--print-to-pdf={pdf}", page.as_uri()),
                       capture_output=True, timeout=120)
    sized = [f"--window-size={window}"] if window else []
    done = subprocess.run(chromium(*sized, "--dump-dom", page.as_uri() + fragment),
                          capture_output=True, text=True, timeout=120)
    dom = Dom()
    dom.feed(done.stdout)
    return done.stdout, dom


def self_contained(text):
    """What in the page's own text would reach outside it."""
    found = re.findall(r"""(?i)\b(?:src|href(?!="#)|action|poster)\s*=|@import|url\(|<link\b""",
                       text)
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
    panel = scratch / "faulty-panel"
    shutil.rmtree(panel, ignore_errors=True)
    panels.write_panel(source / "tests/cli/fixtures/faulty-panel", panel, source=source)
    text = write_page(tool, ["--panel", str(panel)], scratch / "faulty.html", status=1)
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


DIAGNOSTIC = re.compile(r"^(?P<file>.+?):(?P<line>\d+):(?P<column>\d+): "
                        r"(?P<severity>error|warning|note): (?P<message>.*?)"
                        r"(?: \[(?P<code>[^]]+)\])?$")


def example_options(source):
    return ["--panel", str(source / "examples/panel"), "--drive", str(source / "examples/drive"),
            "--nc-variables", str(source / "examples/ncvars.ini")]


def run_tool(tool, source, arguments, env=None):
    """The command run from the checkout, so that job lists are named as in the examples."""
    return subprocess.run([tool, *arguments], capture_output=True, cwd=source, timeout=120,
                          env=dict(os.environ, **(env or {})))


def job_page(tool, source, scratch, arguments, name, status, env=None):
    """The page of run, scan or check, written and loaded; its text, DOM and stderr."""
    done = run_tool(tool, source, [*arguments, "--format=html"], env)
    page = scratch / f"{name}.html"
    page.write_bytes(done.stdout)
    if done.returncode != status:
        raise SystemExit(f"{name}: exit status {done.returncode}, not {status}: "
                         f"{done.stderr.decode(errors='replace')}")
    dom = load(page, scratch / f"{name}.png" if SCREENSHOTS else None)[1]
    return done.stdout.decode("utf-8"), dom, done.stderr.decode("utf-8")


COLUMNS = ("where", "text", "commands", "diagnostics", "questions")


def line_rows(rows):
    """The rows of job lines (the body of a table of lines), each as its classes, its cells by
    their column, and its id."""
    return [(classes, dict(zip(COLUMNS, cells)), attributes.get("id"))
            for classes, cells, table, attributes in rows
            if table == "lines" and cells and cells[0][4] == "td"]


def page_rows(dom):
    return list(zip(dom.row_classes, dom.rows, dom.row_tables, dom.row_attributes))


def file_lines(path):
    return path.read_bytes().decode("cp1252").replace("\r\n", "\n").split("\n")[:-1]


def commands_of(row):
    """The command lines of a row: the cell's own text, a line each."""
    return [line for line in row[1]["commands"][3].split("\n") if line]


def questions_of(row, dom):
    """What the row's questions say, each as the table of questions holds it."""
    asked = {attributes.get("id"): cells for _, cells, table, attributes in page_rows(dom)
             if table == "questions"}
    return [" ".join(cell[1] for cell in asked.get(href[1:], []))
            for href, _, row_id in dom.links if row_id == row[2] and href.startswith("#") and
            href[1:] in asked]


def check_lines(name, rows, job_list, failures):
    """Every line of the job list is a row, in order, numbered with its line."""
    expected = file_lines(job_list)
    shown = [(cells["where"][3].split()[0], cells["text"][3]) for _, cells, _ in rows]
    wanted = [(str(number), text) for number, text in enumerate(expected, 1)]
    if shown != wanted:
        failures.append(f"{name}: the rows are {shown}, not the lines of {job_list.name}: {wanted}")


def check_diagnostics(name, dom, sections, text_output, failures):
    """Each diagnostic of the text output stands in its job list's section, at the row of its
    line, with its message, column and code, its severity a link to that row; its notes with it."""
    last = None
    for line in text_output.splitlines():
        found = DIAGNOSTIC.match(line)
        if not found:
            continue
        rows = dict((cells["where"][3].split()[0], (cells, row_id))
                    for _, cells, row_id in line_rows(sections.get(found["file"], [])))
        cells, row_id = rows.get(found["line"], (None, None))
        where = f"{found['file']}:{found['line']}"
        if cells is None:
            failures.append(f"{name}: no row of {where} for: {line}")
            continue
        if found["severity"] == "note":
            if last is None or f"note {found['message']}" not in last:
                failures.append(f"{name}: the note is not at its diagnostic at {where}: {line}")
            continue
        shown = [text for classes, text in cells["diagnostics"][2]
                 if found["severity"] in classes]
        wanted = [f"column {found['column']}: {found['message']}",
                  f"[{found['code']}]" if found["code"] else ""]
        matching = [text for text in shown if all(part in text for part in wanted)]
        if not matching:
            failures.append(f"{name}: {found['severity']} {wanted} not at the row of {where}: "
                            f"{shown}")
        last = matching[0] if matching else None
        links = [href for href, text, at in dom.links if at == row_id and
                 text == found["severity"]]
        if not row_id or f"#{row_id}" not in links:
            failures.append(f"{name}: the {found['severity']} at {where} does not link to its "
                            f"row {row_id}: {links}")


def check_reaches_nothing(name, text, dom, failures):
    if self_contained(text) or dom.references:
        failures.append(f"{name}: reaches outside itself: {self_contained(text)} {dom.references}")
    if dom.ids.get("text-filter", {"hidden": ""}).get("hidden") is not None:
        failures.append(f"{name}: the script did not show the text filter")
    if getattr(dom, "duplicate_ids", None):
        failures.append(f"{name}: ids used twice: {dom.duplicate_ids[:5]}")
    missing = [href for href, _, _ in dom.links if href[1:] not in dom.ids]
    if missing:
        failures.append(f"{name}: links to nothing on the page: {missing[:5]}")


def passed_over(text):
    """A line without a token, as the library splits it: blank up to its first ( ; or #."""
    return re.split(r"[(;#]", text, maxsplit=1)[0].strip(" \t") == ""


def check_counts(name, dom, rows, failures):
    """The counts above the rows are the rows' own; comments and blank lines are counted apart
    from the lines that wrote nothing, and are not among them."""
    diagnosed = sum(1 for _, cells, _ in rows if cells["diagnostics"][1].strip())
    comments = [cells["where"][3].split()[0] for _, cells, _ in rows
                if passed_over(cells["text"][3])]
    silent = [cells["where"][3].split()[0] for _, cells, _ in rows
              if not cells["commands"][3].strip() and not passed_over(cells["text"][3])]
    marked = [cells["where"][3].split()[0] for classes, cells, _ in rows if "silent" in classes]
    marked_comments = [cells["where"][3].split()[0] for classes, cells, _ in rows
                       if "comment" in classes]
    if marked != silent or marked_comments != comments:
        failures.append(f"{name}: rows {marked} marked as writing nothing and {marked_comments} "
                        f"as comments, not {silent} and {comments}")
    counts = [t for c, t in dom.classed if "counts" in c.split()]
    wanted = (f"{len(rows)} lines read, {diagnosed} with diagnostics, {len(silent)} wrote "
              f"nothing, {len(comments)} comment{'' if len(comments) == 1 else 's'} or blank "
              f"line{'' if len(comments) == 1 else 's'}.")
    if counts[:1] != [wanted]:
        failures.append(f"{name}: the counts read {counts[:1]}, not {wanted!r}")


def check_run(tool, source, scratch, failures):
    arguments = [*example_options(source), "run", "examples/jobs/shaft.job"]
    text, dom, stderr = job_page(tool, source, scratch, arguments, "run", 0)
    plain = run_tool(tool, source, arguments)
    expect = failures.append
    check_reaches_nothing("run", text, dom, failures)
    rows = line_rows(page_rows(dom))
    check_lines("run", rows, source / "examples/jobs/shaft.job", failures)
    check_counts("run", dom, rows, failures)
    shown = [command for row in rows for command in commands_of(row)]
    if shown != plain.stdout.decode().splitlines():
        expect(f"run: the rows' command lines {shown} are not the CommandFile")
    answer = "nc ReadVariables NC1 /NCK/Configuration/chanAssignment[1] 1, quality 192"
    for line, shows, holds in (
            (2, "that it is a comment, not a line that wrote nothing",
             lambda row: "comment" in row[0] and "silent" not in row[0]),
            (4, "its three command lines",
             lambda row: [c.split("\\")[-1] for c in commands_of(row)] ==
             ["FINISH.SPF -NC=NC1", "ROUGH.SPF -NC=NC1", "SHAFT.MPF -NC=NC1"]),
            (7, "that it wrote nothing, and why",
             lambda row: "silent" in row[0] and "wrote nothing" in row[1]["commands"][1] and
             "(missing-program)" in row[1]["commands"][1]),
            (8, "the NC variable service's answer",
             lambda row: any(answer in asked for asked in questions_of(row, dom)))):
        row = rows[line - 1] if line <= len(rows) else None
        if row is None or not holds(row):
            expect(f"run: line {line} does not show {shows}: {row}")
    # Each question stands once, with the number of rows that asked it.
    asked = [cells for _, cells, table, _ in page_rows(dom) if table == "questions" and
             cells[0][4] == "td"]
    texts = [tuple(cell[1] for cell in cells[1:4]) for cells in asked]
    referred = [href for href, _, row_id in dom.links if href.startswith("#Q")]
    counted = [int(cells[4][1]) for cells in asked]
    if len(set(texts)) != len(texts) or sum(counted) != len(referred) or len(texts) >= len(
            referred):
        expect(f"run: the questions {texts} are not each once, counted {counted} for "
               f"{len(referred)} references")
    check_diagnostics("run", dom, {"examples/jobs/shaft.job": dom.sections[0][1]},
                      plain.stderr.decode(), failures)
    summary = [t for c, t in dom.classed if "summary" in c.split()]
    told = [line.split(": ", 1)[1] for line in stderr.splitlines()
            if line.startswith("examples/jobs/shaft.job: ")]
    if not told or summary != told:
        expect(f"run: the page's summary {summary} is not the one on stderr {told}")


def check_summary(tool, source, scratch, failures):
    """What each NC receives, after the lines: an NC a table under its name, its rows the JSON's
    summary in the same order, each linked to the row of the job line that wrote it."""
    arguments = [*example_options(source), "run", "examples/jobs/shaft.job"]
    text, dom, _ = job_page(tool, source, scratch, arguments, "summary", 0)
    report = json.loads(run_tool(tool, source, [*arguments, "--json"]).stdout)
    expect = failures.append
    wanted = [(share["named"], str(c["fileLine"]), c["kind"], c["program"],
               "" if c["channel"] is None else str(c["channel"]) + (", DISK" if c["disk"] else ""))
              for share in report["summary"]["ncs"] for c in share["commands"]]
    names = re.findall(r'<h4 id="N(\d+)">([^<]*)</h4>', text)
    rows = [cells for _, cells, table, _ in page_rows(dom) if table == "receives" and
            cells[0][4] == "td"]
    counts = [len(share["commands"]) for share in report["summary"]["ncs"]]
    named = [name for (_, name), count in zip(names, counts) for _ in range(count)]
    shown = [(name, *(cell[1].strip() for cell in cells)) for name, cells in zip(named, rows)]
    if len(report["summary"]["ncs"]) < 2 or shown != wanted:
        expect(f"summary: the page shows {shown}, the JSON {wanted}")
    if [number for number, _ in names] != [str(i + 1) for i in range(len(names))]:
        expect(f"summary: the NCs' anchors are {names}")
    links = [href for href, _, _ in dom.links if href.startswith("#L") and
             href[1:] in dom.ids and dom.ids[href[1:]].get("id") == href[1:]]
    lines = sorted({f"#L{c['fileLine']}" for share in report["summary"]["ncs"]
                    for c in share["commands"]})
    if not set(lines) <= set(links) or "summary" not in dom.ids:
        expect(f"summary: the links {lines} do not all land on a row ({links})")
    # check reads on past a faulty line, which the host never does: its page has no summary.
    checked = job_page(tool, source, scratch, [*example_options(source), "check",
                                               "examples/jobs/faulty.job"], "summary-check", 1)[1]
    if "summary" in checked.ids:
        expect("summary: check's page says what each NC receives")


def check_diff(tool, source, scratch, failures):
    """diff's page: self-contained, a row per change of --json with its sign, job line, command
    line and move, and each NC's steps under its name."""
    arguments = [*example_options(source), "diff", "tests/cli/fixtures/jobs/diff-old.job",
                 "tests/cli/fixtures/jobs/diff-moved.job"]
    text, dom, _ = job_page(tool, source, scratch, arguments, "diff", 1)
    report = json.loads(run_tool(tool, source, [*arguments, "--json"]).stdout)
    expect = failures.append
    if self_contained(text) or dom.references or getattr(dom, "duplicate_ids", None):
        expect(f"diff: reaches outside itself: {self_contained(text)} {dom.references}")
    rows = [(classes, [cell[1].strip() for cell in cells])
            for classes, cells, table, _ in page_rows(dom) if table == "changes" and
            cells[0][4] == "td"]
    wanted = [(["removed" if c["sign"] == "-" else "added"],
               [c["sign"], f"{c['file']}:{c['fileLine']}", c["command"],
                "" if c["moved"] is None else
                ("moved to " if c["sign"] == "-" else "moved from ") +
                f"{c['moved']['file']}:{c['moved']['fileLine']}"])
              for c in report["changes"]]
    if not wanted or rows != wanted:
        expect(f"diff: the page's changes {rows} are not the JSON's {wanted}")
    steps = [[cell[1].strip() for cell in cells] for _, cells, table, _ in page_rows(dom)
             if table == "receives" and cells[0][4] == "td"]
    told = [[s["sign"].strip(), str(s["fileLine"]), f"{s['kind']} {s['program']}",
             "" if s["channel"] is None else str(s["channel"])]
            for nc in report["ncs"] for s in nc["steps"]]
    names = re.findall(r'<h3 id="N\d+">([^<:]*)', text)
    if steps != told or names != [nc["named"] for nc in report["ncs"]]:
        expect(f"diff: the NCs {names} with {steps} are not the JSON's {told}")
    # Each side says what it was made from, as a run's page does.
    headers = [dom.ids.get(f"source-{side}") for side in ("old", "new")]
    shown = [term for term in dom.terms if term[0] == "panel"]
    if None in headers or [path for _, path in shown] != [str(source / "examples/panel")] * 2:
        expect(f"diff: the sides' headers {headers} name the panels {shown}")


def check_check(tool, source, scratch, failures):
    jobs = ["examples/jobs/faulty.job", "examples/jobs/shaft.job"]
    arguments = [*example_options(source), "check", *jobs]
    text, dom, stderr = job_page(tool, source, scratch, arguments, "check", 1)
    plain = run_tool(tool, source, arguments)
    check_reaches_nothing("check", text, dom, failures)
    sections = {title: rows for title, rows in dom.sections}
    if list(sections) != jobs:
        failures.append(f"check: sections {list(sections)}, not one for each job list: {jobs}")
    for number, job in enumerate(jobs, 1):
        rows = line_rows(sections.get(job, []))
        check_lines(f"check {job}", rows, source / job, failures)
        check_counts(f"check {job}", dom, rows, failures) if number == 1 else None
        # With several job lists, each section's anchors are its own.
        ids = [row_id for _, cells, row_id in rows]
        wanted = [f"F{number}-L{cells['where'][3].split()[0]}" for _, cells, _ in rows]
        if ids != wanted:
            failures.append(f"check {job}: row ids {ids}, not {wanted}")
    output = plain.stdout.decode()
    if "error: 'MOVE' is not a command word (LOAD, COPY or SELECT)" not in output:
        failures.append(f"check: the text output lacks the fault the page is held to: {output}")
    check_diagnostics("check", dom, sections, output, failures)
    faulty = [cells["where"][3].split()[0]
              for classes, cells, _ in line_rows(sections.get(jobs[0], [])) if "faulty" in classes]
    if faulty != ["3", "4", "5", "6", "8", "9"]:
        failures.append(f"check: rows {faulty} marked faulty, not 3, 4, 5, 6, 8 and 9")


# Run after the page's own script: notes on each row whether the style sheet shows it, after the
# text filter was given `wanted`.
PROBE = """<script>(function(){var field=document.getElementById('text');
field.value=%s;field.dispatchEvent(new Event('input'));
document.querySelectorAll('table.lines tbody tr').forEach(function(row){
row.setAttribute('data-shown',getComputedStyle(row).display!=='none'?'yes':'no');});})();
</script>"""


def check_filters(tool, source, scratch, failures):
    """The check page's filters as Chromium applies them: each button's rows, the text filter (over
    a row's text and the questions it asked), and without scripts every row shown and no text
    filter offered."""
    arguments = [*example_options(source), "check", "examples/jobs/faulty.job"]
    text = job_page(tool, source, scratch, arguments, "filters", 1)[0]
    everything = None
    for name, button, wanted, shown in (
            ("every line", "show-all", "", lambda classes, row: True),
            ("with diagnostics", "show-diagnostics", "", lambda c, row: "diagnosed" in c),
            ("wrote nothing", "show-silent", "", lambda c, row: "silent" in c),
            ("text", "show-all", "move", lambda c, row: "MOVE" in row[1][1]),
            ("text of a question", "show-all", "maxnumchannels",
             lambda c, row: row[0][3].split()[0] == "10"),
            ("text and button", "show-silent", "part", lambda c, row: "silent" in c and
             "PART" in row[1][1].upper())):
        variant = text.replace(' id="show-all" checked>', ' id="show-all">')
        variant = variant.replace(f' id="{button}">', f' id="{button}" checked>')
        variant = variant.replace("</body>", PROBE % repr(wanted) + "</body>")
        page = scratch / "filtered.html"
        page.write_text(variant, encoding="utf-8")
        dom = load(page)[1]
        rows = [(c, cells, a) for c, cells, table, a in page_rows(dom)
                if table == "lines" and cells and cells[0][4] == "td"]
        got = [row[0][3].split()[0] for c, row, a in rows if a.get("data-shown") == "yes"]
        expected = [row[0][3].split()[0] for c, row, a in rows if shown(c, row)]
        if name == "every line":
            everything = expected
        elif not expected or expected == everything:
            failures.append(f"filters: {name}: the fixture does not tell it apart: {expected}")
        if got != expected:
            failures.append(f"filters: {name}: rows {got} shown, not {expected}")
    # --dump-dom reads the DOM with a script of its own, so scripts stay on: the page goes without
    # its script instead.
    page = scratch / "filtered.html"
    page.write_text(re.sub(r"(?s)<script>.*?</script>", "", text), encoding="utf-8")
    dom = load(page)[1]
    hidden = [a for a in dom.row_attributes if "hidden" in a]
    if "hidden" not in dom.ids.get("text-filter", {}) or hidden:
        failures.append(f"filters: without scripts, the text filter is offered or rows are hidden: "
                        f"{hidden}")


# Run after the page's own script: what the layout made of the page, into the body's
# data-layout attribute. A command line that wrapped would make more line boxes than lines.
LAYOUT_PROBE = """<script>(function(){var found={};
document.querySelectorAll('table.lines tbody tr[id]').forEach(function(row){
var cell=row.cells[2],text=cell.firstChild;if(!text||text.nodeType!==3)return;
var range=document.createRange(),tops={};range.selectNodeContents(text);
Array.prototype.forEach.call(range.getClientRects(),function(box){
if(box.width>0)tops[Math.round(box.top)]=1;});
found[row.id]={boxes:Object.keys(tops).length,lines:text.data.split('\\n').length,
space:getComputedStyle(cell).whiteSpace,width:cell.scrollWidth,room:cell.clientWidth};});
document.body.setAttribute('data-layout',JSON.stringify(found));})();</script>"""


def layout(page, window, probe=LAYOUT_PROBE, fragment=""):
    """The probe's findings over the page as Chromium laid it out in a window of that size."""
    variant = page.with_name(page.stem + "-probed.html")
    variant.write_text(page.read_text(encoding="utf-8").replace("</body>", probe + "</body>"),
                       encoding="utf-8")
    text = load(variant, window=window, fragment=fragment)[0]
    found = re.search(r'data-layout="([^"]*)"', text)
    return json.loads(html.unescape(found[1])) if found else None


def check_no_break(tool, source, scratch, failures):
    """A command line is laid out on one line, in a window as wide as a screen and in one narrower
    than its table: each command cell has one line box a command line, none wider than its cell."""
    arguments = [*example_options(source), "run", "examples/jobs/shaft.job"]
    job_page(tool, source, scratch, arguments, "nobreak", 0)
    for window in ("1400,1000", "500,800"):
        found = layout(scratch / "nobreak.html", window)
        if not found or len(found) < 6:
            failures.append(f"no-break {window}: the command cells were not measured: {found}")
            continue
        broken = {row: cell for row, cell in found.items()
                  if cell["boxes"] != cell["lines"] or cell["space"] != "pre" or
                  cell["width"] > cell["room"]}
        if broken:
            failures.append(f"no-break {window}: command lines wrapped or cut: {broken}")


LANDING_PROBE = """<script>window.addEventListener('load',function(){
var link=document.querySelector('tr#%s td:nth-child(4) a');if(link)link.click();
var row=document.querySelector(':target');
document.body.setAttribute('data-layout',JSON.stringify({target:row&&row.id,
href:link&&link.getAttribute('href'),top:row&&Math.round(row.getBoundingClientRect().top),
scrolled:Math.round(window.scrollY)}));});</script>"""


def check_landing(tool, source, scratch, failures):
    """A diagnostic's link lands on its row: clicked in a long page, its row is the target and
    stands at the top of the window; so does the row named in a page's address."""
    job = scratch / "landing.job"
    job.write_bytes(b"; filler\n" * 300 + b"MOVE /MPF/PART1.MPF\n" + b"; filler\n" * 300)
    job_page(tool, source, scratch, [*example_options(source), "check", str(job)], "landing", 1)
    page = scratch / "landing.html"
    clicked = layout(page, "1000,600", LANDING_PROBE % "L301")
    if not clicked or clicked["href"] != "#L301" or clicked["target"] != "L301" or \
            not 0 <= clicked["top"] <= 2 or clicked["scrolled"] < 1000:
        failures.append(f"landing: the error's link does not land on row L301: {clicked}")
    addressed = layout(page, "1000,600", LANDING_PROBE % "none", "#L450")
    if not addressed or addressed["target"] != "L450" or not 0 <= addressed["top"] <= 2:
        failures.append(f"landing: page.html#L450 does not show row L450 at the top: {addressed}")


def check_scan(tool, source, scratch, failures):
    arguments = [*example_options(source), "scan", "examples/jobs/shaft.job",
                 "--workpiece", "\\WKS.DIR\\SHAFT.WPD"]
    text, dom, _ = job_page(tool, source, scratch, arguments, "scan", 0)
    plain = run_tool(tool, source, arguments)
    check_reaches_nothing("scan", text, dom, failures)
    rows = line_rows(page_rows(dom))
    check_lines("scan", rows, source / "examples/jobs/shaft.job", failures)
    shown = [command for row in rows for command in commands_of(row)]
    if not shown or shown != plain.stdout.decode().splitlines():
        failures.append(f"scan: the rows' command lines {shown} are not the CommandFile")


def check_job_escaping(tool, source, scratch, failures):
    """A job list whose line holds markup, a control character and a Windows-1252 byte."""
    job = scratch / "odd.job"
    job.write_bytes(b"LOAD /MPF/<b>X</b>.MPF CH=&\"\x01\x80\n")
    _, dom, _ = job_page(tool, source, scratch, [*example_options(source), "check", str(job)],
                         "odd-job", 1)
    rows = line_rows(page_rows(dom))
    if "b" in dom.tags:
        failures.append("job-escaping: a job line became a <b> element")
    shown = rows[0][1]["text"][3] if rows else None
    if shown != "LOAD /MPF/<b>X</b>.MPF CH=&\"\u2401\u20ac":
        failures.append(f"job-escaping: the line is not shown as written: {rows[:1]}")


def check_left_out(tool, source, scratch, failures):
    """The page keeps the lines the record keeps, says at the top of the section how many more
    were read and where their command lines are, and counts them again below the rows."""
    job = scratch / "long.job"
    job.write_bytes(b"; a comment\n" * 10003)
    text, dom, _ = job_page(tool, source, scratch, [*example_options(source), "run", str(job)],
                            "long", 0)
    rows = line_rows(page_rows(dom))
    notes = [t for c, t in dom.classed if "note" in c.split() and "left out" in t]
    bounded = [t for c, t in dom.classed if "bounded" in c.split()]
    if len(rows) != 10000 or not notes or not notes[0].startswith("3 more lines were read"):
        failures.append(f"left-out: {len(rows)} rows and {notes}, not 10000 and 3 more lines")
    if not bounded or not bounded[0].startswith(
            "This page shows the first 10000 of the 10003 lines read: 3 lines are left out") or \
            "CommandFile" not in bounded[0] or text.find('class="bounded"') > text.find("<table"):
        failures.append(f"left-out: the top of the section does not say what is left out: "
                        f"{bounded}")


def check_header(tool, source, scratch, failures):
    """The header names the command's version, the date (SOURCE_DATE_EPOCH when set, else now, in
    UTC), the panel, drive and NC variables as absolute paths, and each file read with its
    SHA-256; a file not found or not read says so."""
    version = run_tool(tool, source, ["--version"]).stdout.decode().split("\n")[0].split()[-1]
    arguments = [*example_options(source), "run", "examples/jobs/shaft.job"]
    for name, env, date in (("dated", {"SOURCE_DATE_EPOCH": "1700000000"},
                             "2023-11-14T22:13:20Z (UTC, from SOURCE_DATE_EPOCH)"),
                            ("leap-day", {"SOURCE_DATE_EPOCH": "951782400"},
                             "2000-02-29T00:00:00Z (UTC, from SOURCE_DATE_EPOCH)"),
                            ("now", {}, None)):
        started = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        text, dom, _ = job_page(tool, source, scratch, arguments, f"header-{name}", 0, env)
        header = dict(dom.terms)
        if not header.get("made by", "").startswith(f"joblist {version}, library: "):
            failures.append(f"header {name}: made by {header.get('made by')}, not joblist "
                            f"{version}")
        if date is not None and header.get("on") != date:
            failures.append(f"header {name}: dated {header.get('on')}, not {date}")
        if date is None:
            shown = header.get("on", "").split()[0]
            when = datetime.datetime.strptime(shown, "%Y-%m-%dT%H:%M:%SZ").replace(
                tzinfo=datetime.timezone.utc)
            if not started <= when <= started + datetime.timedelta(seconds=60):
                failures.append(f"header now: dated {shown}, not about {started}")
        panel = source / "examples/panel"
        wanted = {"panel": str(panel), "drive": str(source / "examples/drive")}
        for term, path in (("tav.ini", panel / "tav.ini"), ("NetNames.ini", panel / "NetNames.ini"),
                           ("language file", panel / "chan_en.txt"),
                           ("NC variables", source / "examples/ncvars.ini")):
            wanted[term] = f"{path}\nSHA-256 {hashlib.sha256(path.read_bytes()).hexdigest()}"
        shown = {term: header.get(term) for term in wanted}
        if shown != wanted:
            failures.append(f"header {name}: {shown}, not {wanted}")
    # A panel without tav.ini, with its channel menu off: what was not read says so.
    bare = scratch / "bare-panel"
    shutil.rmtree(bare, ignore_errors=True)
    shutil.copytree(source / "examples/panel", bare)
    (bare / "tav.ini").unlink()
    names = (bare / "NetNames.ini").read_bytes()
    (bare / "NetNames.ini").write_bytes(re.sub(rb"(?i)ShowChanMenu\s*=\s*True", b"ShowChanMenu=False",
                                               names))
    # Without tav.ini the panel is asked for the library's defaults on purpose.
    _, dom, _ = job_page(tool, source, scratch, ["--panel", str(bare), "check", "--library-defaults",
                                                 "examples/jobs/shaft.job"], "header-bare", 1)
    header = dict(dom.terms)
    wanted = {"tav.ini": f"{bare / 'tav.ini'} not found", "drive": "none", "NC variables": "none"}
    shown = {term: header.get(term) for term in wanted}
    # Without tav.ini the library takes its default language.
    language = header.get("language file", "")
    if shown != wanted or not re.fullmatch(
            re.escape(str(bare)) + r"/chan_\w+\.txt not read: the channel menu is off", language):
        failures.append(f"header bare: {shown} and {language}, not {wanted}")


def check_wine_header(options, source, scratch, failures):
    """joblist.exe's page, under Wine: its header's SHA-256 of each panel file is hashlib's, and
    its date is SOURCE_DATE_EPOCH's."""
    env = {"WINEPREFIX": str(options.wine_prefix.resolve()), "WINEDEBUG": "-all",
           "WINEDLLOVERRIDES": "mscoree,mshtml=", "SOURCE_DATE_EPOCH": "1700000000"}
    windows = lambda path: "Z:" + str(path).replace("/", "\\")
    panel = source / "examples/panel"
    done = subprocess.run(["wine", str(options.wine_tool), "--panel", windows(panel), "--drive",
                           windows(source / "examples/drive"), "check",
                           windows(source / "examples/jobs/shaft.job"), "--format=html"],
                          capture_output=True, timeout=300,
                          env={k: v for k, v in dict(os.environ, **env).items() if k != "DISPLAY"})
    page = scratch / "wine-header.html"
    page.write_bytes(done.stdout)
    header = dict(load(page)[1].terms)
    for term, name in (("tav.ini", "tav.ini"), ("NetNames.ini", "NetNames.ini"),
                       ("language file", "chan_en.txt")):
        digest = hashlib.sha256((panel / name).read_bytes()).hexdigest()
        if not header.get(term, "").endswith(f"\nSHA-256 {digest}"):
            failures.append(f"wine-header: {term} is {header.get(term)}, not SHA-256 {digest}")
    if header.get("on") != "2023-11-14T22:13:20Z (UTC, from SOURCE_DATE_EPOCH)":
        failures.append(f"wine-header: dated {header.get('on')}: {done.stderr[-500:]}")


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
    parser.add_argument("--wine-tool", type=pathlib.Path, help="joblist.exe of a win32 build")
    parser.add_argument("--wine-prefix", type=pathlib.Path,
                        help="the Wine prefix to run it in (with --wine-tool)")
    options = parser.parse_args()
    SCREENSHOTS = options.screenshots
    options.scratch.mkdir(parents=True, exist_ok=True)
    failures = []
    checks = (check_example, check_faulty, check_escaping, check_run, check_summary, check_diff,
              check_check, check_scan, check_job_escaping, check_left_out, check_filters,
              check_header, check_no_break, check_landing)
    if options.wine_tool:
        checks = (lambda tool, *rest: check_wine_header(options, *rest),)
    for check in checks:
        check(options.tool, options.source.resolve(), options.scratch.resolve(), failures)
    for failure in failures:
        print(failure)
    print(f"{len(checks) - len({f.split(':')[0] for f in failures})} passed, "
          f"{len({f.split(':')[0] for f in failures})} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
