#!/usr/bin/env python3
"""No private folder is left behind: a run ended by SIGINT, SIGTERM, SIGHUP or SIGPIPE removes its
joblist-XXXXXX folders (the private TempDir with the copies of the panel's files, and the
process's own folder) and ends with the signal; the folders of a run killed by SIGKILL are removed
by the next run, and only those whose process is gone: not those of a run still going, of a
process that took a dead one's number, of another user, without an owner record, or reached
through a link, and nothing a link in them points at.

With --wine-prefix the command is joblist.exe under Wine (in the prefix of the Wine CLI cases,
alone there, since it looks at the folders of the prefix's Temp). Wine gives a Windows program
SIGINT as a Ctrl-C event: the handler removes the folders but for what the run holds open (the
copy of its input, which Windows does not let go), and the next run removes the rest; and the
folders of a run killed by SIGKILL go with the next run, but for those of a run still going.

Usage: check_private_folders.py --tool JOBLIST --source CHECKOUT --scratch DIR [--wine-prefix DIR]"""
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import time

import check_lsp
import run_cli_tests

TIMEOUT = 30


class Work:
    def __init__(self, tool, source, scratch, wine_prefix=None):
        self.tool = str(tool.resolve())
        self.folder = scratch.resolve() / "private-folders"
        run_cli_tests.prepare_work(source.resolve(), self.folder)
        self.command = [self.tool]
        self.tmp = self.folder / "tmp"
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("JOBLIST_")}
        self.env["TMPDIR"] = str(self.tmp)
        if wine_prefix:
            wine = run_cli_tests.Wine(wine_prefix.resolve(), None)
            self.command = wine.command(self.tool)
            self.env.update(wine.env)
            self.env.pop("DISPLAY", None)
            self.env.pop("TMPDIR")
            self.tmp = next((wine_prefix.resolve() / "drive_c" / "users").glob("*/Temp"))

    def folders(self):
        return sorted(p.name for p in self.tmp.iterdir() if p.name.startswith("joblist-"))

    def waiting_run(self):
        """A run of a job list on stdin, held at the copy of its input: its folders are there."""
        waiting = len(list(self.tmp.glob("joblist-*/stdin-*")))
        process = subprocess.Popen(self.command + ["--panel", "examples/panel", "run", "-"],
                                   cwd=self.folder, env=self.env, stdin=subprocess.PIPE,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.time() + TIMEOUT
        while len(list(self.tmp.glob("joblist-*/stdin-*"))) == waiting:
            if time.time() > deadline or process.poll() is not None:
                process.kill()
                raise AssertionError("the run did not come to read its input")
            time.sleep(0.02)
        return process

    def run(self, *arguments):
        return subprocess.run(self.command + list(arguments), cwd=self.folder, env=self.env,
                              capture_output=True, stdin=subprocess.DEVNULL)


def own_folders_of(work, before):
    return [name for name in work.folders() if name not in before]


def row_signals_remove_the_folders(work):
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGPIPE):
        process = work.waiting_run()
        made = work.folders()
        assert len(made) == 2, f"{number.name}: the run made {made}"
        process.send_signal(number)
        status = process.wait(timeout=TIMEOUT)
        assert status == -number, f"{number.name}: exit status {status}"
        assert work.folders() == [], f"{number.name}: left behind {work.folders()}"


def row_the_server_removes_its_folders(work):
    check_lsp.environment = lambda: work.env
    command = [work.tool, "--panel", str(work.folder / "examples/panel"), "lsp"]
    with check_lsp.Server(command, cwd=work.folder) as server:
        server.start()
        uri = check_lsp.uri_of(work.folder / "examples/jobs/shaft.job")
        server.send(check_lsp.open_message(uri, "LOAD /MPF/PART1.MPF CH=T_MAIN\n"))
        server.diagnostics(uri)
        assert len(work.folders()) == 2, f"the server made {work.folders()}"
        server.process.send_signal(signal.SIGHUP)
        status = server.process.wait(timeout=TIMEOUT)
        assert status == -signal.SIGHUP, f"exit status {status}"
    assert work.folders() == [], f"left behind {work.folders()}"


def row_the_next_run_removes_a_killed_runs_folders(work):
    before = work.folders()
    alive = work.waiting_run()
    kept = own_folders_of(work, before)
    killed = work.waiting_run()
    gone = own_folders_of(work, before + kept)
    killed.kill()
    killed.wait(timeout=TIMEOUT)
    assert len(kept) == 2 and len(gone) == 2, f"the runs made {kept} and {gone}"
    assert all(name in work.folders() for name in gone), f"after SIGKILL: {work.folders()}"
    done = work.run("--panel", "examples/panel", "config")
    assert done.returncode == 0, done.stderr
    after = work.folders()
    assert not [name for name in gone if name in after], f"the killed run's {gone} in {after}"
    assert all(name in after for name in kept), f"the live run's {kept} not all in {after}"
    alive.stdin.close()
    assert alive.wait(timeout=TIMEOUT) == 0, alive.stderr.read()
    assert not [name for name in kept if name in work.folders()], f"left behind {work.folders()}"


