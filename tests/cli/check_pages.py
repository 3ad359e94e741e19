#!/usr/bin/env python3
"""The pages of the joblist command as a browser shows them: each page is written by the command,
loaded by headless Chromium from its file, and the DOM that Chromium built is read back. A page
must reference nothing outside itself, show every text as text (markup and control characters in
a panel's names or a job line never become markup), and show what the case expects where it
expects it. The pages of run, scan and check are held to the text output of the same command: every
job line a row, the CommandFile in the rows' command lines, every diagnostic at its line's row.

Usage: check_pages.py --tool JOBLIST --source CHECKOUT --scratch DIR [--screenshots]"""
import argparse
import html.parser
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
        self.row_attributes = []
        self.sections, self.references, self.ids = [], [], {}
        self._cell = None
        self._stack = []

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        values = dict(attrs)
        self.references += [(tag, name, value) for name, value in attrs
                            if name in REFERENCES or "url(" in (value or "")]
        if "id" in values:
            self.ids[values["id"]] = values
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
            if self.sections:
                self.sections[-1][1].append((classes.split(), self.rows[-1]))
        if tag in ("td", "th"):
            self._cell = [classes, "", []]

    def handle_endtag(self, tag):
        while self._stack:
            opened, classes, text = self._stack.pop()
            if classes:
                self.classed.append((classes, text))
                if self._cell is not None and opened not in ("td", "th"):
                    self._cell[2].append((classes.split(), text))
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


def run_tool(tool, source, arguments):
    """The command run from the checkout, so that job lists are named as in the examples."""
    return subprocess.run([tool, *arguments], capture_output=True, cwd=source, timeout=120)


def job_page(tool, source, scratch, arguments, name, status):
    """The page of run, scan or check, written and loaded; its text, DOM and stderr."""
    done = run_tool(tool, source, [*arguments, "--format=html"])
    page = scratch / f"{name}.html"
    page.write_bytes(done.stdout)
    if done.returncode != status:
        raise SystemExit(f"{name}: exit status {done.returncode}, not {status}: "
                         f"{done.stderr.decode(errors='replace')}")
    dom = load(page, scratch / f"{name}.png" if SCREENSHOTS else None)[1]
    return done.stdout.decode("utf-8"), dom, done.stderr.decode("utf-8")


def line_rows(rows):
    """The rows of job lines, each as its classes and its cells by their class."""
    return [(classes, {cell[0]: cell for cell in cells}) for classes, cells in rows
            if "line" in classes]


def file_lines(path):
    return path.read_bytes().decode("cp1252").replace("\r\n", "\n").split("\n")[:-1]


def commands_of(row):
    return [text for classes, text in row[1]["commands"][2] if "command" in classes]


def check_lines(name, rows, job_list, failures):
    """Every line of the job list is a row, in order, numbered with its line."""
    expected = file_lines(job_list)
    shown = [(cells["where"][1].split()[0], cells["text"][1].split("\n")[0]) for _, cells in rows]
    wanted = [(str(number), text) for number, text in enumerate(expected, 1)]
    if shown != wanted:
        failures.append(f"{name}: the rows are {shown}, not the lines of {job_list.name}: {wanted}")


def check_diagnostics(name, sections, text_output, failures):
    """Each diagnostic of the text output stands in its job list's section, at the row of its
    line, with its message, column and code; its notes with it."""
    last = None
    for line in text_output.splitlines():
        found = DIAGNOSTIC.match(line)
        if not found:
            continue
        rows = dict((cells["where"][1].split()[0], cells)
                    for _, cells in line_rows(sections.get(found["file"], [])))
        cells = rows.get(found["line"])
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


def check_reaches_nothing(name, text, dom, failures):
    if self_contained(text) or dom.references:
        failures.append(f"{name}: reaches outside itself: {self_contained(text)} {dom.references}")
    if dom.ids.get("text-filter", {"hidden": ""}).get("hidden") is not None:
        failures.append(f"{name}: the script did not show the text filter")


def check_run(tool, source, scratch, failures):
    arguments = [*example_options(source), "run", "examples/jobs/shaft.job"]
    text, dom, stderr = job_page(tool, source, scratch, arguments, "run", 0)
    plain = run_tool(tool, source, arguments)
    expect = failures.append
    check_reaches_nothing("run", text, dom, failures)
    rows = line_rows(zip(dom.row_classes, dom.rows))
    check_lines("run", rows, source / "examples/jobs/shaft.job", failures)
    shown = [command for row in rows for command in commands_of(row)]
    if shown != plain.stdout.decode().splitlines():
        expect(f"run: the rows' command lines {shown} are not the CommandFile")
    answer = "ReadVariables NC1 /NCK/Configuration/chanAssignment[1] \u2192 1"
    for line, shows, holds in (
            (4, "its three command lines",
             lambda row: [c.split("\\")[-1] for c in commands_of(row)] ==
             ["FINISH.SPF -NC=NC1", "ROUGH.SPF -NC=NC1", "SHAFT.MPF -NC=NC1"]),
            (7, "that it wrote nothing, and why",
             lambda row: "silent" in row[0] and "wrote nothing" in row[1]["commands"][1] and
             "(missing-program)" in row[1]["commands"][1]),
            (8, "the NC variable service's answer",
             lambda row: answer in row[1]["questions"][1])):
        row = rows[line - 1] if line <= len(rows) else None
        if row is None or not holds(row):
            expect(f"run: line {line} does not show {shows}: {row}")
    check_diagnostics("run", {"examples/jobs/shaft.job": list(zip(dom.row_classes, dom.rows))},
                      plain.stderr.decode(), failures)
    summary = [t for c, t in dom.classed if "summary" in c.split()]
    told = [line.split(": ", 1)[1] for line in stderr.splitlines()
            if line.startswith("examples/jobs/shaft.job: ")]
    if not told or summary != told:
        expect(f"run: the page's summary {summary} is not the one on stderr {told}")


