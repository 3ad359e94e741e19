#!/usr/bin/env python3
"""joblist lsp as an editor meets it: a client writes framed JSON-RPC messages into a real pipe
and reads the server's answers. Each row of the table sends its messages and holds the answers
to what it expects; the diagnostics are held to what `joblist check --json` reports for the same
file. A row fails with its name.

With --wine-prefix the tool is joblist.exe under Wine (in the prefix that the Wine cases
prepared), given every path in its Windows form (Z:\\...), and the URIs it answers with are those
of that form.

Usage: check_lsp.py --tool JOBLIST --source CHECKOUT --scratch DIR [--wine-prefix DIR [--no-nc-service]]
                    [--only ROW ...]"""
import argparse
import json
import os
import pathlib
import queue
import shutil
import subprocess
import sys
import threading
import time

TIMEOUT = 60

# Set for a run under Wine: the environment of the prefix.
WINE = None
# Set for a prefix where no NC variable service is registered (cli_wine_bare_lsp).
NO_NC_SERVICE = False


def host_path(path):
    """A path as the tool takes it."""
    return "Z:" + str(path).replace("/", "\\") if WINE is not None else str(path)


def uri_of(path):
    """The file URI of a path as the tool names it."""
    return "file:///Z:" + pathlib.Path(path).as_uri()[len("file://"):] if WINE is not None \
        else pathlib.Path(path).as_uri()


def command(tool, arguments):
    return (["wine", tool] if WINE is not None else [tool]) + arguments


def environment():
    env = {k: v for k, v in os.environ.items() if not k.startswith("JOBLIST_")}
    if WINE is not None:
        env.update(WINE)
        env.pop("DISPLAY", None)
    return env


def frame(message):
    body = json.dumps(message).encode("utf-8")
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


