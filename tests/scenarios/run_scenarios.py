#!/usr/bin/env python3
"""Runs the scenario suite against the native library or against joblist.dll under Wine.

Each scenario is a folder with a `script` of export calls, an optional panel (`panel.edits`: a base
panel and edits, see tests/data/panels/README.md; `panel/`: profile files that stand as they are),
`files/` copied into the work folder, a `service` file for the scripted host file service, an
`ncservice` file for the NC variable service, and `expected`, the host's output. "${WORK}" in any
of these stands for the work folder of the run.
"""
import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import panels  # noqa: E402

NC_SERVICE_VARIABLE = "JOBLIST_NC_SERVICE"
NC_SERVICE_CLSID = "{6C1E4A52-93D7-4B0E-9F61-2A8B5C3D7E19}"
RELAY_MESSAGE = re.compile(r'Call user32\.MessageBoxA\([0-9a-f]+,[0-9a-f]+ "(.*)",[0-9a-f]+ "(.*)",[0-9a-f]+\)')


def windows_path(posix_path):
    return "Z:" + posix_path.replace("/", "\\")


def with_work(data, work_text):
    return data.replace(b"${WORK}", work_text.encode("latin-1"))


def write_panel(panel, target, work_text):
    panels.write_panel(panel, target, lambda data: with_work(data, work_text))


def copy_tree(source, target, work_text):
    for root, _dirs, names in os.walk(source):
        relative = os.path.relpath(root, source)
        os.makedirs(os.path.join(target, relative), exist_ok=True)
        for name in names:
            with open(os.path.join(root, name), "rb") as handle:
                data = with_work(handle.read(), work_text)
            with open(os.path.join(target, relative, name), "wb") as handle:
                handle.write(data)


class Flavour:
    def __init__(self, args):
        self.args = args

    def prepare_panel(self, panel, work, work_text):
        raise NotImplementedError

    def command(self, script, service):
        raise NotImplementedError

    def data_path(self, path):
        return path


class Native(Flavour):
    def prepare_panel(self, panel, work, work_text):
        windir = os.path.join(work, "windir")
        write_panel(panel, windir, work_text)
        self.env = dict(os.environ, JOBLIST_WINDIR=windir)

    def work_text(self, work):
        return work

    def command(self, script, service):
        command = [self.args.host, self.args.library, script]
        return command + [service] if service else command

    def messages(self, stderr):
        prefix = "ChanMenu deactivated: "
        return [line for line in stderr.splitlines() if line.startswith(prefix)]


class Wine(Flavour):
    def __init__(self, args):
        super().__init__(args)
        self.prefix = args.wine_prefix
        self.base_env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                             WINEDLLOVERRIDES="mscoree,mshtml=")
        self.base_env.pop("DISPLAY", None)
        if not os.path.isdir(os.path.join(self.prefix, "drive_c", "windows")):
            subprocess.run(["wineboot", "-i"], env=self.base_env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # Trace only the message box, so the message can be read from the relay output.
            subprocess.run(["wine", "reg", "add", "HKCU\\Software\\Wine\\Debug", "/v", "RelayInclude",
                            "/t", "REG_SZ", "/d", "user32.MessageBoxA", "/f"], env=self.base_env,
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], env=self.base_env)
        self.windir = os.path.join(self.prefix, "drive_c", "windows")
        self.register_nc_server()

    def work_text(self, work):
        return windows_path(work)

    def prepare_panel(self, panel, work, work_text):
        for name in os.listdir(self.windir):
            if panels.PROFILE_NAMES.match(name):
                os.remove(os.path.join(self.windir, name))
        write_panel(panel, self.windir, work_text)
        self.env = dict(self.base_env, WINEDEBUG="-all,+relay")

    def data_path(self, path):
        return windows_path(path)

    def register_nc_server(self):
        """Registers the NC variable service's COM server under its ProgID, in the 32-bit view."""
        server = self.args.nc_server or os.path.join(os.path.dirname(self.args.host), "nc_service.dll")
        if not os.path.isfile(server):
            return
        clsid_key = "HKCR\\CLSID\\%s\\InprocServer32" % NC_SERVICE_CLSID
        for command in (["HKCR\\RXVar.Var2\\CLSID", "/ve", "/d", NC_SERVICE_CLSID],
                        [clsid_key, "/ve", "/d", windows_path(os.path.abspath(server))],
                        [clsid_key, "/v", "ThreadingModel", "/d", "Both"]):
            subprocess.run(["wine", "reg", "add"] + command + ["/t", "REG_SZ", "/f", "/reg:32"],
                           env=self.base_env, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)

    def command(self, script, service):
        command = ["wine", self.args.host, self.args.library, windows_path(script)]
        return command + [windows_path(service)] if service else command

    def messages(self, stderr):
        found = []
        for line in stderr.splitlines():
            match = RELAY_MESSAGE.search(line)
            if match:
                found.append("%s: %s" % (match.group(2), match.group(1)))
        return found


