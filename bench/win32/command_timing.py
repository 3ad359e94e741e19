#!/usr/bin/env python3
"""joblist.exe under Wine against the native joblist command, on the same generated job lists,
as ratios measured in one run (see bench/README.md, "The command under Wine").

For each figure both commands run the same work, one after the other in every repetition, and
each side's time is the fastest of its repetitions less the fastest of the same run on empty job
lists (or an empty document), so that Wine's start-up and the command's own (the library's load,
the panel's files, a start of the core per job list) are taken off both. The start of a Wine
process takes one of two times some 18 ms apart from one run to the next, as much as the work on
20,000 lines: so each check run names the job list several times (--copies, its time divided by
them) against as many empty ones, and the fastest run counts, not the median, which follows
whichever state came more often. Not a test: nothing here asserts a time.

  check   joblist check of an N-line job list of figure 7's mix (LOAD, COPY and SELECT lines
          and remarks), with the example panel, with and without the example drive, per job
          list; stdout goes to /dev/null, a character device as a console is
  lsp     the language server's diagnostics after a change of the document (a keystroke: one
          line of the N-line text changed), from the didChange sent to the publishDiagnostics
          read, against the same for an empty document

Usage: command_timing.py --native JOBLIST --exe JOBLIST.EXE --prefix WINEPREFIX
                         [--lines 20000] [--repetitions 15] [--copies 5] [--scratch DIR]
                         [check] [lsp]"""
import argparse
import json
import os
import pathlib
import subprocess
import sys
import time

SOURCE = pathlib.Path(__file__).resolve().parents[2]
MIX = ["LOAD /MPF/PART1.MPF CG=TURNING #load", "COPY /SPF/L100.SPF NC=NC2",
       "SELECT /MPF/PART1.MPF CH=T_MAIN DISK", "; remark"]


def job_list_text(lines):
    return "".join(MIX[i % len(MIX)] + "\n" for i in range(lines))


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


class Side:
    """One of the two commands: how it is started and how it names paths."""

    def __init__(self, name, tool, wine_env=None):
        self.name = name
        self.tool = str(tool)
        self.wine_env = wine_env

    def path(self, path):
        return windows_path(path) if self.wine_env is not None else str(path)

    def uri(self, path):
        if self.wine_env is None:
            return pathlib.Path(path).as_uri()
        return "file:///Z:" + pathlib.Path(path).as_uri()[len("file://"):]

    def command(self, arguments):
        return (["wine", self.tool] if self.wine_env is not None else [self.tool]) + arguments

    def env(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith("JOBLIST_")}
        if self.wine_env is not None:
            env.update(self.wine_env)
            env.pop("DISPLAY", None)
        return env

    def options(self, drive):
        options = ["--panel", self.path(SOURCE / "examples" / "panel")]
        if drive:
            options += ["--drive", self.path(SOURCE / "examples" / "drive")]
        return options


def time_check(side, drive, job_list, copies, scratch):
    command = side.command(side.options(drive) + ["check"] + [side.path(job_list)] * copies)
    # stderr into a file, not a pipe: a Wine service started by the run would hold a pipe open.
    messages = scratch / f"stderr-{side.name}.txt"
    with open(messages, "wb") as stderr:
        start = time.perf_counter()
        done = subprocess.run(command, env=side.env(), stdout=subprocess.DEVNULL, stderr=stderr)
        elapsed = time.perf_counter() - start
    text = messages.read_text(errors="replace")
    # Findings give 1, a clean list 0; anything else means the figure measures a failure.
    if done.returncode not in (0, 1):
        sys.exit(f"{side.name} check failed ({done.returncode}): {text[-400:]}")
    return elapsed, text.splitlines()[-1:]


def frame(message):
    body = json.dumps(message).encode("utf-8")
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


class LspClient:
    """joblist lsp on pipes, read in this thread: one answer at a time."""

    def __init__(self, side, drive):
        self.process = subprocess.Popen(side.command(side.options(drive) + ["lsp"]),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, env=side.env())
        self.send({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                   "params": {"capabilities": {}, "processId": None, "rootUri": None}})
        self.read_until(lambda m: m.get("id") == 1)
        self.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})

    def send(self, message):
        self.process.stdin.write(frame(message))
        self.process.stdin.flush()

    def read(self):
        header = b""
        while not header.endswith(b"\r\n\r\n"):
            byte = self.process.stdout.read(1)
            if not byte:
                sys.exit("the language server ended")
            header += byte
        fields = dict(line.split(b":", 1) for line in header.strip().split(b"\r\n"))
        return json.loads(self.process.stdout.read(int(fields[b"Content-Length"])))

    def read_until(self, predicate):
        while True:
            message = self.read()
            if predicate(message):
                return message

    def diagnostics(self, uri, version):
        return self.read_until(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                               and m["params"]["uri"] == uri
                               and m["params"].get("version") == version)

    def close(self):
        self.send({"jsonrpc": "2.0", "id": 2, "method": "shutdown"})
        self.read_until(lambda m: m.get("id") == 2)
        self.send({"jsonrpc": "2.0", "method": "exit"})
        self.process.wait(timeout=60)


