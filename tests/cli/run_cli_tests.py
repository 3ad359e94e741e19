#!/usr/bin/env python3
"""End-to-end tests of the joblist command: each case runs the built command in a fresh work
folder holding copies of examples/ and tests/cli/fixtures/ (where each NAME.edits is built into
the panel fixtures/NAME/ from its base panels: tests/data/panels/README.md), and compares its exit
status, stdout, stderr and chosen files with the case file.

With --wine-prefix the command is joblist.exe, run under Wine on the same cases. There:
- a case that needs what Windows does not have is skipped, with its reason (WINDOWS_SKIPS);
- stdout and stderr are compared after one normalisation of path spelling on both sides: the
  work folder's Windows form (Z:\\...) becomes its native form, and every backslash (in JSON the
  escaped pair) a slash, since Windows writes TempDir's paths as they are where Linux writes
  them with slashes. Files are compared byte for byte, untouched;
- a section or status line followed by "on win32" ("--- stderr on win32", "status on win32:")
  replaces the native one where Windows differs for real.

"$WORK" in an argument is the work folder's absolute path (its Windows form under Wine), and the
work folder's path in the output is written $WORK, so that absolute paths can be tested.

On both, the private TempDir of a run (joblist-XXXXXX below the temporary folder, a new name each
time) is written <private TempDir> in stdout and stderr. Natively a case also fails when the
command leaves anything behind in its temporary folder, on any exit."""

import argparse
import json
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "common"))
import panels  # noqa: E402

SECTION = "--- "


def is_section_line(line):
    """Only the three section names open a section: a diff's own '--- FILE' line stays text."""
    name = line[len(SECTION):].strip()
    if name.endswith(WIN32_SUFFIX):
        name = name[:-len(WIN32_SUFFIX)]
    return line.startswith(SECTION) and (name in ("stdout", "stderr") or name.startswith("file "))


WIN32_SUFFIX = " on win32"

# Cases that cannot apply on Windows, by what they need, and the reasons.
FIFO_REASON = "Windows has no FIFOs in the file system"
DRIVE_VARIABLE_REASON = ("drive letters are the system's own on Windows: JOBLIST_DRIVE_<letter> "
                         "maps them natively only")
SYMLINK_REASON = "symbolic links: Wine shows a Windows program none (a posix link is followed)"
WINDOWS_SKIPS = {
    "check-device-json": "/dev/null is a native device path",
}


def windows_skip(case, name):
    """Why a case does not apply on Windows, or None."""
    if case["fifos"]:
        return FIFO_REASON
    if case["symlinks"]:
        return SYMLINK_REASON
    if any(variable.startswith("JOBLIST_DRIVE_") for variable in case["env"]):
        return DRIVE_VARIABLE_REASON
    return WINDOWS_SKIPS.get(name)


def parse_case(path):
    """A case file: '#' comment lines, then 'args:', 'env:', 'fifo:' (a FIFO made in the work
    folder before the run), 'symlink: LINK -> TARGET' (a symbolic link made there), 'read-only:'
    (a file of the work folder made read-only: no write permission for anyone), 'stdin:' (a
    file of the work folder given as standard input), 'cwd:' (a folder of the work folder to run
    the command in) and
    'status:' lines, then sections '--- stdout', '--- stderr' and '--- file PATH' holding the
    expected text. Paths and the command run relative to the work folder."""
    case = {"args": None, "env": {}, "fifos": [], "symlinks": [], "read_only": [], "stdin": None,
            "cwd": None,
            "status": None, "sections": [], "win32": {}, "win32_status": None}
    current = None
    for line in path.read_text(encoding="latin-1").splitlines(keepends=True):
        if is_section_line(line):
            name = line[len(SECTION):].strip()
            current = [name, ""]
            if name.endswith(WIN32_SUFFIX):
                case["win32"][name[:-len(WIN32_SUFFIX)]] = current
            else:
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
        elif line.startswith("symlink:"):
            link, _, target = line[len("symlink:"):].strip().partition(" -> ")
            case["symlinks"].append((link, target))
        elif line.startswith("read-only:"):
            case["read_only"].append(line[len("read-only:"):].strip())
        elif line.startswith("stdin:"):
            case["stdin"] = line[len("stdin:"):].strip()
        elif line.startswith("cwd:"):
            case["cwd"] = line[len("cwd:"):].strip()
        elif line.startswith("status:"):
            case["status"] = int(line[len("status:"):])
        elif line.startswith("status" + WIN32_SUFFIX + ":"):
            case["win32_status"] = int(line[len("status" + WIN32_SUFFIX + ":"):])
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
    """File content with each CR written as \\r, so CR LF line ends are visible, and each NUL as
    \\0, so that the case file stays text."""
    return data.decode("latin-1").replace("\r", "\\r").replace("\0", "\\0")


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
    report = json.loads(lines[0])
    errors = sorted(validator.iter_errors(report), key=str)
    failures = [f"{chosen} output breaks {path.name}: {error.message} at "
                f"{'/'.join(map(str, error.absolute_path))}" for error in errors]
    return failures + analysis_failures(report)