def check_check(tool, source, scratch, failures):
    jobs = ["examples/jobs/faulty.job", "examples/jobs/shaft.job"]
    arguments = [*example_options(source), "check", *jobs]
    text, dom, stderr = job_page(tool, source, scratch, arguments, "check", 1)
    plain = run_tool(tool, source, arguments)
    check_reaches_nothing("check", text, dom, failures)
    sections = {title: rows for title, rows in dom.sections}
    if list(sections) != jobs:
        failures.append(f"check: sections {list(sections)}, not one for each job list: {jobs}")
    for job in jobs:
        check_lines(f"check {job}", line_rows(sections.get(job, [])), source / job, failures)
    output = plain.stdout.decode()
    if "error: the command word of a line is not LOAD, COPY or SELECT: 'MOVE'" not in output:
        failures.append(f"check: the text output lacks the fault the page is held to: {output}")
    check_diagnostics("check", sections, output, failures)
    faulty = [cells["where"][1].split()[0]
              for classes, cells in line_rows(sections.get(jobs[0], [])) if "faulty" in classes]
    if faulty != ["3", "4", "5", "6", "8", "9"]:
        failures.append(f"check: rows {faulty} marked faulty, not 3, 4, 5, 6, 8 and 9")


# Run after the page's own script: notes on each row whether the style sheet shows it, after the
# text filter was given `wanted`.
PROBE = """<script>(function(){var field=document.getElementById('text');
field.value=%s;field.dispatchEvent(new Event('input'));
document.querySelectorAll('tr.line').forEach(function(row){
row.setAttribute('data-shown',getComputedStyle(row).display!=='none'?'yes':'no');});})();
</script>"""


def check_filters(tool, source, scratch, failures):
    """The check page's filters as Chromium applies them: each button's rows, the text filter, and
    without scripts every row shown and no text filter offered."""
    arguments = [*example_options(source), "check", "examples/jobs/faulty.job"]
    text = job_page(tool, source, scratch, arguments, "filters", 1)[0]
    everything = None
    for name, button, wanted, shown in (
            ("every line", "show-all", "", lambda classes, row: True),
            ("with diagnostics", "show-diagnostics", "", lambda c, row: "diagnosed" in c),
            ("wrote nothing", "show-silent", "", lambda c, row: "silent" in c),
            ("text", "show-all", "move", lambda c, row: "MOVE" in row[1][1]),
            ("text and button", "show-silent", "part", lambda c, row: "silent" in c and
             "PART" in row[1][1].upper())):
        variant = text.replace(' id="show-all" checked>', ' id="show-all">')
        variant = variant.replace(f' id="{button}">', f' id="{button}" checked>')
        variant = variant.replace("</body>", PROBE % repr(wanted) + "</body>")
        page = scratch / "filtered.html"
        page.write_text(variant, encoding="utf-8")
        dom = load(page)[1]
        rows = list(zip(dom.row_classes, dom.rows, dom.row_attributes))
        got = [row[0][1].split()[0] for c, row, a in rows
               if "line" in c and a.get("data-shown") == "yes"]
        expected = [row[0][1].split()[0] for c, row, a in rows if "line" in c and shown(c, row)]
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
    hidden = [a for c, a in zip(dom.row_classes, dom.row_attributes) if "hidden" in a]
    if "hidden" not in dom.ids.get("text-filter", {}) or hidden:
        failures.append(f"filters: without scripts, the text filter is offered or rows are hidden: "
                        f"{hidden}")


def check_scan(tool, source, scratch, failures):
    arguments = [*example_options(source), "scan", "examples/jobs/shaft.job",
                 "--workpiece", "\\WKS.DIR\\SHAFT.WPD"]
    text, dom, _ = job_page(tool, source, scratch, arguments, "scan", 0)
    plain = run_tool(tool, source, arguments)
    check_reaches_nothing("scan", text, dom, failures)
    rows = line_rows(zip(dom.row_classes, dom.rows))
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
    rows = line_rows(zip(dom.row_classes, dom.rows))
    if "b" in dom.tags:
        failures.append("job-escaping: a job line became a <b> element")
    shown = rows[0][1]["text"][1].split("\n")[0] if rows else None
    if shown != "LOAD /MPF/<b>X</b>.MPF CH=&\"\u2401\u20ac":
        failures.append(f"job-escaping: the line is not shown as written: {rows[:1]}")


def check_left_out(tool, source, scratch, failures):
    """The page keeps the lines the record keeps, and says how many more were read."""
    job = scratch / "long.job"
    job.write_bytes(b"; a comment\n" * 10003)
    _, dom, _ = job_page(tool, source, scratch, [*example_options(source), "run", str(job)],
                         "long", 0)
    rows = line_rows(zip(dom.row_classes, dom.rows))
    notes = [t for c, t in dom.classed if "note" in c.split() and "left out" in t]
    if len(rows) != 10000 or not notes or not notes[0].startswith("3 more lines were read"):
        failures.append(f"left-out: {len(rows)} rows and {notes}, not 10000 and 3 more lines")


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
    checks = (check_example, check_faulty, check_escaping, check_run, check_check, check_scan,
              check_job_escaping, check_left_out, check_filters)
    for check in checks:
        check(options.tool, options.source.resolve(), options.scratch.resolve(), failures)
    for failure in failures:
        print(failure)
    print(f"{len(checks) - len({f.split(':')[0] for f in failures})} passed, "
          f"{len({f.split(':')[0] for f in failures})} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
