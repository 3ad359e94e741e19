#!/usr/bin/env python3
"""The bash completion of joblist (written by "joblist completion") against the command itself: every option it offers for a
command is accepted by that command, every other option of the command line is refused, the
formats completed after --format are those the command takes, and the command names complete.
The commands are taken from the command list of "joblist --help", which the command makes from
its one table of commands. Catches a completion that drifted from the command's tables."""

import argparse
import re
import subprocess
import sys

VALUES = {"--mode": "select", "--format": "text", "--call-type": "0", "--color": "never",
          "--lines-kept": "0", "--warnings-kept": "0", "--select": "missing-program",
          "--ignore": "JOB_BAD_CHANNEL", "--fail-on": "warning"}


def complete(completion, words):
    script = (f"source {completion!s}\n"
              f"COMP_WORDS=({' '.join(words)}); COMP_CWORD={len(words) - 1}\n"
              "_joblist; printf '%s\\n' \"${COMPREPLY[@]}\"\n")
    done = subprocess.run(["bash", "-c", script], capture_output=True, text=True, check=True)
    return set(done.stdout.split())


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--completion", required=True)
    options = parser.parse_args()
    failures = []
    main_help = subprocess.run([options.tool, "--help"], capture_output=True, text=True).stdout
    listed = re.search(r"^commands:\n(.*?)\n\n", main_help, re.M | re.S)
    names = re.findall(r"^  ([a-z]+)", listed.group(1) if listed else "", re.M)
    commands = [name for name in names if name != "help"]
    if not commands or "help" not in names:
        failures.append(f"no command list with help in 'joblist --help': {names}")
    for words, expected in [(["joblist", "''"], set(names)), (["joblist", "help", "''"],
                                                             set(commands))]:
        offered = complete(options.completion, words)
        if offered != expected:
            failures.append(f"'{' '.join(words)}' completes to {sorted(offered)}, "
                            f"the help lists {sorted(expected)}")
    if complete(options.completion, ["joblist", "ch"]) != {"check"}:
        failures.append("'joblist ch' does not complete to check")
    offered = {c: complete(options.completion, ["joblist", c, "--"]) for c in commands}
    every = set().union(*offered.values())
    helps = [subprocess.run([options.tool, "help"] + ([c] if c else []), capture_output=True,
                            text=True).stdout for c in [""] + commands]
    documented = set(re.findall(r"^\s+(?:-h, )?(--[a-z-]+)", "".join(helps), re.M))
    if documented != every:
        failures.append(f"options in the help but not completed: {sorted(documented - every)}; "
                        f"completed but not in the help: {sorted(every - documented)}")
    for command in commands:
        for option in sorted(every):
            line = [options.tool, command, option, VALUES.get(option, "x"), "--help"]
            status = subprocess.run(line, capture_output=True).returncode
            expected = 0 if option in offered[command] else 2
            if status != expected:
                failures.append(f"{' '.join(line[1:])}: exit status {status}, expected {expected}"
                                f" ({'offered' if expected == 0 else 'not offered'})")
    # The formats completed after --format are those the command takes.
    formats = ("text", "json", "sarif", "html")
    for command in (c for c in commands if "--format" in offered[c]):
        completed = complete(options.completion, ["joblist", command, "--format", "''"])
        for name in formats:
            line = [options.tool, command, "--format", name, "--help"]
            status = subprocess.run(line, capture_output=True).returncode
            if status != (0 if name in completed else 2):
                failures.append(f"{' '.join(line[1:])}: exit status {status}, but --format "
                                f"completes to {sorted(completed)}")
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