def analysis_failures(report):
    """The analysis of a run accounts for every command line: those of its lines, in order, are
    the run's, wherever a run has both."""
    if not isinstance(report, dict) or report.get("linesLeftOut") != 0:
        return []
    if not isinstance(report.get("lines"), list) or not isinstance(report.get("commands"), list):
        return []
    written = [command for line in report["lines"] for command in line["commands"]]
    appended = report["commands"][len(report["commands"]) - len(written):]
    if written != appended:
        return [f"the lines' commands {written} are not the run's {report['commands']}"]
    return summary_failures(report)


def summary_failures(report):
    """What each NC receives is every command line of the lines, each under the NC its -NC=
    suffix names (the unnamed one without), in the order the lines wrote them."""
    summary = report.get("summary")
    if not isinstance(summary, dict):
        return []
    by_line = {}
    for line in report["lines"]:
        by_line.setdefault(line["fileLine"], []).extend(line["commands"])
    failures = []
    counted = 0
    for share in summary["ncs"]:
        last = 0
        for command in share["commands"]:
            counted += 1
            suffix = f" -NC={share['nc']}"
            heads = {"load": "JOBLIST: LOAD ", "copy": "JOBLIST: COPY ",
                     "unload": "JOBLIST: UNLOAD ", "select": "JOBLIST: SELECT "}
            if not any(text.startswith(heads[command["kind"]]) and command["program"] in text
                       and (suffix in text) == (share["nc"] != "")
                       for text in by_line.get(command["fileLine"], [])):
                failures.append(f"summary: {command} of {share['named']} is no command line "
                                f"of line {command['fileLine']}")
            if command["line"] < last:
                failures.append(f"summary: {share['named']}'s commands are out of order")
            last = command["line"]
    if summary["linesLeftOut"] == 0 and counted != summary["commandLines"]:
        failures.append(f"summary: {counted} command lines, {summary['commandLines']} counted")
    return failures


def end_to_end_arguments(description, wine=True):
    """The arguments every end-to-end script takes: the command, the source tree and a scratch
    folder, and where it runs joblist.exe, the Wine prefix; a script adds its own."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--tool", required=True, type=pathlib.Path)
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--scratch", required=True, type=pathlib.Path)
    if wine:
        parser.add_argument("--wine-prefix", type=pathlib.Path)
    return parser


def tool_invocation(tool, wine_prefix):
    """The command line that starts the command, and its environment without the JOBLIST_
    settings of whoever runs the tests: joblist.exe under Wine in that prefix, if one is given."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("JOBLIST_")}
    if wine_prefix is None:
        return [str(tool.resolve())], env
    wine = Wine(wine_prefix.resolve(), None)
    env.update(wine.env)
    env.pop("DISPLAY", None)
    return wine.command(tool.resolve()), env


