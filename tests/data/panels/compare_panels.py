#!/usr/bin/env python3
"""Compares the panel of every case (tests/scenarios/*/panel, the panels of tests/cli/fixtures)
with the one the case had at a git revision, byte for byte: run it after changing a base panel
or the edits of a case, to see which cases' panels changed.

    python3 tests/data/panels/compare_panels.py [REVISION]      (default HEAD)"""

import argparse
import io
import pathlib
import subprocess
import sys
import tarfile
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "common"))
import panels  # noqa: E402

SCENARIOS = pathlib.Path("tests/scenarios")
FIXTURES = pathlib.Path("tests/cli/fixtures")


def case_panels(source):
    """The panels of a tree's cases, as paths relative to it."""
    found = set()
    for case in (source / SCENARIOS).iterdir():
        if (case / "panel").is_dir() or (case / "panel.edits").is_file():
            found.add(SCENARIOS / case.name / "panel")
    for path in (source / FIXTURES).iterdir():
        if path.suffix == panels.EDITS_SUFFIX or (path.is_dir() and path.name.endswith("-panel")):
            found.add(FIXTURES / path.with_suffix("").name)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("revision", nargs="?", default="HEAD")
    revision = parser.parse_args().revision
    source = panels.SOURCE
    with tempfile.TemporaryDirectory() as scratch:
        archive = subprocess.run(["git", "-C", str(source), "archive", revision, "tests",
                                  "examples"], check=True, capture_output=True).stdout
        old_source = pathlib.Path(scratch)
        with tarfile.open(fileobj=io.BytesIO(archive)) as tar:
            tar.extractall(old_source)
        differing = 0
        names = sorted(case_panels(source) | case_panels(old_source))
        for name in names:
            old = panels.panel_files(old_source / name, old_source)
            new = panels.panel_files(source / name)
            changes = ["%s: %s" % (file, "only at %s" % revision if file not in new else
                                   "new" if file not in old else "differs")
                       for file in sorted(set(old) | set(new)) if old.get(file) != new.get(file)]
            if changes:
                differing += 1
            print("%-60s %s" % (name, "; ".join(changes) if changes else
                                "the same %d files" % len(new)))
        print("%d of %d panels differ from %s" % (differing, len(names), revision))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
