#!/usr/bin/env python3
"""What joblist writes to a terminal, through a pseudo-terminal as a shell gives it: --color=auto
colours and shows the source line with its caret on a terminal, and does neither with NO_COLOR
set, with TERM=dumb or through a pipe. The table of run --explain fits the terminal's width
(COLUMNS, else the terminal's own) and is not cut through a pipe.
  check_terminal.py --tool JOBLIST --source REPOSITORY --scratch FOLDER"""

import fcntl
import os
import pty
import struct
import subprocess
import sys
import termios

import run_cli_tests

ESCAPE = b"\x1b["
CARET = b"^~~~~~~~"


def on_terminal(command, env, cwd, columns=None):
    """The bytes the command writes to a pseudo-terminal of `columns` (else 80) columns."""
    leader, follower = pty.openpty()
    fcntl.ioctl(follower, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns or 80, 0, 0))
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=follower,
                               stderr=follower, env=env, cwd=cwd)
    os.close(follower)
    output = b""
    while True:
        try:
            chunk = os.read(leader, 65536)
        except OSError:  # the follower closed: the run ended
            break
        if not chunk:
            break
        output += chunk
    process.wait()
    os.close(leader)
    return output.replace(b"\r\n", b"\n")


def main():
    parser = run_cli_tests.end_to_end_arguments(__doc__, wine=False)
    options = parser.parse_args()
    work = options.scratch.resolve() / "terminal"
    run_cli_tests.prepare_work(options.source, work)
    base = {k: v for k, v in os.environ.items()
            if k not in ("NO_COLOR", "FORCE_COLOR", "CLICOLOR_FORCE", "COLUMNS", "TERM")}
    base.update(TERM="xterm", JOBLIST_PANEL="examples/panel", JOBLIST_DRIVE="examples/drive",
                JOBLIST_NC_VARIABLES="examples/ncvars.ini")
    check = [str(options.tool.resolve()), "check", "examples/jobs/faulty.job"]
    failures = []

    def expect(what, output, coloured):
        has = ESCAPE in output and CARET in output
        none = ESCAPE not in output and CARET not in output
        if (coloured and not has) or (not coloured and not none):
            failures.append(f"{what}: expected {'colour and carets' if coloured else 'plain lines'}"
                            f", got:\n{output.decode('latin-1')}")

    expect("auto on a terminal", on_terminal(check, base, work), True)
    expect("auto with NO_COLOR", on_terminal(check, {**base, "NO_COLOR": "1"}, work), False)
    expect("auto with NO_COLOR=0", on_terminal(check, {**base, "NO_COLOR": "0"}, work), False)
    expect("auto with NO_COLOR empty", on_terminal(check, {**base, "NO_COLOR": ""}, work), True)
    expect("auto with TERM=dumb", on_terminal(check, {**base, "TERM": "dumb"}, work), False)
    expect("never on a terminal", on_terminal(check + ["--color=never"], base, work), False)
    piped = subprocess.run(check, capture_output=True, env=base, cwd=work)
    expect("auto through a pipe", piped.stdout + piped.stderr, False)

    # run --explain: the table within the terminal's width, its rows never run into the line
    # numbers; COLUMNS wins over the terminal's own; through a pipe nothing is cut.
    explain = [str(options.tool.resolve()), "run", "--explain", "--color=never",
               "examples/jobs/shaft.job"]
    longest = max((work / "examples/jobs/shaft.job").read_text().splitlines(), key=len)
    for columns, env in [(80, base), (60, base), (80, {**base, "COLUMNS": "120"})]:
        width = int(env.get("COLUMNS", columns))
        rows = [row for row in on_terminal(explain, env, work, columns).decode().splitlines()
                if not row.startswith("examples/")]
        widest = max(len(row) for row in rows)
        if widest > width or (width > 100 and widest <= 80):
            failures.append(f"explain in {width} columns: a row of {widest}:\n" + "\n".join(rows))
        # A row's left part is its line's number and job text, or nothing, up to the blank row
        # that ends the table (what each NC receives follows it).
        heading = rows[0].index("command lines")
        table = rows[1:rows.index("")] if "" in rows else rows[1:]
        if any(row[:heading].strip() and not row[:6].strip().isdigit() for row in table):
            failures.append(f"explain in {width} columns: a row outside its column:\n" +
                            "\n".join(rows))
    piped = subprocess.run(explain, capture_output=True, env=base, cwd=work)
    if longest not in piped.stdout.decode():
        failures.append(f"explain through a pipe cuts the job line: {piped.stdout.decode()}")

    for failure in failures:
        print(failure)
    print(f"{len(failures)} failures" if failures else "terminal: all as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
