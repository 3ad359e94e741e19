#!/usr/bin/env python3
"""Neovim's built-in LSP client and joblist lsp: the ftplugin installed by `cmake --install`
starts the server for a faulty job list in headless Neovim, and the diagnostics Neovim holds are
those that `joblist check --json` reports for the file (line, column, severity, code, message).

Usage: check_nvim_lsp.py BUILD_DIR TOOL SOURCE SCRATCH_DIR"""
import json
import pathlib
import shutil
import subprocess
import sys

PROBE = """lua << END
local done = vim.wait(20000, function() return #vim.diagnostic.get(0) > 0 end, 50)
local out = {{}}
for _, d in ipairs(vim.diagnostic.get(0)) do
  local code = d.code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code)
  table.insert(out, vim.fn.json_encode({{d.lnum + 1, d.col + 1, d.severity, code, d.message}}))
end
table.insert(out, 1, vim.bo.filetype .. (done and '' or ' (no diagnostics in time)'))
vim.fn.writefile(out, '{out}')
END
qa!
"""


def main():
    build, tool, source, scratch = (pathlib.Path(a).resolve() for a in sys.argv[1:5])
    shutil.rmtree(scratch, ignore_errors=True)
    scratch.mkdir(parents=True)
    subprocess.run(["cmake", "--install", str(build), "--prefix", str(scratch / "prefix")],
                   check=True, stdout=subprocess.DEVNULL)
    site = scratch / "prefix" / "share" / "nvim" / "site"
    if not (site / "ftplugin/joblist.lua").is_file():
        print("not installed for Neovim: ftplugin/joblist.lua")
        return 1
    panel = ["--panel", str(source / "examples/panel"), "--drive", str(source / "examples/drive")]
    job = scratch / "faulty.job"
    shutil.copy(source / "examples/jobs/faulty.job", job)
    report = json.loads(subprocess.run([str(tool), *panel, "check", "--json", str(job)],
                                       capture_output=True).stdout)["files"][0]
    expected = [[f["fileLine"], f["column"], 1, f["resultName"], f["message"]]
                for f in report["faults"]]
    expected += [[w["line"], w["column"], 2, w["code"], w["message"]] for w in report["warnings"]]
    expected.sort()
    out = scratch / "diagnostics.out"
    probe = scratch / "probe.vim"
    probe.write_text(PROBE.format(out=out))
    command = "{" + ", ".join(json.dumps(a) for a in [str(tool), *panel, "lsp"]) + "}"
    subprocess.run(["nvim", "--headless", "-u", "NONE", "-i", "NONE", "--cmd", f"set rtp^={site}",
                    "--cmd", f"lua vim.g.joblist_lsp_cmd = {command}",
                    "--cmd", "filetype plugin on", str(job), "-c", f"source {probe}"],
                   check=True, timeout=120, stdin=subprocess.DEVNULL)
    lines = out.read_text().splitlines()
    if lines[0] != "joblist":
        print(f"filetype or wait: {lines[0]!r}")
        return 1
    got = sorted(json.loads(line) for line in lines[1:])
    if got != expected:
        print("Neovim holds:")
        for row in got:
            print(f"  {row}")
        print("check reports:")
        for row in expected:
            print(f"  {row}")
        return 1
    print(f"{len(got)} diagnostics, as check reports them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