def run_scenario(flavour, folder):
    work = tempfile.mkdtemp(prefix="scenario-")
    try:
        work_text = flavour.work_text(work)
        os.makedirs(os.path.join(work, "tmp"))
        if os.path.isdir(os.path.join(folder, "files")):
            copy_tree(os.path.join(folder, "files"), work, work_text)
        flavour.prepare_panel(os.path.join(folder, "panel"), work, work_text)
        for name in ("script", "service", "ncservice"):
            if os.path.exists(os.path.join(folder, name)):
                copy_tree_file(os.path.join(folder, name), os.path.join(work, "." + name), work_text)
        service = os.path.join(work, ".service") if os.path.exists(os.path.join(work, ".service")) else None
        env = dict(flavour.env)
        env.update(install_provider(flavour.args, folder, work, work_text))
        env.pop(NC_SERVICE_VARIABLE, None)
        if os.path.exists(os.path.join(work, ".ncservice")):
            env[NC_SERVICE_VARIABLE] = flavour.data_path(os.path.join(work, ".ncservice"))
        # The host runs one level down, so that "..\opdesk\kelp32.dll" stays inside the work folder.
        run_folder = os.path.join(work, "run")
        os.makedirs(run_folder)
        completed = subprocess.run(flavour.command(os.path.join(work, ".script"), service), cwd=run_folder,
                                   env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   timeout=120)
        output = completed.stdout.decode("latin-1")
        stderr = completed.stderr.decode("latin-1", "replace")
        for message in flavour.messages(stderr):
            output += "message %s\n" % message
        output += "exit %d\n" % completed.returncode
        # The work folder appears in paths; both spellings become the placeholder again.
        for spelling in (work_text, work):
            output = output.replace(spelling, "${WORK}")
        return output
    finally:
        shutil.rmtree(work, ignore_errors=True)


def install_provider(args, folder, work, work_text):
    """Puts the profile provider library at ..\\opdesk\\kelp32.dll for a case that has a
    `provider` file, whose NAME=VALUE lines are the provider's environment."""
    marker = os.path.join(folder, "provider")
    if not os.path.exists(marker):
        return {}
    os.makedirs(os.path.join(work, "opdesk"))
    suffix = ".dll" if args.provider.endswith(".dll") else ".so"
    shutil.copy(args.provider, os.path.join(work, "opdesk", "kelp32" + suffix))
    env = {}
    with open(marker, encoding="latin-1") as handle:
        for line in handle:
            if "=" in line and not line.startswith("#"):
                name, value = line.rstrip("\n").split("=", 1)
                env[name] = value.replace("${WORK}", work_text)
    return env


def copy_tree_file(source, target, work_text):
    with open(source, "rb") as handle:
        data = with_work(handle.read(), work_text)
    with open(target, "wb") as handle:
        handle.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--flavour", choices=["native", "wine"], required=True)
    parser.add_argument("--host", required=True, help="scenario_host program")
    parser.add_argument("--library", required=True, help="libjoblist.so or joblist.dll")
    parser.add_argument("--provider", default="", help="the test profile provider library (kelp32)")
    parser.add_argument("--scenarios", default=os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--wine-prefix", default=os.path.join(tempfile.gettempdir(), "joblist-wineprefix"))
    parser.add_argument("--nc-server", help="the NC variable service's COM server for Wine runs "
                        "(default: nc_service.dll beside the host)")
    parser.add_argument("--only", help="run the scenarios whose name contains this text")
    parser.add_argument("--update", action="store_true", help="write the outputs as the new expected files")
    args = parser.parse_args()
    args.host = os.path.abspath(args.host)
    args.library = os.path.abspath(args.library)
    args.provider = os.path.abspath(args.provider) if args.provider else ""
    flavour = Native(args) if args.flavour == "native" else Wine(args)

    passed = failed = 0
    for name in sorted(os.listdir(args.scenarios)):
        folder = os.path.join(args.scenarios, name)
        if not os.path.isfile(os.path.join(folder, "script")):
            continue
        if args.only and args.only not in name:
            continue
        output = run_scenario(flavour, folder)
        expected_path = os.path.join(folder, "expected")
        if args.update:
            with open(expected_path, "w", encoding="latin-1", newline="\n") as handle:
                handle.write(output)
        with open(expected_path, encoding="latin-1", newline="\n") as handle:
            expected = handle.read()
        if output == expected:
            passed += 1
            continue
        failed += 1
        print("FAIL %s (%s)" % (name, args.flavour))
        sys.stdout.writelines(difflib.unified_diff(expected.splitlines(True), output.splitlines(True),
                                                   "expected", "actual"))
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
