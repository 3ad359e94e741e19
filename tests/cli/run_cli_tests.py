#!/usr/bin/env python3
"""End-to-end tests of the joblist command: each case runs the built command in a fresh work
folder holding copies of examples/ and tests/cli/fixtures/, and compares its exit status, stdout,
stderr and chosen files with the case file."""

import argparse
import os
import pathlib
import shlex
import shutil
import subprocess
import sys

SECTION = "--- "


def is_section_line(line):
    """Only the three section names open a section: a diff's own '--- FILE' line stays text."""
    name = line[len(SECTION):].strip()
    return line.startswith(SECTION) and (name in ("stdout", "stderr") or name.startswith("file "))


def parse_case(path):
    """A case file: '#' comment lines, then 'args:', 'env:', 'fifo:' (a FIFO made in the work
    folder before the run) and 'status:' lines, then sections
    '--- stdout', '--- stderr' and '--- file PATH' holding the expected text. Paths and the
    command run relative to the work folder."""
    case = {"args": None, "env": {}, "fifos": [], "status": None, "sections": []}
    current = None
    for line in path.read_text(encoding="latin-1").splitlines(keepends=True):
        if is_section_line(line):
            current = [line[len(SECTION):].strip(), ""]
            case["sections"].append(current)
        elif current is not None:
            current[1] += line
        elif line.startswith("args:"):
            case["args"] = shlex.split(line[len("args:"):])
        elif line.startswith("env:"):
            name, _, value = line[len("env:"):].strip().partition("=")
            case["env"][name] = value
        elif line.startswith("fifo:"):
            case["fifos"].append(line[len("fifo:"):].strip())
        elif line.startswith("status:"):
            case["status"] = int(line[len("status:"):])
        elif line.strip() and not line.startswith("#"):
            raise ValueError(f"{path}: unknown line {line!r}")
    if case["args"] is None or case["status"] is None:
        raise ValueError(f"{path}: needs 'args:' and 'status:'")
    # stdout and stderr are always compared: a missing section expects nothing there.
    names = [name for name, _ in case["sections"]]
    for stream in ("stderr", "stdout"):
        if stream not in names:
            case["sections"].insert(0, [stream, ""])
    return case


def show_bytes(data):
    """File content with each CR written as \\r, so CR LF line ends are visible."""
    return data.decode("latin-1").replace("\r", "\\r")


def prepare_work(source, work):
    if work.exists():
        shutil.rmtree(work)
    work.mkdir(parents=True)
    shutil.copytree(source / "examples", work / "examples")
    shutil.copytree(source / "tests" / "cli" / "fixtures", work / "fixtures")
    (work / "tmp").mkdir()


def run_case(tool, source, scratch, path, update):
    case = parse_case(path)
    work = scratch / path.stem
    prepare_work(source, work)
    for fifo in case["fifos"]:
        os.mkfifo(work / fifo)
    env = {k: v for k, v in os.environ.items() if not k.startswith("JOBLIST_")}
    env["TMPDIR"] = str(work / "tmp")
    env.update(case["env"])
    done = subprocess.run([tool] + case["args"], cwd=work, env=env, capture_output=True)
    actual = {"stdout": done.stdout.decode("latin-1"), "stderr": done.stderr.decode("latin-1")}
    failures = []
    if done.returncode != case["status"]:
        failures.append(f"exit status {done.returncode}, expected {case['status']}")
    for section in case["sections"]:
        name, expected = section
        if name.startswith("file "):
            file = work / name[len("file "):]
            got = show_bytes(file.read_bytes()) if file.exists() else "(missing)\n"
        else:
            got = actual[name]
        if got != expected:
            failures.append(f"{name} differs:\n--- expected\n{expected}--- actual\n{got}")
        section[1] = got
    if update:
        write_case(path, case, done.returncode)
    return failures


def write_case(path, case, status):
    head = []
    for line in path.read_text(encoding="latin-1").splitlines(keepends=True):
        if is_section_line(line):
            break
        head.append(f"status: {status}\n" if line.startswith("status:") else line)
    body = "".join(f"{SECTION}{name}\n{text}" for name, text in case["sections"])
    path.write_text("".join(head) + body, encoding="latin-1")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool", required=True, type=pathlib.Path)
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--scratch", required=True, type=pathlib.Path)
    parser.add_argument("--only", help="run this case only")
    parser.add_argument("--update", action="store_true",
                        help="rewrite the expected texts from the run; read them line by line after")
    options = parser.parse_args()
    cases = sorted((options.source / "tests" / "cli" / "cases").glob("*.case"))
    if options.only:
        cases = [c for c in cases if c.stem == options.only]
        if not cases:
            sys.exit(f"no case named {options.only}")
    failed = 0
    for path in cases:
        failures = run_case(options.tool.resolve(), options.source, options.scratch, path,
                            options.update)
        print(f"{'FAIL' if failures else 'ok  '} {path.stem}")
        for failure in failures:
            print(failure)
        failed += bool(failures)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