def time_keystrokes(side, drive, document, lines, repetitions):
    """The times of `repetitions` changes of one line of an open document, after its opening."""
    text = job_list_text(lines)
    uri = side.uri(document)
    client = LspClient(side, drive)
    client.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": uri, "languageId": "joblist", "version": 1,
                                             "text": text}}})
    client.diagnostics(uri, 1)  # the panel is loaded for the first check
    times = []
    for version in range(2, repetitions + 2):
        changed = text.replace("; remark", "; remark %d" % version, 1) if lines else ""
        client.send({"jsonrpc": "2.0", "method": "textDocument/didChange",
                     "params": {"textDocument": {"uri": uri, "version": version},
                                "contentChanges": [{"text": changed}]}})
        start = time.perf_counter()
        client.diagnostics(uri, version)
        times.append(time.perf_counter() - start)
    client.close()
    return times


def prepare_prefix(prefix):
    env = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    if not (prefix / "drive_c" / "windows").is_dir():
        subprocess.run(["wineboot", "-i"], env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    # One server for the whole run, gone a minute after its last client: otherwise each start
    # that finds none would start Wine's services again. They are started here, their output
    # nowhere.
    subprocess.run(["wineserver", "-p60"], env=env, stderr=subprocess.DEVNULL)  # or one runs
    subprocess.run(["wine", "cmd", "/c", "exit"], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return {k: env[k] for k in ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES")}


def report(rows):
    print(f"{'figure':<44} {'native ms':>10} {'wine ms':>10} {'ratio':>7}")
    for name, native, wine in rows:
        ratio = wine / native if native > 0 else float("inf")
        print(f"{name:<44} {native * 1e3:10.1f} {wine * 1e3:10.1f} {ratio:7.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--native", type=pathlib.Path, required=True)
    parser.add_argument("--exe", type=pathlib.Path, required=True)
    parser.add_argument("--prefix", type=pathlib.Path, required=True,
                        help="a Wine prefix of its own (made when missing)")
    parser.add_argument("--lines", type=int, default=20000)
    parser.add_argument("--repetitions", type=int, default=15)
    parser.add_argument("--copies", type=int, default=5,
                        help="how many times one check run names the job list")
    parser.add_argument("--scratch", type=pathlib.Path,
                        default=pathlib.Path(os.environ.get("TMPDIR", "/tmp")) / "joblist-timing")
    parser.add_argument("figures", nargs="*", help="check, lsp (both when none is named)")
    options = parser.parse_args()
    figures = options.figures or ["check", "lsp"]
    if not set(figures) <= {"check", "lsp"}:
        parser.error("the figures are check and lsp")
    options.scratch.mkdir(parents=True, exist_ok=True)
    sides = [Side("native", options.native.resolve()),
             Side("wine", options.exe.resolve(), prepare_prefix(options.prefix.resolve()))]
    full = options.scratch / f"mix{options.lines}.job"
    empty = options.scratch / "empty.job"
    full.write_text(job_list_text(options.lines))
    empty.write_text("")
    rows = []
    for drive in (True, False):
        label = "with the drive" if drive else "without a drive"
        if "check" in figures:
            samples = {(s.name, f): [] for s in sides for f in (full, empty)}
            summaries = {}
            for _ in range(options.repetitions):
                for side in sides:
                    for job_list in (full, empty):
                        elapsed, summary = time_check(side, drive, job_list, options.copies,
                                                      options.scratch)
                        samples[(side.name, job_list)].append(elapsed)
                        summaries[(side.name, job_list)] = summary
            net = {s.name: (min(samples[(s.name, full)]) - min(samples[(s.name, empty)])) /
                   options.copies for s in sides}
            rows.append((f"check, {options.lines} lines, {label}", net["native"], net["wine"]))
            print(f"check {label}: native {summaries[('native', full)]}, "
                  f"wine {summaries[('wine', full)]}", file=sys.stderr)
        if "lsp" in figures:
            net = {}
            for side in sides:
                document = options.scratch / f"document-{side.name}.job"
                busy = min(time_keystrokes(side, drive, document, options.lines,
                                           options.repetitions))
                idle = min(time_keystrokes(side, drive, document, 0, options.repetitions))
                net[side.name] = busy - idle
            rows.append((f"lsp keystroke, {options.lines} lines, {label}", net["native"],
                         net["wine"]))
    report(rows)


if __name__ == "__main__":
    main()
