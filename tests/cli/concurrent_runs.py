#!/usr/bin/env python3
"""Runs of joblist at once never mix: two runs started together, in one work folder, on one panel,
with one CommandFile name and wildcard lines that go through the ListingFile, each give exactly
what they give alone, several times over; and no run leaves its private TempDir behind.

With --wine-prefix the command is joblist.exe under Wine (in the prefix of the Wine CLI cases);
the temporary folders of the prefix's users are then looked at before and after."""

import subprocess
import sys

import run_cli_tests

TRIALS = 5
LINES = 2000
# Two job lists that write different programs, both through wildcards and the ListingFile.
JOB_LISTS = {
    "a.job": ["LOAD /WKS/SHAFT/* CH=T_SUB", "COPY /SPF/CONTOUR*.SPF NC=NC1"],
    "b.job": ["COPY /MPF/PART*.MPF NC=NC2", "LOAD /SPF/L100.SPF CG=TURNING"],
}


def private_folders(roots):
    return sorted(str(p) for root in roots for p in root.glob("joblist-*"))


def main():
    parser = run_cli_tests.end_to_end_arguments(__doc__)
    options = parser.parse_args()
    work = options.scratch.resolve() / "concurrent-runs"
    run_cli_tests.prepare_work(options.source, work)
    for name, lines in JOB_LISTS.items():
        (work / name).write_text("".join(lines[i % len(lines)] + "\n" for i in range(LINES)))
    command, env = run_cli_tests.tool_invocation(options.tool, options.wine_prefix)
    if options.wine_prefix:
        env.pop("TMPDIR", None)
        users = options.wine_prefix.resolve() / "drive_c" / "users"
        roots = list(users.glob("*/Temp")) + list(users.glob("*/AppData/Local/Temp"))
    else:
        env["TMPDIR"] = str(work / "tmp")
        roots = [work / "tmp"]
    before = private_folders(roots)

    # Output goes to files: a wineserver started by a run would hold a pipe open after it ends.
    def start(name, run):
        line = command + ["--panel", "examples/panel", "--drive", "examples/drive", "run", name,
                          "--name", "JOB"]
        streams = [open(work / f"{name}.{run}.{stream}", "w+b") for stream in ("out", "err")]
        process = subprocess.Popen(line, cwd=work, env=env, stdin=subprocess.DEVNULL,
                                   stdout=streams[0], stderr=streams[1])
        return process, streams

    def result(started):
        process, streams = started
        status = process.wait()
        outputs = []
        for stream in streams:
            stream.seek(0)
            outputs.append(stream.read())
            stream.close()
        return status, outputs[0], outputs[1]

    solo = {name: result(start(name, "alone")) for name in JOB_LISTS}
    failures = []
    for name, (status, out, _) in solo.items():
        if status != 0 or out.count(b"JOBLIST: ") < LINES:
            failures.append(f"{name} alone: exit status {status}, "
                            f"{out.count(b'JOBLIST: ')} command lines")
    for trial in range(1, TRIALS + 1):
        processes = {name: start(name, trial) for name in JOB_LISTS}
        for name, process in processes.items():
            got = result(process)
            for what, expected, actual in zip(("exit status", "stdout", "stderr"), solo[name], got):
                if expected != actual:
                    failures.append(f"trial {trial}: {name}: the {what} differs from the run alone")
    left = [p for p in private_folders(roots) if p not in before]
    if left:
        failures.append(f"left behind: {', '.join(left)}")
    for failure in failures:
        print(failure)
    print("ok" if not failures else "FAIL")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
