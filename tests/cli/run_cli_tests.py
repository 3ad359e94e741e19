#!/usr/bin/env python3
"""End-to-end tests of the joblist command: each case runs the built command in a fresh work
folder holding copies of examples/ and tests/cli/fixtures/, and compares its exit status, stdout,
stderr and chosen files with the case file."""

import argparse
import json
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
    folder before the run), 'stdin:' (a file of the work folder given as standard input) and
    'status:' lines, then sections '--- stdout', '--- stderr' and '--- file PATH' holding the
    expected text. Paths and the command run relative to the work folder."""
    case = {"args": None, "env": {}, "fifos": [], "stdin": None, "status": None, "sections": []}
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
        elif line.startswith("stdin:"):
            case["stdin"] = line[len("stdin:"):].strip()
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


def output_format(args):
    """The output format a command line asks for: text, json or sarif."""
    chosen = "text"
    for i, arg in enumerate(args):
        if arg == "--json":
            chosen = "json"
        elif arg.startswith("--format="):
            chosen = arg[len("--format="):]
        elif arg == "--format" and i + 1 < len(args):
            chosen = args[i + 1]
    return chosen


def schema_failures(source, args, stdout):
    """Every --json output is checked against the command's JSON Schema, every --format=sarif
    output against the published SARIF 2.1.0 schema."""
    chosen = output_format(args)
    if chosen not in ("json", "sarif"):
        return []
    import jsonschema  # python3-jsonschema
    if chosen == "json":
        path = source / "tools" / "joblist" / "joblist-output.schema.json"
        validator_class = jsonschema.Draft202012Validator
    else:
        path = source / "tests" / "cli" / "data" / "sarif-2.1.0-rtm.5.json"
        validator_class = jsonschema.Draft4Validator
    schema = json.loads(path.read_text(encoding="utf-8"))
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    lines = [line for line in stdout.decode("utf-8").splitlines() if line.strip()]
    if len(lines) != 1:
        return [f"{chosen} output: expected one line on stdout, got {len(lines)}"]
    errors = sorted(validator.iter_errors(json.loads(lines[0])), key=str)
    return [f"{chosen} output breaks {path.name}: {error.message} at "
            f"{'/'.join(map(str, error.absolute_path))}" for error in errors]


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
    stdin = (work / case["stdin"]).read_bytes() if case["stdin"] else b""
    done = subprocess.run([tool] + case["args"], cwd=work, env=env, capture_output=True,
                          input=stdin)
    actual = {"stdout": done.stdout.decode("latin-1"), "stderr": done.stderr.decode("latin-1")}
    failures = schema_failures(source, case["args"], done.stdout)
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