def prepare_work(source, work):
    if work.exists():
        shutil.rmtree(work)
    work.mkdir(parents=True)
    shutil.copytree(source / "examples", work / "examples")
    fixtures = source / "tests" / "cli" / "fixtures"
    shutil.copytree(fixtures, work / "fixtures",
                    ignore=shutil.ignore_patterns("*" + panels.EDITS_SUFFIX))
    for panel in panels.edited_panels(fixtures):
        panels.write_panel(panel, work / "fixtures" / panel.name, source=source)
    (work / "tmp").mkdir()


class Wine:
    """Runs joblist.exe in a prefix of its own, with the test COM server of the NC variable
    service registered under the ProgID the library binds, as the scenario suite registers it."""
    NC_SERVICE_CLSID = "{6C1E4A52-93D7-4B0E-9F61-2A8B5C3D7E19}"

    def __init__(self, prefix, nc_server, windows_panel=None):
        self.env = {"WINEPREFIX": str(prefix), "WINEDEBUG": "-all",
                    "WINEDLLOVERRIDES": "mscoree,mshtml="}
        self.prefix = prefix
        self.nc_server = nc_server
        self.windows_panel = windows_panel

    def prepare(self):
        env = dict(os.environ, **self.env)
        env.pop("DISPLAY", None)
        if not (self.prefix / "drive_c" / "windows").is_dir():
            subprocess.run(["wineboot", "-i"], env=env, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        # The panel files where the system's profile functions look for bare names, as on a
        # panel PC: what the command reads without --panel.
        if self.windows_panel is not None:
            for file in self.windows_panel.iterdir():
                shutil.copy(file, self.prefix / "drive_c" / "windows" / file.name)
        if self.nc_server is None:
            subprocess.run(["wineserver", "-w"], env=env)
            return
        clsid_key = "HKCR\\CLSID\\%s\\InprocServer32" % self.NC_SERVICE_CLSID
        for command in (["HKCR\\RXVar.Var2\\CLSID", "/ve", "/d", self.NC_SERVICE_CLSID],
                        [clsid_key, "/ve", "/d", windows_path(self.nc_server.resolve())],
                        [clsid_key, "/v", "ThreadingModel", "/d", "Both"]):
            subprocess.run(["wine", "reg", "add"] + command + ["/t", "REG_SZ", "/f", "/reg:32"],
                           env=env, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env)

    def command(self, tool):
        return ["wine", str(tool)]


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def normalised_paths(text, work):
    """The path spelling of a Windows run made comparable with the native one: see the top."""
    text = text.replace(windows_path(work), str(work))
    # In a file URI: file:///Z:/...
    text = text.replace("/" + windows_path(work).replace("\\", "/"), str(work))
    return text.replace("\\\\", "/").replace("\\", "/")


# A private TempDir as the command shows it: natively "/.../tmp/joblist-AbC123", under Wine
# "C:\\users\\...\\Temp\\joblist-1a2b3c" (in JSON with doubled backslashes).
PRIVATE_TEMPDIR = re.compile(r"(?:[A-Za-z]:)?[^\s'\":]*?[/\\]+joblist-[0-9A-Za-z]{6}(?![0-9A-Za-z.])")


def private_paths_named(text):
    return PRIVATE_TEMPDIR.sub("<private TempDir>", text)


def run_case(tool, source, scratch, path, update, wine=None):
    case = parse_case(path)
    if wine is not None:
        reason = windows_skip(case, path.stem)
        if reason:
            return None, reason
        for name, section in case["win32"].items():
            native = [s for s in case["sections"] if s[0] == name]
            if native:
                native[0][1] = section[1]
            else:
                case["sections"].append(section)
        if case["win32_status"] is not None:
            case["status"] = case["win32_status"]
    work = scratch / path.stem
    prepare_work(source, work)
    for fifo in case["fifos"]:
        os.mkfifo(work / fifo)
    for link, target in case["symlinks"]:
        os.symlink(target, work / link)
    for name in case["read_only"]:
        os.chmod(work / name, 0o444)
    env = {k: v for k, v in os.environ.items() if not k.startswith("JOBLIST_")}
    env["TMPDIR"] = str(work / "tmp")
    if wine is not None:
        env.update(wine.env)
        env.pop("DISPLAY", None)
        # wineserver keeps its socket below TMPDIR; the command's temporary files go to the
        # prefix's %TEMP%.
        env.pop("TMPDIR")
    env.update(case["env"])
    stdin = (work / case["stdin"]).read_bytes() if case["stdin"] else b""
    command = wine.command(tool) if wine is not None else [tool]
    here = windows_path(work) if wine is not None else str(work)
    args = [arg.replace("$WORK", here) for arg in case["args"]]
    cwd = work / case["cwd"] if case["cwd"] else work
    done = subprocess.run(command + args, cwd=cwd, env=env, capture_output=True, input=stdin)
    actual = {"stdout": private_paths_named(done.stdout.decode("latin-1")),
              "stderr": private_paths_named(done.stderr.decode("latin-1"))}
    failures = schema_failures(source, case["args"], done.stdout)
    if wine is None:
        left = sorted(p.name for p in (work / "tmp").iterdir())
        if left:
            failures.append(f"left behind in the temporary folder: {', '.join(left)}")
    if done.returncode != case["status"]:
        failures.append(f"exit status {done.returncode}, expected {case['status']}")
    for section in case["sections"]:
        name, expected = section
        if name.startswith("file "):
            file = work / name[len("file "):]
            got = show_bytes(file.read_bytes()) if file.exists() else "(missing)\n"
        else:
            got = actual[name]
            if wine is not None:
                got, expected = normalised_paths(got, work), normalised_paths(expected, work)
            got = got.replace(str(work), "$WORK")
        if got != expected:
            failures.append(f"{name} differs:\n--- expected\n{expected}--- actual\n{got}")
        section[1] = got
    if update:
        write_case(path, case, done.returncode)
    return failures, None


def write_case(path, case, status):
    head = []
    for line in path.read_text(encoding="latin-1").splitlines(keepends=True):
        if is_section_line(line):
            break
        head.append(f"status: {status}\n" if line.startswith("status:") else line)
    body = "".join(f"{SECTION}{name}\n{text}" for name, text in case["sections"])
    body += "".join(f"{SECTION}{name}{WIN32_SUFFIX}\n{text}" for name, (_, text) in
                    case["win32"].items())
    path.write_text("".join(head) + body, encoding="latin-1")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool", required=True, type=pathlib.Path)
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--scratch", required=True, type=pathlib.Path)
    parser.add_argument("--only", help="run this case only")
    parser.add_argument("--update", action="store_true",
                        help="rewrite the expected texts from the run; read them line by line after")
    parser.add_argument("--wine-prefix", type=pathlib.Path,
                        help="run the Windows command (--tool joblist.exe) under Wine in this prefix")
    parser.add_argument("--nc-server", type=pathlib.Path,
                        help="the test COM server of the NC variable service (with --wine-prefix)")
    parser.add_argument("--prepare-prefix", action="store_true",
                        help="make the Wine prefix and register the COM server, then stop")
    parser.add_argument("--windows-panel", type=pathlib.Path,
                        help="with --prepare-prefix: copy this panel's files into C:\\windows")
    parser.add_argument("--cases", type=pathlib.Path,
                        help="the folder of the case files (default: tests/cli/cases)")
    options = parser.parse_args()
    wine = None
    if options.wine_prefix:
        if options.update:
            sys.exit("--update writes the native expectations; run it natively")
        wine = Wine(options.wine_prefix.resolve(), options.nc_server, options.windows_panel)
        if options.prepare_prefix:
            wine.prepare()
            return
    cases = sorted((options.cases or options.source / "tests" / "cli" / "cases").glob("*.case"))
    if options.only:
        cases = [c for c in cases if c.stem == options.only]
        if not cases:
            sys.exit(f"no case named {options.only}")
    failed = 0
    for path in cases:
        failures, skipped = run_case(options.tool.resolve(), options.source,
                                     options.scratch.resolve(), path, options.update, wine)
        if skipped:
            print(f"skip {path.stem} on Windows: {skipped}")
            continue
        print(f"{'FAIL' if failures else 'ok  '} {path.stem}")
        for failure in failures:
            print(failure)
        failed += bool(failures)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
