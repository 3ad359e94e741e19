#!/usr/bin/env python3
"""The job-list filetype and syntax as installed by `cmake --install`, in headless Neovim: *.job
and *.JOB files get the filetype joblist, and each token of a table of lines the highlight group
of what the library reads it as.

Usage: check_vim_syntax.py BUILD_DIR SCRATCH_DIR"""
import pathlib
import shutil
import subprocess
import sys

# Each line, and the group of tokens in it in order (the text, each looked for after the one
# before it, and its group without "joblist").
CASES = [
    ("LOAD /MPF/PART1.MPF NC=NC1 #first",
     [("LOAD", "Command"), ("/MPF/PART1.MPF", "Program"), ("NC=", "ChannelKey"), ("NC1", "Channel"),
      ("#first", "Comment")]),
    ("  select PART1.MPF CH = 1 DISK #sel",
     [("select", "Command"), ("PART1.MPF", "Program"), ("CH =", "ChannelKey"), ("DISK", "Disk"),
      ("#sel", "Comment")]),
    ("MOVE /MPF/*.MPF", [("MOVE", "UnknownCommand"), ("/MPF/", "Program"), ("*", "Wildcard")]),
    ("COPY /SPF/*.SPF * ; old NC2",
     [("COPY", "Command"), ("*", "Wildcard"), ("*", "ChannelKey"), ("; old NC2", "Ignored")]),
    ("Copy PART2.MPF CG=TURNING", [("Copy", "Command"), ("CG=", "ChannelKey"),
                                   ("TURNING", "Channel")]),
    ("(a remark #not a comment", [("(a remark #not a comment", "Ignored")]),
    ("LOAD A#B (tested)", [("LOAD", "Command"), ("A", "Program"), ("#B ", "Comment"),
                           ("(tested)", "Ignored")]),
    ("LOADS PART1.MPF", [("LOADS", "UnknownCommand")]),
]

PROBE = """let out = []
for l in range(1, line('$'))
  let row = []
  for c in range(1, len(getline(l)))
    call add(row, synIDattr(synID(l, c, 1), 'name'))
  endfor
  call add(out, join(row, ','))
endfor
call writefile([&filetype] + out, '{out}')
qa!
"""


def groups_of(line, groups, text, start):
    """The groups of the characters of the text where it first stands from start on, and where
    it ends."""
    at = line.find(text, start)
    if at < 0:
        return None, start
    return set(groups[at:at + len(text)]), at + len(text)


def main():
    build, scratch = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    shutil.rmtree(scratch, ignore_errors=True)
    scratch.mkdir(parents=True)
    subprocess.run(["cmake", "--install", str(build), "--prefix", str(scratch / "prefix")],
                   check=True, stdout=subprocess.DEVNULL)
    site = scratch / "prefix" / "share" / "nvim" / "site"
    for must in ("ftdetect/joblist.vim", "syntax/joblist.vim"):
        if not (site / must).is_file() or not (scratch / "prefix/share/vim/vimfiles" / must).is_file():
            print(f"not installed for Vim and Neovim: {must}")
            return 1
    failures = 0
    for name in ("lines.job", "LINES.JOB"):
        job = scratch / name
        job.write_text("".join(line + "\n" for line, _ in CASES))
        out = scratch / (name + ".out")
        probe = scratch / "probe.vim"
        probe.write_text(PROBE.format(out=out))
        subprocess.run(["nvim", "--headless", "-u", "NONE", "-i", "NONE", "--cmd",
                        f"set rtp^={site}", "--cmd", "filetype on", "--cmd", "syntax on",
                        str(job), "-c", f"source {probe}"], check=True, timeout=60,
                       stdin=subprocess.DEVNULL)
        lines = out.read_text().splitlines()
        if lines[0] != "joblist":
            print(f"{name}: filetype {lines[0]!r}, not joblist")
            failures += 1
            continue
        for (line, expected), row in zip(CASES, lines[1:]):
            groups = [g.replace("joblist", "") for g in row.split(",")]
            after = 0
            for text, group in expected:
                found, after = groups_of(line, groups, text, after)
                if found != {group}:
                    print(f"{name}: {line!r}: {text!r} is {sorted(found or [])}, not {group!r}")
                    failures += 1
    print(f"{len(CASES)} lines in 2 files, {failures} failed")
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
