#!/usr/bin/env python3
"""check --watch through a real pipe: the command checks a job list, a script saves a new version
of it as editors do (a new file renamed over the old), then changes the panel's NetNames.ini, and
reads the report of each round; natively Ctrl-C (SIGINT) then ends the run with status 130 and
nothing left in the temporary folder. With --wine-prefix the same with joblist.exe under Wine,
where ReadDirectoryChangesW reports the changes (the run is then ended by a kill).
  check_watch.py --tool TOOL --source REPOSITORY --scratch DIR [--wine-prefix PREFIX]"""
import os
import pathlib
import queue
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import run_cli_tests  # noqa: E402

TIMEOUT = 120


class Lines:
    """The command's stdout and stderr, line by line, as they come."""

    def __init__(self, stream):
        self.queue = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in iter(stream.readline, b""):
            self.queue.put(line.decode("latin-1").rstrip("\r\n"))
        self.queue.put(None)

    def until(self, pattern):
        """The lines up to and with the first that matches; fails the test on a timeout or the
        end of the output."""
        got = []
        deadline = time.monotonic() + TIMEOUT
        while True:
            try:
                line = self.queue.get(timeout=max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                line = None
            if line is None:
                sys.exit(f"no line matching {pattern!r}; the output was:\n" +
                         "\n".join(self.seen + got))
            got.append(line)
            if re.search(pattern, line):
                self.seen += got
                return got


def save(path, text):
    """As an editor saves: a new file beside the old one, renamed over it."""
    new = path.with_name(path.name + ".new")
    new.write_bytes(text)
    os.replace(new, path)


def expect(lines, wanted, round_name):
    for pattern in wanted:
        if not any(re.search(pattern, line) for line in lines):
            sys.exit(f"{round_name}: no line matching {pattern!r} in:\n" + "\n".join(lines))


def main():
    parser = run_cli_tests.end_to_end_arguments(__doc__)
    options = parser.parse_args()
    work = options.scratch.resolve() / "watch"
    run_cli_tests.prepare_work(options.source, work)
    job = work / "watched.job"
    shutil.copy(work / "examples" / "jobs" / "faulty.job", job)

    command, env = run_cli_tests.tool_invocation(options.tool, options.wine_prefix)
    if not options.wine_prefix:
        env["TMPDIR"] = str(work / "tmp")
    command += ["--panel", "examples/panel", "check", "--watch", "watched.job"]
    # Ctrl-C must reach the command even where this script was started with it ignored.
    process = subprocess.Popen(command, cwd=work, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT,
                               preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    lines = Lines(process.stdout)
    try:
        first = lines.until(r"^joblist: watching \d+ files for changes \(Ctrl-C ends\)$")
        expect(first, [r"^watched\.job:4:1: error: .*'MOVE'", r"^watched\.job: 6 faulty lines"],
               "the first check")

        save(job, b"LOAD /MPF/PART1.MPF CG=TURNING\r\n")
        second = lines.until(r"^joblist: watching \d+ files for changes$")
        expect(second, [r"^joblist: watched\.job changed; checking again$",
                        r"^watched\.job: no faulty line$"], "after the job list's change")
        if any("error:" in line for line in second):
            sys.exit("the second check still reports an error:\n" + "\n".join(second))

        # The panel read anew: its set TURNING renamed, so the job list's CG=TURNING is faulty.
        names = work / "examples" / "panel" / "NetNames.ini"
        save(names, names.read_bytes().replace(b"TURNING", b"LATHE"))
        third = lines.until(r"^joblist: watching \d+ files for changes$")
        expect(third, [r"^joblist: examples/panel[/\\]NetNames\.ini changed; checking again$",
                       r"^watched\.job:1:21: error: unknown channel set 'TURNING'",
                       r"^watched\.job: 1 faulty line$"], "after the panel's change")
    finally:
        if options.wine_prefix:
            process.kill()
        else:
            process.send_signal(signal.SIGINT)
        try:
            status = process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            sys.exit("the command did not end on Ctrl-C")
    if not options.wine_prefix:
        if status != -signal.SIGINT:
            sys.exit(f"Ctrl-C ended the command with status {status}, not by SIGINT")
        left = sorted(p.name for p in (work / "tmp").iterdir())
        if left:
            sys.exit(f"left behind in the temporary folder: {', '.join(left)}")
    # A file in a folder that cannot be watched (here: none there) is said, not passed over.
    unwatched = subprocess.Popen(command[:-5] + ["--panel", "examples/panel", "--nc-variables",
                                                 "gone/ncvars.ini", "check", "--watch",
                                                 "watched.job"],
                                 cwd=work, env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT)
    try:
        told = Lines(unwatched.stdout).until(r"^joblist: watching \d+ files for changes")
        expect(told, [r"^joblist: warning: cannot watch gone.*; its files are not watched$"],
               "a folder that cannot be watched")
    finally:
        unwatched.kill()
        unwatched.wait(timeout=30)
    print("ok: three rounds, each on its change; a folder that cannot be watched said")


if __name__ == "__main__":
    main()