class Server:
    """joblist lsp on pipes; a thread reads the framed answers into a queue."""

    def __init__(self, command, cwd=None, extra_env=None):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, cwd=cwd,
                                        env=dict(environment(), **(extra_env or {})))
        self.answers = queue.Queue()
        self.stray = b""
        threading.Thread(target=self._read, daemon=True).start()
        self.next_id = 100

    def _read(self):
        stream = self.process.stdout
        while True:
            header = b""
            while not header.endswith(b"\r\n\r\n"):
                byte = stream.read(1)
                if not byte:
                    self.stray = header
                    self.answers.put(None)
                    return
                header += byte
            fields = dict(line.split(b":", 1) for line in header.strip().split(b"\r\n"))
            length = int(fields[b"Content-Length"])
            self.answers.put(json.loads(stream.read(length).decode("utf-8")))

    def write(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def send(self, *messages):
        """All messages in one write, so that the server finds them waiting together."""
        self.write(b"".join(m if isinstance(m, bytes) else frame(m) for m in messages))

    def request(self, method, params=None):
        self.next_id += 1
        message = {"jsonrpc": "2.0", "id": self.next_id, "method": method}
        if params is not None:
            message["params"] = params
        return message

    def answer(self, predicate):
        """The first answer that fulfils the predicate; the others before it are kept in seen."""
        seen = []
        while True:
            try:
                answer = self.answers.get(timeout=TIMEOUT)
            except queue.Empty:
                raise AssertionError(f"no answer within {TIMEOUT} s; had {seen}")
            if answer is None:
                raise AssertionError(f"the server ended; had {seen}")
            if predicate(answer):
                return answer, seen
            seen.append(answer)

    def reply_to(self, message):
        return self.answer(lambda a: a.get("id") == message["id"] and "method" not in a)[0]

    def diagnostics(self, uri):
        return self.answer(lambda a: a.get("method") == "textDocument/publishDiagnostics"
                           and a["params"]["uri"] == uri)

    def start(self, initialization_options=None):
        params = {"capabilities": {}, "processId": None, "rootUri": None}
        if initialization_options is not None:
            params["initializationOptions"] = initialization_options
        initialize = self.request("initialize", params)
        self.send(initialize, {"jsonrpc": "2.0", "method": "initialized", "params": {}})
        return self.reply_to(initialize)

    def stop(self):
        """shutdown then exit; the exit status."""
        shutdown = self.request("shutdown")
        self.send(shutdown, {"jsonrpc": "2.0", "method": "exit"})
        reply = self.reply_to(shutdown)
        assert reply.get("result", "missing") is None, f"shutdown answered {reply}"
        return self.process.wait(timeout=TIMEOUT)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.kill()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def open_message(uri, text, version=1):
    return {"jsonrpc": "2.0", "method": "textDocument/didOpen",
            "params": {"textDocument": {"uri": uri, "languageId": "joblist", "version": version,
                                        "text": text}}}


def change_message(uri, text, version):
    return {"jsonrpc": "2.0", "method": "textDocument/didChange",
            "params": {"textDocument": {"uri": uri, "version": version},
                       "contentChanges": [{"text": text}]}}


def at(uri, line, character):
    return {"textDocument": {"uri": uri}, "position": {"line": line, "character": character}}


def check_findings(tool, arguments, job_list, cwd=None):
    """What `joblist check --json` reports, as (line, column, severity, code, message, notes)."""
    done = subprocess.run(command(tool, [*arguments, "check", "--json", host_path(job_list)]),
                          capture_output=True, cwd=cwd, env=environment())
    report = json.loads(done.stdout)["files"][0]
    findings = [(f["fileLine"], f["column"], 1, f["resultName"], f["message"], f["notes"])
                for f in report["faults"]]
    severities = {"warning": 2, "note": 3}
    findings += [(w["line"], w["column"], severities[w["severity"]], w["code"], w["message"],
                  w["notes"]) for w in report["warnings"]]
    return sorted(findings)


def lsp_findings(diagnostics):
    return sorted((d["range"]["start"]["line"] + 1, d["range"]["start"]["character"] + 1,
                   d["severity"], d.get("code"), d["message"],
                   [r["message"] for r in d.get("relatedInformation", [])]) for d in diagnostics)


class Context:
    def __init__(self, tool, source, scratch):
        self.tool, self.source, self.scratch = tool, source, scratch
        self.panel_options = ["--panel", host_path(source / "examples/panel"),
                              "--drive", host_path(source / "examples/drive")]
        self.faulty = source / "examples/jobs/faulty.job"
        self.faulty_uri = uri_of(self.faulty)
        self.faulty_text = self.faulty.read_text(encoding="latin-1")

    def server(self, options=None, cwd=None, extra_env=None):
        arguments = [*(self.panel_options if options is None else options), "lsp"]
        return Server(command(self.tool, arguments), cwd=cwd, extra_env=extra_env)


# Each row: a name and a function of the context that raises AssertionError when the server
# answers otherwise.

def row_initialize(c):
    with c.server() as server:
        capabilities = server.start()["result"]["capabilities"]
        assert capabilities["textDocumentSync"]["change"] == 1, capabilities
        legend = capabilities["semanticTokensProvider"]["legend"]["tokenTypes"]
        assert legend == ["keyword", "string", "parameter", "comment"], legend
        for provider in ("definitionProvider", "hoverProvider", "documentSymbolProvider",
                         "foldingRangeProvider", "inlayHintProvider",
                         "documentFormattingProvider"):
            assert capabilities[provider] is True, (provider, capabilities)
        assert server.stop() == 0


def row_diagnostics_are_checks(c):
    with c.server() as server:
        server.start()
        server.send(open_message(c.faulty_uri, c.faulty_text))
        published = server.diagnostics(c.faulty_uri)[0]["params"]
        expected = check_findings(c.tool, c.panel_options, c.faulty)
        got = lsp_findings(published["diagnostics"])
        assert got == expected, f"lsp {got}\ncheck {expected}"
        assert published["version"] == 1, published
        # From the build tree the links lead to the manual's source (installed: see
        # tests/editors/check_nvim_lsp.py).
        manual = uri_of(c.source / "tools/joblist/README.md")
        for diagnostic in published["diagnostics"]:
            href = diagnostic["codeDescription"]["href"]
            assert href == manual + "#" + diagnostic["code"].lower(), href
        move = [d for d in published["diagnostics"] if d["code"] == "JOB_NOT_A_COMMAND"][0]
        assert move["range"] == {"start": {"line": 3, "character": 0},
                                 "end": {"line": 3, "character": 4}}, move["range"]


def no_switch_options(c, name):
    """The options of a copy of the example panel that runs outside machine-switch mode."""
    panel = c.scratch / name
    shutil.rmtree(panel, ignore_errors=True)
    shutil.copytree(c.source / "examples/panel", panel)
    settings = panel / "tav.ini"
    settings.write_text(settings.read_text().replace("DornMachineName=MachineSwitch",
                                                     "DornMachineName=CELL"))
    return ["--panel", host_path(panel), "--drive", host_path(c.source / "examples/drive")]


def row_notes_are_information(c):
    options = no_switch_options(c, "no-switch-panel")
    job = c.scratch / "notes.job"
    job.write_text("LOAD /MPF/PART1.MPF CH=T_MIAN\nLOAD /MPF/PART1.MPF CH=T_MAIN X\n")
    with c.server(options=options) as server:
        server.start()
        server.send(open_message(uri_of(job), job.read_text()))
        got = lsp_findings(server.diagnostics(uri_of(job))[0]["params"]["diagnostics"])
        expected = check_findings(c.tool, options, job)
        assert got == expected, f"lsp {got}\ncheck {expected}"
        assert 3 in [row[2] for row in got], f"no note among {got}"


def row_no_manual_no_link(c):
    """A command with no manual where it would be installed, and none in the build tree as seen
    from it, links nowhere rather than to a file that is not there."""
    alone = c.scratch / "alone/bin"
    shutil.rmtree(alone.parent, ignore_errors=True)
    alone.mkdir(parents=True)
    tool = pathlib.Path(c.tool)
    library = "joblist.dll" if WINE is not None else "libjoblist.so"
    for built in (tool, tool.parent.parent.parent / "src" / library):
        shutil.copy(built, alone / built.name)
    source_manual = os.path.relpath(c.source / "tools/joblist/README.md", tool.parent)
    for manual in (alone / "../share/doc/joblist/joblist.md", alone / source_manual):
        assert not manual.exists(), f"{manual} is there"
    with Server(command(str(alone / tool.name), [*c.panel_options, "lsp"])) as server:
        server.start()
        server.send(open_message(c.faulty_uri, c.faulty_text))
        published = server.diagnostics(c.faulty_uri)[0]["params"]["diagnostics"]
        assert published, "no diagnostics"
        linked = [d["codeDescription"] for d in published if "codeDescription" in d]
        assert not linked, linked
        assert server.stop() == 0


def row_every_code_has_its_heading(c):
    """The link of each diagnostic's code leads to a heading of the manual that names it."""
    import re
    manual = (c.source / "tools/joblist/README.md").read_text()
    headings = set(re.findall(r"^#### `([^`]+)`$", manual, re.M))
    table = (c.source / "tools/joblist/analysis/warning_table.h").read_text()
    codes = set(re.findall(r'\{Warning::k\w+, "([a-z-]+)"', table))
    codes |= {"JOB_NOT_A_COMMAND", "JOB_BAD_ARGUMENT", "JOB_BAD_CHANNEL"}
    assert len(codes) > 3, "no code found in warning_table.h"
    missing = sorted(codes - headings)
    assert not missing, f"codes without a heading in tools/joblist/README.md: {missing}"


def row_malformed_messages(c):
    with c.server() as server:
        server.start()
        after = server.request("textDocument/completion", at("file:///none.job", 0, 0))
        server.send(b"Content-Length: 5\r\n\r\n{bad}", b"Content-Type: x\r\n\r\n",
                    frame({"jsonrpc": "2.0", "id": 7}), after)
        first, _ = server.answer(lambda a: True)
        assert first["error"]["code"] == -32700 and first["id"] is None, first
        second, _ = server.answer(lambda a: True)
        assert second["error"]["code"] == -32700, second
        third, _ = server.answer(lambda a: True)
        assert third["error"]["code"] == -32600 and third["id"] == 7, third
        reply = server.reply_to(after)
        assert reply["error"]["code"] == -32602, reply
        assert "not open" in reply["error"]["message"], reply
        assert server.stop() == 0


def row_deep_nesting(c):
    """JSON nested far deeper than any message is refused before it is parsed, and the server
    goes on."""
    with c.server() as server:
        server.start()
        deep = b'{"jsonrpc":"2.0","id":1,"method":"x","params":' + b"[" * 100000 + \
            b"]" * 100000 + b"}"
        after = server.request("textDocument/completion", at("file:///none.job", 0, 0))
        server.send(b"Content-Length: %d\r\n\r\n" % len(deep) + deep, after)
        first, _ = server.answer(lambda a: True)
        assert first["error"]["code"] == -32700 and "deeper than" in first["error"]["message"], \
            first
        assert server.reply_to(after)["error"]["code"] == -32602
        assert server.stop() == 0


def row_resynchronised_after_a_bad_frame(c):
    """After a frame without Content-Length (its body following), or stray bytes after a body,
    the server skips to the next header: one -32700 for each, and the later requests answered."""
    with c.server() as server:
        server.start()
        body = json.dumps({"jsonrpc": "2.0", "id": 3, "method": "shutdown"}).encode()
        cases = [("a header without Content-Length, its body following",
                  b"Content-Type: application/vscode-jsonrpc\r\n\r\n" + body),
                 ("stray bytes after a body", b"garbage after the last body"),
                 ("stray lines after a body", b"one\r\ntwo\r\n\r\nthree")]
        for name, bad in cases:
            before = server.request("textDocument/completion", at("file:///none.job", 0, 0))
            after = server.request("textDocument/hover", at("file:///none.job", 0, 0))
            server.send(before, bad, after)
            assert server.reply_to(before)["error"]["code"] == -32602, name
            fault, _ = server.answer(lambda a: True)
            assert fault.get("error", {}).get("code") == -32700 and fault["id"] is None, \
                f"{name}: {fault}"
            reply, seen = server.answer(lambda a: a.get("id") == after["id"])
            assert reply["error"]["code"] == -32602 and not seen, f"{name}: {seen} {reply}"
        assert server.stop() == 0


def peak_memory(process):
    """The peak resident size of a process so far, in bytes (Linux)."""
    for line in pathlib.Path(f"/proc/{process.pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) * 1024
    raise AssertionError("no VmHWM")


def row_changes_are_coalesced(c):
    """300,000 changes of one small document, sent at pipe speed: the server keeps the newest of
    those that wait, so its memory stays far below what it was sent, and it checks the last."""
    if WINE is not None:
        print("skip changes_are_coalesced under Wine: the peak memory is read from /proc")
        return
    changes = 300000
    # Under AddressSanitizer freed memory waits in its quarantine, which is not the server's.
    sanitizer = os.environ.get("ASAN_OPTIONS", "")
    quarantine = {"ASAN_OPTIONS": (sanitizer + ":" if sanitizer else "") + "quarantine_size_mb=0"}
    with c.server(extra_env=quarantine) as server:
        server.start()
        uri = uri_of(c.scratch / "burst.job")
        server.send(open_message(uri, "LOAD /MPF/PART1.MPF CH=T_MAIN\n"))
        server.diagnostics(uri)
        before = peak_memory(server.process)
        burst = b"".join(frame(change_message(uri, "LOAD /MPF/PART%d.MPF CH=T_MAIN\n" % n, n))
                         for n in range(2, changes + 2))
        writer = threading.Thread(target=server.write, args=(burst,))
        writer.start()
        published, _ = server.answer(
            lambda a: a.get("method") == "textDocument/publishDiagnostics"
            and a["params"].get("version") == changes + 1)
        writer.join()
        after = peak_memory(server.process)
        grown = after - before
        print(f"  {changes} changes, {len(burst)} bytes sent: peak resident size {before} bytes "
              f"before, {after} after")
        assert grown < len(burst) // 4, f"the peak grew by {grown} bytes for {len(burst)} sent"
        assert server.stop() == 0


def row_unknown_method(c):
    with c.server() as server:
        server.start()
        unknown = server.request("textDocument/frobnicate", {})
        server.send(unknown)
        reply = server.reply_to(unknown)
        assert reply["error"]["code"] == -32601, reply
        assert server.stop() == 0


def row_params_of_the_wrong_type(c):
    with c.server() as server:
        server.start()
        server.send(open_message(c.faulty_uri, c.faulty_text))
        wrong = server.request("textDocument/hover", {"textDocument": {"uri": c.faulty_uri},
                                                      "position": "line 1"})
        broken_open = {"jsonrpc": "2.0", "method": "textDocument/didOpen",
                       "params": {"textDocument": {"uri": c.faulty_uri, "text": 5}}}
        # A number that no line is: a fraction, out of any range, or below 0.
        numbers = [server.request("textDocument/hover", at(c.faulty_uri, line, character))
                   for line, character in ((1e300, 0), (0, 2.5), (-1, 0))]
        after = server.request("textDocument/hover", at(c.faulty_uri, 1, 2))
        server.send(wrong, broken_open, *numbers, after)
        for request in [wrong] + numbers:
            reply = server.reply_to(request)
            assert reply.get("error", {}).get("code") == -32602, reply
        reply = server.reply_to(after)
        assert "JOBLIST: LOAD" in reply["result"]["contents"]["value"], reply
        assert server.stop() == 0


def row_cancelled_request(c):
    with c.server() as server:
        server.start()
        server.send(open_message(c.faulty_uri, c.faulty_text))
        completion = server.request("textDocument/completion", at(c.faulty_uri, 1, 0))
        server.send(completion, {"jsonrpc": "2.0", "method": "$/cancelRequest",
                                 "params": {"id": completion["id"]}})
        reply = server.reply_to(completion)
        assert reply.get("error", {}).get("code") == -32800, reply


def row_only_the_newest_text_is_checked(c):
    with c.server() as server:
        server.start()
        uri = uri_of(c.scratch / "typing.job")
        server.send(open_message(uri, "MOVE /MPF/PART1.MPF CH=T_MAIN\n"),
                    change_message(uri, "LOAD /MPF/PART1.MPF CG=SET_X\n", 2),
                    change_message(uri, "LOAD /MPF/PART1.MPF CH=T_MAIN\nLOAD\n", 3))
        published, seen = server.diagnostics(uri)
        older = [a for a in seen if a.get("method") == "textDocument/publishDiagnostics"]
        assert not older, f"diagnostics of older versions: {older}"
        assert published["params"]["version"] == 3, published
        codes = [(d["range"]["start"]["line"], d["code"]) for d in published["params"]["diagnostics"]]
        assert codes == [(1, "JOB_BAD_ARGUMENT")], codes


def row_a_change_ends_the_check(c):
    """A change that comes while a long text is checked ends that check at a line's end: the
    server's log says so, the older version gets no diagnostics, and the newest text is checked
    at once. The change is sent a quarter of one check's time after the check began, as a
    keystroke comes; should it come before or after the check, the attempt is made again."""
    lines = 100000
    shapes = ("LOAD /MPF/PART1.MPF CH=T_MAIN\n", "COPY /SPF/L100.SPF NC=NC2\n", "; remark\n")
    text = "".join(shapes[n % 3] for n in range(lines))
    uri = uri_of(c.scratch / "long.job")
    newest = "LOAD /MPF/PART1.MPF CH=T_MAIN\nLOAD\n"
    with c.server() as server:
        server.start()
        began = time.monotonic()
        server.send(open_message(uri, text))
        server.diagnostics(uri)
        one_check = time.monotonic() - began
        tried = []
        for attempt in range(3):
            longer, typed = 2 * attempt + 2, 2 * attempt + 3
            # The completion's answer comes once the change is taken: the check starts then.
            completion = server.request("textDocument/completion", at(uri, 0, 0))
            server.send(change_message(uri, text + "; %d\n" % attempt, longer), completion)
            server.reply_to(completion)
            time.sleep(one_check / 4)
            server.send(change_message(uri, newest, typed))
            published, seen = server.answer(
                lambda a: a.get("method") == "textDocument/publishDiagnostics"
                and a["params"]["uri"] == uri and a["params"].get("version") == typed)
            older = [a["params"].get("version") for a in seen
                     if a.get("method") == "textDocument/publishDiagnostics"]
            logs = [a["params"]["message"] for a in seen
                    if a.get("method") == "window/logMessage"]
            codes = [(d["range"]["start"]["line"], d["code"])
                     for d in published["params"]["diagnostics"]]
            assert codes == [(1, "JOB_BAD_ARGUMENT")], codes
            ended = [m for m in logs if f"{uri} version {longer} ended after " in m]
            tried.append((older, logs))
            if ended and not older:
                read = int(ended[0].split(" ended after ")[1].split()[0])
                assert 0 < read < lines, ended
                print(f"  the check of {lines} lines ended after {read} "
                      f"(one check {one_check:.2f} s)")
                assert server.stop() == 0
                return
        raise AssertionError(f"no check ended early in three attempts: {tried}")


def row_completion(c):
    with c.server() as server:
        server.start()
        text = ("LOAD /MPF/PART1.MPF CG=\nLO\nSELECT /MPF/\nSELECT /MPF/PART1.MPF CH=T_MAIN D\n"
                "LOAD /WKS/SHAFT/\n")
        uri = uri_of(c.scratch / "complete.job")
        server.send(open_message(uri, text))
        cases = [("set after CG=", 0, 23, "CG=TURNING", "Turning"),
                 ("command word", 1, 2, "LOAD", None),
                 ("program on the drive", 2, 12, "/MPF/PART1.MPF", "HD-NC, NET/NC1, NET/NC2"),
                 ("DISK after a SELECT's program", 3, 33, "DISK", None),
                 ("program in a workpiece folder", 4, 16, "/WKS/SHAFT/SHAFT.MPF", "HD-NC")]
        for name, line, character, label, detail in cases:
            request = server.request("textDocument/completion", at(uri, line, character))
            server.send(request)
            items = server.reply_to(request)["result"]["items"]
            found = [i for i in items if i["label"] == label]
            assert found, f"{name}: no {label} in {[i['label'] for i in items]}"
            if detail is not None:
                assert found[0].get("detail") == detail, f"{name}: {found[0]}"


def row_completion_order(c):
    """Folders and programs are offered by their upper-case names, then bytes, on both builds
    alike, whatever order the system lists the folder in ('_' after 'Z', as upper case sorts)."""
    drive = c.scratch / "order-drive"
    shutil.rmtree(drive, ignore_errors=True)
    for folder in ("zz.DIR", "MPF.DIR", "_W.DIR", "a_b.DIR"):
        (drive / "HD-NC" / folder).mkdir(parents=True)
    for name in ("b.mpf", "_X.MPF", "Z.MPF", "a1.MPF", "A.MPF"):
        (drive / "HD-NC/MPF.DIR" / name).write_text("M30\n")
    options = ["--panel", host_path(c.source / "examples/panel"), "--drive", host_path(drive)]
    uri = uri_of(c.scratch / "order.job")
    cases = [("folders", "SELECT /", ["/A_B/", "/MPF/", "/ZZ/", "/_W/"]),
             ("programs", "SELECT /MPF/",
              ["/MPF/A.MPF", "/MPF/A1.MPF", "/MPF/B.MPF", "/MPF/Z.MPF", "/MPF/_X.MPF"])]
    with c.server(options=options) as server:
        server.start()
        server.send(open_message(uri, "".join(text + "\n" for _, text, _ in cases)))
        for line, (name, text, expected) in enumerate(cases):
            request = server.request("textDocument/completion", at(uri, line, len(text)))
            server.send(request)
            labels = [i["label"] for i in server.reply_to(request)["result"]["items"]]
            assert labels == expected, f"{name}: {labels}"
        assert server.stop() == 0


# Before the token: a character of two bytes, one of three in the code page (0x80) and one above
# U+FFFF, which is one character of the job list (a '?') but two UTF-16 units of the editor.
WIDE = "\u00c4\u20ac\U0001F600"


def row_diagnostic_range_after_wide_characters(c):
    with c.server() as server:
        server.start()
        uri = uri_of(c.scratch / "wide.job")
        server.send(open_message(uri, f"LOAD /MPF/{WIDE}.MPF CG=NOSET\n"))
        diagnostics = server.diagnostics(uri)[0]["params"]["diagnostics"]
        ranges = [d["range"] for d in diagnostics if d["code"] == "JOB_BAD_CHANNEL"]
        # "CG=NOSET" is characters 18 to 26 of the job list's line, UTF-16 units 19 to 27.
        assert ranges == [{"start": {"line": 0, "character": 19},
                           "end": {"line": 0, "character": 27}}], diagnostics


def row_completion_mid_line(c):
    with c.server() as server:
        server.start()
        uri = uri_of(c.scratch / "wide-complete.job")
        server.send(open_message(uri, f"LOAD /MPF/PART1.MPF\nSELECT /MPF/{WIDE}.MPF CH=T_MA DISK\n"))
        # "CH=T_MA" is characters 20 to 27, UTF-16 units 21 to 28: asked at its end or inside it,
        # the items are those of what stands before the cursor and the edit replaces the whole
        # token; at its start the three forms; a character more or less would ask for another
        # token.
        replaced = {"start": {"line": 1, "character": 21}, "end": {"line": 1, "character": 28}}
        for character, label in ((28, "CH=T_MAIN"), (25, "CH=T_MAIN"), (21, "CH=")):
            request = server.request("textDocument/completion", at(uri, 1, character))
            server.send(request)
            items = server.reply_to(request)["result"]["items"]
            found = [i for i in items if i["label"] == label]
            assert found, f"at {character}: no {label} in {[i['label'] for i in items]}"
            assert found[0]["textEdit"] == {"range": replaced, "newText": label}, \
                f"at {character}: {found[0]}"


def row_completion_filtered(c):
    """Completion offers what fits what is typed before the cursor: after CG= the sets, after
    CH= the channels, after NC= the NCs, at an empty argument the three forms; each by its
    prefix (the case ignored, blanks in the argument dropped). A channel of two sets is one item,
    its text once and its sets named."""
    cases = [("sets after CG=", "LOAD /MPF/PART1.MPF CG=", None,
              ["CG=TURNING", "CG=MILLING", "CG=ALL"]),
             ("channels by prefix", "LOAD /MPF/PART1.MPF CH=T_", None, ["CH=T_MAIN", "CH=T_SUB"]),
             ("NCs after NC=", "LOAD /MPF/PART1.MPF NC=", None, ["NC=NC1", "NC=NC2"]),
             ("an empty argument", "LOAD /MPF/PART1.MPF ", None, ["CG=", "CH=", "NC="]),
             ("a form begun", "LOAD /MPF/PART1.MPF c", None, ["CG=", "CH="]),
             ("blanks and lower case", "LOAD /MPF/PART1.MPF ch = m", None,
              ["CH=M_MAIN", "CH=M_AUX"]),
             ("mid-token: what stands before the cursor", "LOAD /MPF/PART1.MPF CH=T_MAIN", 24,
              ["CH=T_MAIN", "CH=T_SUB"]),
             ("programs by prefix", "SELECT /MPF/PA", None, ["/MPF/PART1.MPF", "/MPF/PART2.MPF"]),
             ("command words by prefix", "sel", None, ["SELECT"]),
             ("nothing fits", "LOAD /MPF/PART1.MPF CG=NONE", None, [])]
    with c.server() as server:
        server.start()
        uri = uri_of(c.scratch / "filtered.job")
        server.send(open_message(uri, "".join(text + "\n" for _, text, _, _ in cases)))
        for line, (name, text, character, expected) in enumerate(cases):
            character = len(text) if character is None else character
            request = server.request("textDocument/completion", at(uri, line, character))
            server.send(request)
            items = server.reply_to(request)["result"]["items"]
            labels = [i["label"] for i in items]
            assert labels == expected, f"{name}: {labels}"
            if name.startswith("mid-token"):
                assert items[0]["textEdit"]["range"] == {
                    "start": {"line": line, "character": 20},
                    "end": {"line": line, "character": 29}}, items[0]
        details = {}
        for label_line in (1, 5):
            request = server.request("textDocument/completion",
                                     at(uri, label_line, len(cases[label_line][1])))
            server.send(request)
            details.update({i["label"]: i.get("detail")
                            for i in server.reply_to(request)["result"]["items"]})
        assert details == {"CH=T_MAIN": "Main spindle; in TURNING, ALL",
                           "CH=T_SUB": "Counterspindle; in TURNING",
                           "CH=M_MAIN": "Mill head; in MILLING, ALL",
                           "CH=M_AUX": "Tool loader; in MILLING"}, details
        assert server.stop() == 0


def row_definition(c):
    with c.server() as server:
        server.start()
        uri = uri_of(c.scratch / "definition.job")
        server.send(open_message(uri, "LOAD /MPF/PART1.MPF CG=TURNING\nCOPY PART2.MPF NC=NC2\n"
                                      "SELECT /MPF/PART1.MPF CH=M_AUX\n"))
        netnames = uri_of(c.source / "examples/panel/NetNames.ini")
        drive = c.source / "examples/drive"
        cases = [("set name", 0, 24, netnames, 14),
                 ("NC name", 1, 19, netnames, 6),
                 ("channel name", 2, 26, netnames, 41),
                 ("program", 0, 8, uri_of(drive / "NET/NC1/MPF.DIR/PART1.MPF"), 0),
                 ("bare program name", 1, 7, uri_of(drive / "NET/NC2/MPF.DIR/PART2.MPF"), 0)]
        for name, line, character, target_uri, target in cases:
            request = server.request("textDocument/definition", at(uri, line, character))
            server.send(request)
            locations = server.reply_to(request)["result"]
            places = [(l["uri"], l["range"]["start"]["line"]) for l in locations]
            assert (target_uri, target) in places, f"{name}: {places}"


def row_quick_fixes(c):
    with c.server() as server:
        server.start()
        server.send(open_message(c.faulty_uri, c.faulty_text))
        diagnostics = server.diagnostics(c.faulty_uri)[0]["params"]["diagnostics"]
        nc9 = [d for d in diagnostics if "NC9" in d["message"]][0]
        request = server.request("textDocument/codeAction", {
            "textDocument": {"uri": c.faulty_uri}, "range": nc9["range"],
            "context": {"diagnostics": [nc9]}})
        server.send(request)
        actions = server.reply_to(request)["result"]
        edits = [(a["edit"]["changes"][c.faulty_uri][0]["newText"],
                  a["edit"]["changes"][c.faulty_uri][0]["range"]) for a in actions]
        place = {"start": {"line": 7, "character": 18}, "end": {"line": 7, "character": 21}}
        assert edits == [("NC1", place), ("NC2", place)], edits


def row_quick_fixes_from_data_alone(c):
    """The names and ranges a quick fix puts in come from the diagnostic's data: a diagnostic
    whose data suggests a name gets that edit whatever its words, and one whose note alone says
    "did you mean" gets none."""
    with c.server() as server:
        server.start()
        server.send(open_message(c.faulty_uri, c.faulty_text))
        diagnostics = server.diagnostics(c.faulty_uri)[0]["params"]["diagnostics"]
        nc9 = [d for d in diagnostics if "NC9" in d["message"]][0]
        place = {"start": {"line": 7, "character": 18}, "end": {"line": 7, "character": 21}}
        assert nc9["data"] == {"suggestions": [{"name": "NC1", "range": place},
                                               {"name": "NC2", "range": place}]}, nc9.get("data")
        elsewhere = {"start": {"line": 2, "character": 5}, "end": {"line": 2, "character": 9}}
        offered = {"range": elsewhere, "message": "no words to read", "severity": 2,
                   "data": {"suggestions": [{"name": "PART7", "range": elsewhere}]}}
        worded = {"range": place, "message": "only words", "severity": 2,
                  "relatedInformation": [{"location": {"uri": c.faulty_uri, "range": place},
                                          "message": "did you mean 'NC1'?"}]}
        request = server.request("textDocument/codeAction", {
            "textDocument": {"uri": c.faulty_uri}, "range": elsewhere,
            "context": {"diagnostics": [offered, worded]}})
        server.send(request)
        actions = server.reply_to(request)["result"]
        edits = [(a["title"], a["edit"]["changes"][c.faulty_uri][0]) for a in actions]
        assert edits == [("Change to 'PART7'", {"range": elsewhere, "newText": "PART7"})], edits
        assert server.stop() == 0


def row_every_diagnostic_is_published(c):
    """A job list of 3,000 missing programs gets 3,000 diagnostics: the editor is given every
    one, where a view on the command line keeps the first 1,000."""
    with c.server() as server:
        server.start()
        uri = uri_of(c.scratch / "missing.job")
        text = "".join("LOAD /MPF/MISSING%d.MPF NC=NC1\n" % n for n in range(3000))
        server.send(open_message(uri, text))
        diagnostics = server.diagnostics(uri)[0]["params"]["diagnostics"]
        codes = {d["code"] for d in diagnostics}
        assert len(diagnostics) == 3000 and codes == {"missing-program"}, (len(diagnostics), codes)
        assert diagnostics[-1]["range"]["start"]["line"] == 2999, diagnostics[-1]
        assert server.stop() == 0


def row_hover_reads_the_newest_version(c):
    """Hover answers from the analysis of the document as it is now: right after a change, before
    its diagnostics, it says what the changed line does."""
    with c.server() as server:
        server.start()
        uri = uri_of(c.scratch / "changing.job")
        server.send(open_message(uri, "LOAD /MPF/PART1.MPF NC=NC1\n"))
        server.diagnostics(uri)
        hover = server.request("textDocument/hover", at(uri, 0, 1))
        server.send(change_message(uri, "COPY /MPF/PART1.MPF NC=NC1\n", 2), hover)
        value = server.reply_to(hover)["result"]["contents"]["value"]
        assert "JOBLIST: COPY" in value and "LOAD" not in value, value
        assert server.stop() == 0


def row_semantic_tokens(c):
    with c.server() as server:
        server.start()
        uri = uri_of(c.scratch / "tokens.job")
        text = "# head\nLOAD /MPF/PART1.MPF CH = T_MAIN  ; remark\nMOVE X\n"
        server.send(open_message(uri, text))
        request = server.request("textDocument/semanticTokens/full", {"textDocument": {"uri": uri}})
        server.send(request)
        data = server.reply_to(request)["result"]["data"]
        expected = [0, 0, 6, 3, 0,    # the comment line
                    1, 0, 4, 0, 0,    # LOAD
                    0, 5, 14, 1, 0,   # the program
                    0, 15, 11, 2, 0,  # the channel argument, blanks inside it
                    0, 13, 8, 3, 0]   # the remark; MOVE is no command word: nothing
        assert data == expected, data


def row_hover(c):
    with c.server() as server:
        server.start()
        server.send(open_message(c.faulty_uri, c.faulty_text))
        # Each line, and what its analysis must say; line 3 and 9 stand after faulty lines.
        cases = [("a LOAD that writes", 1, ["targets: NC NC1", "JOBLIST: LOAD \\MPF.DIR\\PART1.MPF"]),
                 ("a faulty line after a faulty line", 3, ["JOB_NOT_A_COMMAND"]),
                 ("a SELECT left out", 9, ["channel 1 of NC NC1", "writes nothing: no NC variable"])]
        for name, line, texts in cases:
            request = server.request("textDocument/hover", at(c.faulty_uri, line, 2))
            server.send(request)
            value = server.reply_to(request)["result"]["contents"]["value"]
            for text in texts:
                assert text in value, f"{name}: {text!r} not in {value!r}"


def row_document_symbols(c):
    """Each job line is a symbol by its command and its program as its command lines carry it
    (as typed where no path was formed: a faulty line); comments, blank lines and words that are
    no command are none."""
    with c.server() as server:
        server.start()
        uri = uri_of(c.scratch / "symbols.job")
        text = ("; head\nLOAD /WKS/SHAFT/SHAFT.MPF CG=TURNING ; remark\n\nCOPY /SPF/L100.SPF *\n"
                "MOVE X\nSELECT /MPF/PART1.MPF CH=T_MAIN\nLOAD /P1.MPF CH=T_MAIN\n")
        server.send(open_message(uri, text))
        request = server.request("textDocument/documentSymbol", {"textDocument": {"uri": uri}})
        server.send(request)
        symbols = server.reply_to(request)["result"]
        got = [(s["name"], s["kind"], s["range"]["start"]["line"], s["selectionRange"])
               for s in symbols]
        def word(line, length):
            return {"start": {"line": line, "character": 0},
                    "end": {"line": line, "character": length}}
        expected = [("LOAD \\WKS.DIR\\SHAFT.WPD\\SHAFT.MPF", 2, 1, word(1, 4)),
                    ("COPY \\SPF.DIR\\L100.SPF", 1, 3, word(3, 4)),
                    ("SELECT \\MPF.DIR\\PART1.MPF", 24, 5, word(5, 6)),
                    ("LOAD /P1.MPF", 2, 6, word(6, 4))]
        assert got == expected, got
        whole = symbols[0]["range"]
        assert whole["end"] == {"line": 1, "character": 45}, whole
        assert server.stop() == 0


def row_folding_ranges(c):
    """A run of comment lines folds with the job lines it heads, up to the next comment or blank
    line, as a region; a run that heads nothing folds as a comment; one line alone does not."""
    cases = [("a heading and its block", "; a\n; b\nLOAD X\nLOAD Y\n\nLOAD Z\n",
              [(0, 3, "region")]),
             ("a block ends at the next comment", "; a\nLOAD X\n# b\n(c)\nLOAD Y\n",
              [(0, 1, "region"), (2, 4, "region")]),
             ("comments that head nothing", "LOAD X\n; a\n; b\n\n; c\n",
              [(1, 2, "comment")]),
             ("a remark after a job line is no comment line", "LOAD X ; a\nLOAD Y ; b\n", []),
             ("a lone comment heading nothing", "; a\n\nLOAD X\n", [])]
    with c.server() as server:
        server.start()
        for number, (name, text, expected) in enumerate(cases):
            uri = uri_of(c.scratch / f"folds{number}.job")
            server.send(open_message(uri, text))
            request = server.request("textDocument/foldingRange", {"textDocument": {"uri": uri}})
            server.send(request)
            got = [(f["startLine"], f["endLine"], f["kind"])
                   for f in server.reply_to(request)["result"]]
            assert got == expected, f"{name}: {got}"
        assert server.stop() == 0


def row_hover_on_tokens(c):
    """Hover tells the token under the cursor: the command word what the line does, the program
    its path, the analysis' verdict and the drive's trees that have it, a channel its NC, number,
    sets and texts of each language file, a set its channels, an NC its text and channels; the
    remark the line's record."""
    text = ("LOAD /WKS/SHAFT/SHAFT.MPF CG=TURNING\nCOPY /MPF/PART9.MPF NC=NC2\n"
            "SELECT /MPF/PART1.MPF CH=T_MAIN\nSELECT /MPF/PART2.MPF CH=NC2,3\n"
            "COPY /SPF/L100.SPF *  ; remark\nLOAD /MPF/PART1.MPF CG=NOSET\n")
    cases = [("the command word", 0, 1, ["LOAD: the host loads the program", "**line 1**",
                                         "JOBLIST: LOAD \\WKS.DIR"], []),
             ("a program written", 0, 8, ["`\\WKS.DIR\\SHAFT.WPD\\SHAFT.MPF`",
                                          "written for NC NC1", "on the drive in HD-NC"], []),
             ("a program missing", 1, 8, ["`\\MPF.DIR\\PART9.MPF`", "not on the drive",
                                          "in no tree of the drive"], ["written for"]),
             ("a program on two NCs", 2, 10, ["on the drive in HD-NC, NET/NC1, NET/NC2"], []),
             ("a set", 0, 30, ["**set TURNING** (Turning)",
                               "- T_MAIN: channel 1 of NC NC1 (Lathe), Main spindle",
                               "- T_SUB: channel 2 of NC NC1 (Lathe), Counterspindle"], ["M_MAIN"]),
             ("an NC", 1, 22, ["**NC NC2** (Mill): connected", "M_MAIN (1), M_AUX (3)"], ["M_GAP"]),
             ("a channel", 2, 26, ["**channel T_MAIN**: channel 1 of NC NC1 (Lathe)",
                                   "in the sets TURNING, ALL",
                                   "texts: en: Main spindle; gr: Hauptspindel"], []),
             ("a channel by its NC and number", 3, 25, ["**channel 3 of NC NC2**: M_AUX"], []),
             ("every connected NC", 4, 19, ["**every NC connected to the panel**: NC1, NC2"], []),
             ("the remark", 4, 25, ["**line 5**", "JOBLIST: COPY \\SPF.DIR\\L100.SPF -m -NC=NC2"],
              []),
             ("a set the panel lacks", 5, 25, ["**set NOSET**: no set of that name"], [])]
    with c.server() as server:
        server.start()
        uri = uri_of(c.scratch / "hover-tokens.job")
        server.send(open_message(uri, text))
        for name, line, character, present, absent in cases:
            request = server.request("textDocument/hover", at(uri, line, character))
            server.send(request)
            value = server.reply_to(request)["result"]["contents"]["value"]
            for words in present:
                assert words in value, f"{name}: {words!r} not in {value!r}"
            for words in absent:
                assert words not in value, f"{name}: {words!r} in {value!r}"
        assert server.stop() == 0


def hints_of(server, uri, first, last):
    request = server.request("textDocument/inlayHint", {
        "textDocument": {"uri": uri},
        "range": {"start": {"line": first, "character": 0}, "end": {"line": last, "character": 0}}})
    server.send(request)
    return [(h["position"]["line"], h["position"]["character"], h["label"])
            for h in server.reply_to(request)["result"]]


def row_inlay_hints(c):
    """After each job line of the range, at its end, what it writes or why nothing, from the
    line's record; comments and blank lines have none, a faulty line its error."""
    job = c.source / "examples/jobs/shaft.job"
    options = [*c.panel_options, "--nc-variables", host_path(c.source / "examples/ncvars.ini")]
    lines = job.read_text(encoding="latin-1").splitlines()
    labels = ["\u2192 NC1", "\u2192 NC1 (3 lines)", "\u2192 NC1, NC2", "\u2192 NC1",
              "left out: not on the drive", "\u2192 NC1 channel 1", "\u2192 NC2 channel 3",
              "left out: channel not assigned"]
    expected = [(n, len(lines[n]), label) for n, label in zip(range(2, 10), labels)]
    with c.server(options=options) as server:
        server.start()
        server.send(open_message(uri_of(job), job.read_text(encoding="latin-1")))
        got = hints_of(server, uri_of(job), 0, 100)
        assert got == expected, got
        assert hints_of(server, uri_of(job), 5, 7) == expected[3:6]
    with c.server() as server:
        server.start()
        server.send(open_message(c.faulty_uri, c.faulty_text))
        got = {line: label for line, _, label in hints_of(server, c.faulty_uri, 0, 100)}
        assert got.get(2) == "error: JOB_BAD_CHANNEL" and got.get(1) == "\u2192 NC1" and \
            0 not in got and 6 not in got, got
        assert server.stop() == 0


def run_commands(tool, options, job):
    """The command lines `joblist run` writes for a job list."""
    done = subprocess.run(command(tool, [*options, "run", host_path(job)]), capture_output=True,
                          env=environment())
    return done.stdout.decode("latin-1").replace("\r\n", "\n")


def row_formatting(c):
    """Formatting puts each job line in its canonical form (tokens upper-cased and one blank
    apart, the remark at its column) and leaves comments, lines that are no command, text after
    the fourth token and a line the form would take past the library's read alone; the library writes the same command lines for the text before
    and after, in machine-switch mode and outside it (where comments go into the command lines)."""
    lines = ["  load   /mpf/part1.mpf   cg = turning      #main, to every NC",
             "copy /spf/l100.spf *",
             "; a comment stays as it is",
             "LOAD /MPF/PART1.MPF CH=T_MAIN",
             "select /mpf/part1.mpf ch=t_main disk",
             "load /mpf/part1.mpf nc=nc1 x y",
             "Load /MPF/PART1.MPF NC=NC2 (a remark right after)",
             # 498 characters: a blank before its comment would take it past the library's read.
             "load /mpf/part1.mpf nc=nc1#" + "x" * 471,
             "MOVE x   y"]
    formatted = {0: "LOAD /MPF/PART1.MPF CG=TURNING" + " " * 14 + "#main, to every NC",
                 1: "COPY /SPF/L100.SPF *",
                 4: "SELECT /MPF/PART1.MPF CH=T_MAIN DISK",
                 6: "LOAD /MPF/PART1.MPF NC=NC2 (a remark right after)"}
    before = c.scratch / "unformatted.job"
    before.write_bytes(("\r\n".join(lines) + "\r\n").encode("latin-1"))
    for options in (c.panel_options, no_switch_options(c, "format-no-switch-panel")):
        with c.server(options=options) as server:
            server.start()
            uri = uri_of(before)
            server.send(open_message(uri, before.read_bytes().decode("latin-1")))
            request = server.request("textDocument/formatting", {
                "textDocument": {"uri": uri}, "options": {"tabSize": 4, "insertSpaces": True}})
            server.send(request)
            edits = server.reply_to(request)["result"]
            got = {}
            for edit in edits:
                line = edit["range"]["start"]["line"]
                assert edit["range"] == {"start": {"line": line, "character": 0},
                                         "end": {"line": line, "character": len(lines[line])}}, edit
                got[line] = edit["newText"]
            assert got == formatted, got
            assert server.stop() == 0
        after = c.scratch / "formatted.job"
        after.write_bytes(("\r\n".join(formatted.get(n, line) for n, line in enumerate(lines))
                           + "\r\n").encode("latin-1"))
        written, rewritten = (run_commands(c.tool, options, job) for job in (before, after))
        assert "#main" in written or "-NC=NC2" in written, written
        assert written == rewritten, f"{written}\n{rewritten}"


def row_project_file(c):
    tree = c.scratch / "project"
    shutil.rmtree(tree, ignore_errors=True)
    (tree / "jobs").mkdir(parents=True)
    shutil.copytree(c.source / "examples/panel", tree / "cell/panel")
    shutil.copytree(c.source / "examples/drive", tree / "cell/drive")
    (tree / "joblist.ini").write_text("[joblist]\npanel=cell/panel\ndrive=cell/drive\n")
    job = tree / "jobs/faulty.job"
    shutil.copy(c.faulty, job)
    expected = check_findings(c.tool, ["--panel", host_path(tree / "cell/panel"),
                                       "--drive", host_path(tree / "cell/drive")], job)
    batch = check_findings(c.tool, [], job, cwd=c.scratch)
    assert batch == expected, f"check without options {batch}\nwith options {expected}"
    with c.server(options=[], cwd=c.scratch) as server:
        server.start()
        server.send(open_message(uri_of(job), c.faulty_text))
        got = lsp_findings(server.diagnostics(uri_of(job))[0]["params"]["diagnostics"])
        assert got == expected, f"lsp {got}\ncheck {expected}"
        # The editor's settings win: a panel that is no directory is told on the first line.
        server.send({"jsonrpc": "2.0", "method": "workspace/didChangeConfiguration",
                     "params": {"settings": {"joblist": {"panel": host_path(tree / "none")}}}})
        diagnostics = server.diagnostics(uri_of(job))[0]["params"]["diagnostics"]
        assert len(diagnostics) == 1 and "is not a directory" in diagnostics[0]["message"], \
            diagnostics
        # A misspelt key of the project file is told, once the file that changed is reported.
        server.send({"jsonrpc": "2.0", "method": "workspace/didChangeConfiguration",
                     "params": {"settings": {}}})
        server.diagnostics(uri_of(job))
        (tree / "joblist.ini").write_text("[joblist]\npanl=cell/panel\ndrive=cell/drive\n")
        server.send({"jsonrpc": "2.0", "method": "workspace/didChangeWatchedFiles",
                     "params": {"changes": [{"uri": uri_of(tree / "joblist.ini"), "type": 2}]}})
        diagnostics = server.diagnostics(uri_of(job))[0]["params"]["diagnostics"]
        assert len(diagnostics) == 1 and \
            "unknown key 'panl' in [joblist]; did you mean 'panel'?" in diagnostics[0]["message"], \
            diagnostics


def row_no_panel_is_one_diagnostic(c):
    """Started where no panel is, the server says so once, on the first line, naming what is
    missing and how to name the panel; with --library-defaults it checks on the defaults, as
    check does."""
    folder = c.scratch / "no-panel"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir()
    job = folder / "select.job"
    job.write_text("SELECT /MPF/PART1.MPF CH=T_MAIN\n")
    with c.server(options=[], cwd=folder) as server:
        server.start()
        server.send(open_message(uri_of(job), job.read_text()))
        diagnostics = server.diagnostics(uri_of(job))[0]["params"]["diagnostics"]
        assert len(diagnostics) == 1, diagnostics
        message = diagnostics[0]["message"]
        assert "no panel: tav.ini and NetNames.ini are missing" in message and \
            "--panel DIR" in message and "--library-defaults" in message, message
        assert diagnostics[0]["range"]["start"]["line"] == 0, diagnostics
    expected = check_findings(c.tool, ["--library-defaults"], job, cwd=folder)
    assert [row[3] for row in expected] == ["JOB_BAD_CHANNEL"], expected
    with c.server(options=["--library-defaults"], cwd=folder) as server:
        server.start()
        server.send(open_message(uri_of(job), job.read_text()))
        got = lsp_findings(server.diagnostics(uri_of(job))[0]["params"]["diagnostics"])
        assert got == expected, f"lsp {got}\ncheck {expected}"


def row_nc_variables_not_offered(c):
    """With NC variables named, the server checks what the command checks. Where no NC variable
    service is registered for them to stand in for, that is one warning on the first line and the
    rest is checked as without them; hover still answers."""
    options = [*c.panel_options, "--nc-variables", host_path(c.source / "examples/ncvars.ini")]
    job = c.source / "examples/jobs/shaft.job"
    expected = check_findings(c.tool, options, job)
    with c.server(options=options) as server:
        server.start()
        server.send(open_message(uri_of(job), job.read_text(encoding="latin-1")))
        got = lsp_findings(server.diagnostics(uri_of(job))[0]["params"]["diagnostics"])
        told = [row for row in got if row[3] is None]
        if NO_NC_SERVICE:
            assert len(told) == 1 and told[0][:3] == (1, 1, 2) and \
                "RXVar.Var2 is not registered" in told[0][4], told
            assert "no-nc-variable-service" in [row[3] for row in expected], expected
        else:
            assert not told, told
        rest = [row for row in got if row[3] is not None]
        assert rest == expected, f"lsp {rest}\ncheck {expected}"
        hover = server.request("textDocument/hover", at(uri_of(job), 2, 1))
        server.send(hover)
        value = server.reply_to(hover)["result"]["contents"]["value"]
        assert "JOBLIST: LOAD" in value, value
        assert server.stop() == 0


def row_panel_reloaded(c):
    panel = c.scratch / "reloaded-panel"
    shutil.rmtree(panel, ignore_errors=True)
    shutil.copytree(c.source / "examples/panel", panel)
    with c.server(options=["--panel", host_path(panel),
                           "--drive", host_path(c.source / "examples/drive")]) as server:
        server.start()
        doc = uri_of(c.scratch / "reloaded.job")
        server.send(open_message(doc, "LOAD /MPF/PART1.MPF CG=NEWSET\n"))
        codes = [d["code"] for d in server.diagnostics(doc)[0]["params"]["diagnostics"]]
        assert codes == ["JOB_BAD_CHANNEL"], f"before the change: {codes}"
        netnames = panel / "NetNames.ini"
        text = netnames.read_text().replace("LogChanSetList=TURNING, MILLING; ALL",
                                            "LogChanSetList=TURNING, MILLING; ALL, NEWSET")
        netnames.write_text(text + "\n[NEWSET]\nLogChanList=T_MAIN\n")
        server.send({"jsonrpc": "2.0", "method": "workspace/didChangeWatchedFiles",
                     "params": {"changes": [{"uri": uri_of(netnames), "type": 2}]}})
        codes = [d["code"] for d in server.diagnostics(doc)[0]["params"]["diagnostics"]]
        assert codes == [], f"after NetNames.ini named the set: {codes}"
        # Completion reads the panel again too.
        request = server.request("textDocument/completion", at(doc, 0, 23))
        server.send(request)
        labels = [item["label"] for item in server.reply_to(request)["result"]["items"]]
        assert "CG=NEWSET" in labels, f"the sets offered after the change: {labels}"


def row_drive_changes_are_seen(c):
    """Each version is checked against the drive as it is then: a program added to a folder that
    was listed for the version before, in another case and by a wildcard, and then removed."""
    drive = c.scratch / "changing-drive"
    shutil.rmtree(drive, ignore_errors=True)
    shutil.copytree(c.source / "examples/drive", drive)
    options = ["--panel", host_path(c.source / "examples/panel"), "--drive", host_path(drive)]
    doc = uri_of(c.scratch / "changing.job")
    text = "LOAD /MPF/NEW*.MPF CH=T_MAIN\nLOAD /MPF/NEW2.MPF CH=T_MAIN\n"
    program = drive / "HD-NC/MPF.DIR/NEW1.MPF"
    twin = drive / "HD-NC/MPF.DIR/new2.mpf"
    with c.server(options=options) as server:
        server.start()
        for version, present in ((1, False), (2, True), (3, False)):
            if present:
                program.write_text("M30\n")
                twin.write_text("M30\n")
            elif version > 1:
                program.unlink()
                twin.unlink()
            message = open_message if version == 1 else change_message
            server.send(message(doc, text + "; version %d\n" % version, version))
            published = server.diagnostics(doc)[0]["params"]
            codes = [d["code"] for d in published["diagnostics"]]
            expected = [] if present else ["nothing-listed", "missing-program"]
            assert codes == expected, f"version {version}, programs {present}: {codes}"


def row_end_of_input(c):
    with c.server() as server:
        server.start()
        server.process.stdin.close()
        status = server.process.wait(timeout=TIMEOUT)
        assert status == 1, f"status {status} at the end of the input without shutdown"


ROWS = [row_initialize, row_diagnostics_are_checks, row_notes_are_information,
        row_no_manual_no_link, row_every_code_has_its_heading, row_malformed_messages,
        row_deep_nesting, row_resynchronised_after_a_bad_frame, row_changes_are_coalesced,
        row_unknown_method, row_params_of_the_wrong_type, row_cancelled_request,
        row_only_the_newest_text_is_checked, row_a_change_ends_the_check, row_completion,
        row_completion_order, row_diagnostic_range_after_wide_characters, row_completion_mid_line,
        row_completion_filtered, row_definition,
        row_hover, row_hover_on_tokens, row_hover_reads_the_newest_version, row_quick_fixes,
        row_quick_fixes_from_data_alone, row_every_diagnostic_is_published, row_semantic_tokens,
        row_document_symbols, row_folding_ranges, row_inlay_hints, row_formatting,
        row_project_file,
        row_no_panel_is_one_diagnostic, row_nc_variables_not_offered, row_panel_reloaded, row_drive_changes_are_seen,
        row_end_of_input]


def run_rows(rows, context):
    """Runs each row on the context, saying ok or FAIL with its name; the number that failed."""
    failures = 0
    for row in rows:
        name = row.__name__[len("row_"):]
        try:
            row(context)
        except AssertionError as fault:
            failures += 1
            print(f"FAIL {name}: {fault}")
        else:
            print(f"ok {name}")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--scratch", required=True, type=pathlib.Path)
    parser.add_argument("--wine-prefix", type=pathlib.Path,
                        help="run joblist.exe under Wine in this prefix, prepared before")
    parser.add_argument("--no-nc-service", action="store_true",
                        help="no NC variable service is registered in the prefix")
    parser.add_argument("--only", action="append", help="run this row only (repeatable)")
    options = parser.parse_args()
    global WINE, NO_NC_SERVICE
    NO_NC_SERVICE = options.no_nc_service
    if options.wine_prefix:
        WINE = {"WINEPREFIX": str(options.wine_prefix.resolve()), "WINEDEBUG": "-all",
                "WINEDLLOVERRIDES": "mscoree,mshtml="}
    options.scratch.mkdir(parents=True, exist_ok=True)
    context = Context(str(pathlib.Path(options.tool).resolve()), options.source.resolve(), options.scratch.resolve())
    rows = [r for r in ROWS if not options.only or r.__name__[len("row_"):] in options.only]
    if not rows:
        parser.error(f"no row named {options.only}")
    failures = run_rows(rows, context)
    print(f"{len(rows) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