def process_start(pid):
    stat = pathlib.Path(f"/proc/{pid}/stat").read_text()
    return stat[stat.rindex(")") + 1:].split()[19]


def record(pid, start):
    boot = pathlib.Path("/proc/sys/kernel/random/boot_id").read_text().strip()
    return f"{pid} {start} {boot} {os.readlink('/proc/self/ns/pid')}\n"


def dead_pid():
    done = subprocess.Popen(["true"])
    done.wait()
    return done.pid


def row_only_folders_of_gone_processes_are_removed(work):
    outside = work.folder / "outside"
    outside.mkdir()
    (outside / "keep").write_text("not the run's\n")
    me = os.getpid()
    cases = {
        # name: (what the folder holds, whether the next run removes it)
        "joblist-gone01": ("record of a dead process", True),
        "joblist-reuse1": ("record of a live number with another start time", True),
        "joblist-link01": ("record of a dead process, and a link out", True),
        "joblist-alive1": ("record of this process", False),
        "joblist-norec1": ("no record", False),
        "joblist-islink": ("a link to a folder", False),
    }
    records = {"joblist-gone01": record(dead_pid(), 1),
               "joblist-reuse1": record(me, int(process_start(me)) + 1),
               "joblist-link01": record(dead_pid(), 1),
               "joblist-alive1": record(me, process_start(me))}
    for name in cases:
        if name == "joblist-islink":
            (work.tmp / name).symlink_to(outside)
            continue
        (work.tmp / name).mkdir()
        (work.tmp / name / "panel").mkdir()
        (work.tmp / name / "panel" / "tav.ini").write_text("[DIRECTORIES]\n")
        if name in records:
            (work.tmp / name / "joblist-owner").write_text(records[name])
    (work.tmp / "joblist-link01" / "out").symlink_to(outside)
    (work.tmp / "joblist-link01" / "panel" / "out").symlink_to(outside / "keep")
    if os.geteuid() == 0:
        other = work.tmp / "joblist-other1"
        other.mkdir()
        (other / "joblist-owner").write_text(record(dead_pid(), 1))
        for path in (other, other / "joblist-owner"):
            os.chown(path, 65534, 65534)
        cases["joblist-other1"] = ("another user's folder of a dead process", False)
    else:
        print("skip another user's folder: the test does not run as root")
    done = work.run("--panel", "examples/panel", "config")
    assert done.returncode == 0, done.stderr
    left = set(work.folders())
    wrong = [f"{name} ({what}): {'kept' if name in left else 'removed'}"
             for name, (what, removed) in cases.items() if (name in left) == removed]
    assert not wrong, "; ".join(wrong)
    assert (outside / "keep").read_text() == "not the run's\n", "a link was followed"
    for name in left:
        path = work.tmp / name
        path.unlink() if path.is_symlink() else shutil.rmtree(path)


def row_ctrl_c_removes_what_is_not_held_open(work):
    before = work.folders()
    process = work.waiting_run()
    made = own_folders_of(work, before)
    assert len(made) == 2, f"the run made {made}"
    process.send_signal(signal.SIGINT)
    process.wait(timeout=TIMEOUT)
    held = [name for name in made if list((work.tmp / name).glob("stdin-*"))]
    assert own_folders_of(work, before) == held, \
        f"after Ctrl-C {own_folders_of(work, before)}, the input's copy in {held}"
    done = work.run("--panel", "examples/panel", "config")
    assert done.returncode == 0, done.stderr
    assert own_folders_of(work, before) == [], f"left behind {own_folders_of(work, before)}"


NATIVE_ROWS = [row_signals_remove_the_folders, row_the_server_removes_its_folders,
               row_the_next_run_removes_a_killed_runs_folders,
               row_only_folders_of_gone_processes_are_removed]
WINE_ROWS = [row_ctrl_c_removes_what_is_not_held_open,
             row_the_next_run_removes_a_killed_runs_folders]


def main():
    parser = run_cli_tests.end_to_end_arguments(__doc__)
    options = parser.parse_args()
    work = Work(options.tool, options.source, options.scratch, options.wine_prefix)
    failures = check_lsp.run_rows(WINE_ROWS if options.wine_prefix else NATIVE_ROWS, work)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
