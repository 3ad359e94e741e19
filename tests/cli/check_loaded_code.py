#!/usr/bin/env python3
"""No code of the tree a job list lies in runs: a repository holds a profile provider at
opdesk/kelp32.so (kelp32.dll under Wine) beside jobs/, where the library's start-up looks for
"..\\opdesk\\kelp32.dll" when it runs in jobs/. The provider is the test provider's variant that
leaves a mark (a line in the file KELP_MARK names) when it is loaded. Every command that loads the
library or runs the command's own core (check, run, scan, config, merge and the language server),
started in jobs/ with the tree's joblist.ini naming the panel, leaves no mark; with --provider
(or JOBLIST_PROVIDER) naming that file, the provider is loaded and answers.

Usage: check_loaded_code.py --tool JOBLIST --provider KELP32_MARK --source CHECKOUT
       --scratch DIR [--wine-prefix DIR]"""
import os
import pathlib
import shutil
import subprocess
import sys

import check_lsp
import run_cli_tests


class Tree:
    def __init__(self, options):
        self.tool = str(options.tool.resolve())
        self.wine = None
        if options.wine_prefix:
            self.wine = run_cli_tests.Wine(options.wine_prefix.resolve(), None)
            check_lsp.WINE = self.wine.env
        self.root = options.scratch.resolve() / "loaded-code"
        shutil.rmtree(self.root, ignore_errors=True)
        source = options.source.resolve()
        self.jobs = self.root / "repo" / "jobs"
        self.jobs.mkdir(parents=True)
        (self.root / "tmp").mkdir()
        opdesk = self.root / "repo" / "opdesk"
        opdesk.mkdir()
        self.provider = opdesk / ("kelp32.dll" if self.wine else "kelp32.so")
        shutil.copy(options.provider, self.provider)
        panel = self.root / "repo" / "panel"
        shutil.copytree(source / "examples" / "panel", panel)
        # Not in machine-switch mode: the provider's answer (MachineSwitch) tells that it answered.
        settings = panel / "tav.ini"
        settings.write_text(settings.read_text().replace("DornMachineName=MachineSwitch",
                                                         "DornMachineName=CELL"))
        (self.root / "repo" / "joblist.ini").write_text("[joblist]\npanel=panel\n")
        shutil.copy(source / "examples" / "jobs" / "shaft.job", self.jobs)
        for name in ("CONTOUR1.SPF", "TMP.SPF"):
            shutil.copy(source / "examples" / "merge" / name, self.jobs)
        self.mark = self.root / "mark"

    def host_path(self, path):
        return run_cli_tests.windows_path(path) if self.wine else str(path)

    def environment(self, extra=None):
        env = {k: v for k, v in os.environ.items() if not k.startswith("JOBLIST_")}
        env["KELP_MARK"] = self.host_path(self.mark)
        env["TMPDIR"] = str(self.root / "tmp")
        if self.wine:
            env.update(self.wine.env)
            env.pop("DISPLAY", None)
            env.pop("TMPDIR")
        env.update(extra or {})
        return env

    def run(self, arguments, env=None):
        command = self.wine.command(self.tool) if self.wine else [self.tool]
        return subprocess.run(command + arguments, cwd=self.jobs, env=self.environment(env),
                              capture_output=True, stdin=subprocess.DEVNULL)

    def marks(self):
        """How often the provider was loaded since the last look."""
        if not self.mark.exists():
            return 0
        count = self.mark.read_text().count("loaded")
        self.mark.unlink()
        return count

    def lsp_session(self, arguments, env=None):
        """Opens the job list in the server started in jobs/, waits for its diagnostics and a
        hover, and ends the session; the server's diagnostics."""
        check_lsp.environment = lambda: self.environment(env)
        command = check_lsp.command(self.tool, [*arguments, "lsp"])
        with check_lsp.Server(command, cwd=self.jobs) as server:
            server.start()
            job = self.jobs / "shaft.job"
            uri = check_lsp.uri_of(job)
            server.send(check_lsp.open_message(uri, job.read_text()))
            diagnostics = server.diagnostics(uri)[0]["params"]["diagnostics"]
            hover = server.request("textDocument/hover", check_lsp.at(uri, 0, 2))
            server.send(hover)
            server.reply_to(hover)
            assert server.stop() == 0, "the server did not end with status 0"
        return diagnostics


COMMANDS = [
    ("check", ["check", "shaft.job"]),
    ("run", ["run", "shaft.job"]),
    ("scan", ["scan", "shaft.job", "--workpiece", "/WKS.DIR/SHAFT.WPD"]),
    ("config", ["config"]),
    ("merge", ["merge", "CONTOUR1.SPF", "--dry-run"]),
    ("merge", ["merge", "CONTOUR1.SPF"]),
]


def main():
    parser = run_cli_tests.end_to_end_arguments(__doc__)
    parser.add_argument("--provider", required=True, type=pathlib.Path)
    tree = Tree(parser.parse_args())
    failures = []

    def expect(name, condition, detail):
        print(f"{'ok  ' if condition else 'FAIL'} {name}")
        if not condition:
            failures.append(name)
            print(detail)

    # The tree's provider is never loaded, by any command or the server.
    for name, arguments in COMMANDS:
        done = tree.run(arguments)
        expect(f"{name} in the tree loads nothing of it", tree.marks() == 0 and done.returncode in (0, 1),
               f"exit status {done.returncode}\n{done.stderr.decode('latin-1')}")
    diagnostics = tree.lsp_session([])
    expect("lsp in the tree loads nothing of it", tree.marks() == 0, f"diagnostics {diagnostics}")

    # Named, it is loaded, and its answers are what start-up read: machine-switch mode on.
    provider = tree.host_path(tree.provider)
    for how, arguments, env in (("--provider", ["--provider", provider], None),
                                ("JOBLIST_PROVIDER", [], {"JOBLIST_PROVIDER": provider})):
        done = tree.run(arguments + ["config"], env)
        out = done.stdout.decode("latin-1")
        expect(f"config with {how} reads through the provider",
               'DornMachineName "MachineSwitch": machine-switch mode on' in out and tree.marks() > 0,
               out + done.stderr.decode("latin-1"))
    done = tree.run(["--provider", provider, "check", "shaft.job"])
    expect("check with --provider loads it", tree.marks() > 0,
           done.stdout.decode("latin-1") + done.stderr.decode("latin-1"))
    tree.lsp_session(["--provider", provider])
    expect("lsp with --provider loads it", tree.marks() > 0, "no mark")

    # A provider that is no file is a set-up error, before anything is loaded.
    done = tree.run(["--provider", "missing.so", "check", "shaft.job"])
    expect("a missing provider stops the command", done.returncode == 3 and tree.marks() == 0 and
           b"the profile provider missing.so is not a file that can be read" in done.stderr,
           f"exit status {done.returncode}\n{done.stderr.decode('latin-1')}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
