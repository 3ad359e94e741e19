#!/usr/bin/env python3
"""joblist merge beside files of another user, run as nobody (setpriv) in a folder everyone may
create files in: what another user left at the journal's name is moved aside in an open folder
and named, with what to remove, in a sticky one, where the library touches nothing; another user's
temporary file is refused before the library is called. Needs root (chown, setpriv); skipped
(exit status 77) otherwise."""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys

OWNER = 65534  # nobody: the user who merges
OTHER = 4242   # anyone else who may create files in the folder


def run(tool, work, saved):
    command = ["setpriv", f"--reuid={OWNER}", f"--regid={OWNER}", "--clear-groups",
               str(tool), "merge", saved]
    env = {k: v for k, v in os.environ.items() if not k.startswith("JOBLIST_")}
    return subprocess.run(command, cwd=work, env=env, capture_output=True, text=True)


def place(source, folder, mode, planted):
    """The example's program and temporary file as the owner's, and `planted` (journal or
    temporary file) as another user's."""
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    os.chmod(folder, mode)
    for name in ("CONTOUR1.SPF", "TMP.SPF"):
        shutil.copy(source / "examples" / "merge" / name, folder / name)
        os.chown(folder / name, OWNER, OWNER)
    path = folder / planted
    path.write_bytes(b"")
    os.chown(path, OTHER, OTHER)
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool", required=True, type=pathlib.Path)
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--scratch", required=True, type=pathlib.Path)
    options = parser.parse_args()
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        print("skipped: needs root and setpriv to make files of another user and merge as nobody")
        return 77
    work = options.scratch.resolve() / "merge-other-users"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    os.chmod(work, 0o755)
    folder = work / "WKS"
    saved = "WKS/CONTOUR1.SPF"
    program = (options.source / "examples" / "merge" / "CONTOUR1.SPF").read_bytes()
    failures = []

    def expect(what, ok):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            failures.append(what)

    # (case, folder mode, what another user made, exit status, stderr, names after, merged)
    cases = [
        ("sticky folder", 0o1777, "TMP~SPF", 1,
         "joblist: error: WKS/TMP~SPF belongs to another user and this folder lets only its owner "
         "move it (a sticky folder): the library never applies it and merges nothing while it "
         "stands there; ask that user or the folder's owner to remove WKS/TMP~SPF\n",
         ["CONTOUR1.SPF", "TMP.SPF", "TMP~SPF"], False),
        ("open folder", 0o777, "TMP~SPF", 0,
         "joblist: warning: WKS/TMP~SPF belonged to another user: the library moved it aside "
         "(renamed with ~1 to ~9) without applying it\n",
         ["CONTOUR1.SPF", "TMP~SPF~1"], True),
        ("another user's temporary file", 0o777, "TMP.SPF", 3,
         "joblist: error: WKS/TMP.SPF belongs to another user: the library merges only a "
         "temporary file of the user who calls it, and touches nothing\n",
         ["CONTOUR1.SPF", "TMP.SPF"], False),
    ]
    for name, mode, planted, status, stderr, names, merged in cases:
        place(options.source, folder, mode, planted)
        done = run(options.tool, work, saved)
        expect(f"{name}: exit status {status}", done.returncode == status)
        expect(f"{name}: stderr says so", done.stderr == stderr)
        expect(f"{name}: {'merged' if merged else 'nothing touched'}",
               sorted(p.name for p in folder.iterdir()) == names
               and ((folder / "CONTOUR1.SPF").read_bytes() != program) == merged)
    if failures:
        for name in ("stdout", "stderr"):
            print(f"last {name}:\n{getattr(done, name)}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
