#!/usr/bin/env python3
"""The man page's ENVIRONMENT (tools/joblist/man_sections.h2m) names every environment variable the
command and its platform layer read: each getenv("NAME"), CLI11 envname("NAME") and constant
...Variable = "NAME" of tools/joblist/ and src/platform/, and each ...VariablePrefix = "NAME_" as
NAME_<LETTER>. Catches a variable added to the code and left out of the page.
  check_man_environment.py REPOSITORY"""
import pathlib
import re
import sys

READ = [re.compile(r'getenv\(\s*"([A-Z_][A-Z0-9_]*)"'),
        re.compile(r'envname\(\s*"([A-Z_][A-Z0-9_]*)"'),
        re.compile(r'Variable\s*=\s*"([A-Z_][A-Z0-9_]*)"')]
PREFIX = re.compile(r'VariablePrefix\s*(?:\[\])?\s*=\s*"([A-Z_][A-Z0-9_]*)"')
DOCUMENTED = re.compile(r"^\.B (\S+)$", re.M)


def main():
    root = pathlib.Path(sys.argv[1])
    page = (root / "tools" / "joblist" / "man_sections.h2m").read_text(encoding="utf-8")
    environment = page.split("[ENVIRONMENT]", 1)
    if len(environment) != 2:
        sys.exit("man_sections.h2m has no [ENVIRONMENT] section")
    documented = set(DOCUMENTED.findall(environment[1].split("\n[", 1)[0]))
    read = {}
    for folder in (root / "tools" / "joblist", root / "src" / "platform"):
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            text = path.read_text(encoding="latin-1")
            for pattern in READ:
                for name in pattern.findall(text):
                    read.setdefault(name, path.relative_to(root))
            for prefix in PREFIX.findall(text):
                read.setdefault(prefix + "<LETTER>", path.relative_to(root))
    missing = sorted(name for name in read if name not in documented)
    for name in missing:
        print(f"{read[name]} reads {name}, which the man page's ENVIRONMENT does not name")
    if not read:
        sys.exit("no environment variable found in the code: the patterns are stale")
    print(f"variables read: {len(read)}, documented: {len(documented)}, missing: {len(missing)}")
    sys.exit(1 if missing else 0)


if __name__ == "__main__":
    main()
