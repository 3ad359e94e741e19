#!/usr/bin/env python3
"""Neovim's built-in LSP client and joblist lsp, set up as the manual tells a user: `cmake
--install` into a scratch prefix that Neovim does not search (a space and a non-ASCII letter in
its name), an init.lua holding only the manual's runtimepath line, a joblist.ini beside the job
list, and a PATH without the prefix's bin. Headless Neovim opens a faulty job list; then

- the filetype is joblist and the server is the prefix's own bin/joblist;
- the diagnostics Neovim holds are those that `joblist check --json` reports for the file (line,
  column, severity, code, message), each linked to its heading in the prefix's installed manual;
- 'omnifunc' and 'tagfunc' are the client's, the keys the manual names are mapped in the buffer,
  and ]d goes to the next diagnostic;
- vim.lsp.buf.document_symbol() lists the document's symbols (0.7: in the quickfix list), each
  job line by its command and program;
- Ctrl-X Ctrl-O offers what the server answers at that place, for each case of CASES.

Usage: check_nvim_lsp.py BUILD_DIR TOOL SOURCE SCRATCH_DIR"""
import json
import os
import pathlib
import shutil
import subprocess
import sys

# What a user types before Ctrl-X Ctrl-O (Neovim keys, from Normal mode), and one word the menu
# must hold.
CASES = [
    ("Go", "LOAD"),                          # the start of a new line: the command words
    ("GoLOAD /MPF/PART1.MPF CH=", "T_MAIN"),  # a channel of NetNames.ini
]
KEYS = ["K", "gd", "[d", "]d", "gra"]


def user_environment(scratch):
    """A user's environment of its own: no configuration but init.lua, no site folder but
    Neovim's own, and a PATH that does not lead to the installed command."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("JOBLIST_", "XDG_", "NVIM", "VIM"))}
    for name in ("CONFIG", "DATA", "STATE", "CACHE"):
        env[f"XDG_{name}_HOME"] = str(scratch / "home" / name.lower())
    env["XDG_DATA_DIRS"] = str(scratch / "no-system-data")
    env["PATH"] = "/usr/bin:/bin"
    return env


def main():
    build, tool, source, scratch = (pathlib.Path(a).resolve() for a in sys.argv[1:5])
    shutil.rmtree(scratch, ignore_errors=True)
    scratch.mkdir(parents=True)
    prefix = scratch / "pre fix ä"
    subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)],
                   check=True, stdout=subprocess.DEVNULL)
    site = prefix / "share/nvim/site"
    manual = prefix / "share/doc/joblist/joblist.md"
    for installed in (site / "ftplugin/joblist.lua", manual, prefix / "bin/joblist"):
        if not installed.is_file():
            print(f"not installed: {installed}")
            return 1

    env = user_environment(scratch)
    init = pathlib.Path(env["XDG_CONFIG_HOME"]) / "nvim/init.lua"
    init.parent.mkdir(parents=True)
    # The manual's line for a prefix Neovim does not search.
    init.write_text(f"vim.opt.runtimepath:append({json.dumps(str(site), ensure_ascii=False)})\n")
    jobs = scratch / "jobs"
    jobs.mkdir()
    (jobs / "joblist.ini").write_text(
        f"[joblist]\npanel={source / 'examples/panel'}\ndrive={source / 'examples/drive'}\n")
    job = jobs / "faulty.job"
    shutil.copy(source / "examples/jobs/faulty.job", job)

    panel = ["--panel", str(source / "examples/panel"), "--drive", str(source / "examples/drive")]
    report = json.loads(subprocess.run([str(tool), *panel, "check", "--json", str(job)],
                                       capture_output=True).stdout)["files"][0]
    link = manual.resolve().as_uri() + "#"
    expected = [[f["fileLine"], f["column"], 1, f["resultName"], f["message"],
                 link + f["resultName"].lower()] for f in report["faults"]]
    expected += [[w["line"], w["column"], 2, w["code"], w["message"], link + w["code"].lower()]
                 for w in report["warnings"]]
    expected.sort()

    out = scratch / "probe.json"
    cases = scratch / "cases.json"
    cases.write_text(json.dumps([keys for keys, _ in CASES]))
    env.update(PROBE_OUT=str(out), PROBE_CASES=str(cases))
    probe = pathlib.Path(__file__).with_name("nvim_lsp_probe.lua")
    subprocess.run(["nvim", "--headless", "-i", "NONE", str(job), "-c", f"luafile {probe}"],
                   check=True, timeout=120, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   cwd=jobs, env=env)
    got = json.loads(out.read_text())
    if got.get("error"):
        print(f"the probe failed: {got['error']}")
        return 1

    failures = []
    if got["filetype"] != "joblist" or not got["diagnosed"]:
        failures.append(f"filetype {got['filetype']!r}, diagnostics in time: {got['diagnosed']}")
    if got["commands"] != [[str(prefix / "bin/joblist"), "lsp"]]:
        failures.append(f"servers started: {got['commands']}")
    diagnostics = sorted(got["diagnostics"])
    if diagnostics != expected:
        failures.append("Neovim holds:\n" + "\n".join(f"  {d}" for d in diagnostics) +
                        "\ncheck reports, linked to the installed manual:\n" +
                        "\n".join(f"  {d}" for d in expected))
    if (got["omnifunc"], got["tagfunc"]) != ("v:lua.vim.lsp.omnifunc", "v:lua.vim.lsp.tagfunc"):
        failures.append(f"omnifunc {got['omnifunc']!r}, tagfunc {got['tagfunc']!r}")
    unmapped = [key for key in KEYS if got["keys"][key]["buffer"] != 1
                or not got["keys"][key]["desc"].startswith("joblist lsp: ")]
    if unmapped:
        failures.append(f"not mapped in the buffer: {unmapped}")
    after_first_line = next(d[:2] for d in expected if d[:2] > [1, 1])
    if got["next_diagnostic"] != after_first_line:
        failures.append(f"]d from 1:1 went to {got['next_diagnostic']}, not {after_first_line}")
    for (keys, word), case in zip(CASES, got["cases"]):
        # The menu holds the server's items that go on from the word being typed.
        typed = keys[2:].split(" ")[-1]
        offered = sorted(w for w in case["server"] if w.startswith(typed))
        if case["mode"] != "i" or sorted(case["menu"]) != offered \
                or not any(w.endswith(word) for w in case["menu"]):
            failures.append(f"{keys!r} Ctrl-X Ctrl-O: menu {case['menu']} in mode {case['mode']!r},"
                            f" the server answers {case['server']}, wanted {word!r} among them")
    # Each job line by its command and program, as the quickfix or location list shows a symbol;
    # the comment and the word that is no command are none.
    lines = [line for line, _ in got["symbols"]]
    if lines != [2, 3, 5, 6, 8, 9, 10] or got["symbols"][0][1] != "[Module] LOAD \\MPF.DIR\\PART1.MPF":
        failures.append(f"document symbols listed: {got['symbols']}")
    if len(got["cases"]) != len(CASES):
        failures.append(f"{len(got['cases'])} of {len(CASES)} completions came back")
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print(f"{len(diagnostics)} diagnostics as check reports them, linked to {manual}; "
          f"{len(CASES)} completions as the server answers them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
