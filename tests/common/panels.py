"""The panels of the scenario suite and of the command's end-to-end tests, built from a few base
panels (tests/data/panels/) and small edits, so that a case shows only what makes its panel its
own. See tests/data/panels/README.md for the edit language.

A panel NAME is the folder NAME/ (its files stand as they are) and, beside it, NAME.edits: the
edits file names base panels and says how the case's files differ from theirs. A file in NAME/
wins over the base and takes no edits: it is kept for bytes an edit would hide (NUL, ESC), or
for a configuration of its own that edits would only restate."""

import pathlib
import re

SOURCE = pathlib.Path(__file__).resolve().parents[2]
BASES = SOURCE / "tests" / "data" / "panels"
EDITS_SUFFIX = ".edits"
# The files a panel's profile functions find by bare name; a base folder may hold others (the
# channel table that its files load to), which are not part of the panel.
PROFILE_NAMES = re.compile(r"^(tav\.ini|netnames\.ini|chan_.*\.txt)$", re.IGNORECASE)
SECTION_ARGUMENT = re.compile(r"^\[([^\]]+)\]\s*(.*)$")


class EditError(ValueError):
    pass


def is_key_line(line):
    return "=" in line and not line.lstrip().startswith(";")


class ProfileText:
    """A profile file as lines, with the line end and the final line end it had."""

    def __init__(self, data):
        text = data.decode("latin-1")
        self.end = "\r\n" if "\r\n" in text else "\n"
        self.final_end = text.endswith(self.end)
        self.lines = text.split(self.end)
        if self.final_end:
            self.lines.pop()

    def data(self):
        text = self.end.join(self.lines) + (self.end if self.final_end and self.lines else "")
        return text.encode("latin-1")

    def header(self, section):
        for index, line in enumerate(self.lines):
            if line.strip() == "[%s]" % section:
                return index
        return None

    def section_end(self, header):
        """The index after the section's last line: the next header, or the end of the file."""
        for index in range(header + 1, len(self.lines)):
            if self.lines[index].lstrip().startswith("["):
                return index
        return len(self.lines)

    def key_line(self, section, key):
        header = self.header(section)
        if header is None:
            return None, None
        for index in range(header + 1, self.section_end(header)):
            line = self.lines[index]
            if is_key_line(line) and line.split("=", 1)[0].strip() == key:
                return header, index
        return header, None

    def set(self, section, key, value):
        header, index = self.key_line(section, key)
        line = "%s=%s" % (key, value)
        if header is None:
            self.lines += ["[%s]" % section, line]
        elif index is not None:
            self.lines[index] = line
        else:
            last = header
            for at in range(header + 1, self.section_end(header)):
                if is_key_line(self.lines[at]):
                    last = at
            self.lines.insert(last + 1, line)

    def remove_key(self, section, key):
        header, index = self.key_line(section, key)
        if index is None:
            raise EditError("no key %s in [%s]" % (key, section))
        del self.lines[index]

    def remove_section(self, section):
        """The header and the lines below it; the blank lines before the next header stay, as
        the gap between the neighbours."""
        header = self.found(section)
        end = self.section_end(header)
        while end > header + 1 and not self.lines[end - 1].strip():
            end -= 1
        del self.lines[header:end]

    def rename(self, section, new_name):
        self.lines[self.found(section)] = "[%s]" % new_name

    def add_before(self, section, other):
        if self.header(section) is not None:
            raise EditError("[%s] is there already" % section)
        self.lines.insert(self.found(other), "[%s]" % section)

    def comment(self, text):
        line = "; " + text
        if self.lines and self.lines[0].startswith(";"):
            self.lines[0] = line
        else:
            self.lines.insert(0, line)

    def found(self, section):
        header = self.header(section)
        if header is None:
            raise EditError("no section [%s]" % section)
        return header


def maximal_channels():
    """The largest channel configuration the table holds: 24 sets of 8 channels on 21 NCs, each
    connected, and two connection lines more than the 21 connections the table keeps."""
    sets, channels, connections, connection_lines = 24, 8, 21, 23
    lines = ["; %d channel sets of %d channels each, the most the table holds, and %d connections."
             % (sets, channels, connections), "[own]", "owner=PANEL1", "", "[conn PANEL1]"]
    lines += ["conn_%d=NC%d" % (n, n) for n in range(1, connection_lines + 1)]
    set_names = ["S%02d" % s for s in range(sets)]
    lines += ["", "[chan PANEL1]", "ShowChanMenu=TRUE", "DEFAULT_logChanSet=%s" % set_names[-1],
              "DEFAULT_logChan=%sC%d" % (set_names[-1], channels - 1),
              "LogChanSetList=" + " ".join(set_names)]
    for s, name in enumerate(set_names):
        lines += ["", "[%s]" % name,
                  "LogChanList=" + ",".join("%sC%d" % (name, c) for c in range(channels))]
        for c in range(channels):
            nc = (s * channels + c) % connections + 1
            lines += ["[%sC%d]" % (name, c), "LogNCName=NC%d" % nc, "ChanNum=%d" % (c + 1)]
    lines.append("")
    for n in range(1, connections + 1):
        lines += ["[param NC%d]" % n, "nck_address=10.0.0.%d" % n]
    return ("\n".join(lines) + "\n").encode("latin-1")


GENERATORS = {"maximal-channels": maximal_channels}


def base_folder(name, source):
    """A bare name is a folder of tests/data/panels; a path with a slash is relative to the
    repository (examples/panel)."""
    folder = source / name if "/" in name else source / BASES.relative_to(SOURCE) / name
    if not folder.is_dir():
        raise EditError("no base panel %s" % name)
    return folder


def section_name(argument):
    match = re.fullmatch(r"\[([^\]]+)\]", argument.strip())
    if not match:
        raise EditError("[SECTION] expected")
    return match.group(1)


def apply_edit(text, operation, argument):
    if operation == "crlf" and not argument:
        text.end = "\r\n"
        return
    if operation == "comment":
        text.comment(argument)
        return
    match = SECTION_ARGUMENT.match(argument)
    if not match:
        raise EditError("%s needs a [SECTION] first" % operation)
    section, rest = match.groups()
    if operation == "set" and "=" in rest:
        key, value = rest.split("=", 1)
        text.set(section, key, value)
    elif operation == "remove" and rest:
        text.remove_key(section, rest)
    elif operation == "remove":
        text.remove_section(section)
    elif operation == "rename":
        text.rename(section, section_name(rest))
    elif operation == "add" and rest.startswith("before "):
        text.add_before(section, section_name(rest[len("before "):]))
    else:
        raise EditError("no such edit")


def built_files(edits_path, literal, source):
    """The files an edits file makes, before the literal ones are put over them."""
    files = {}
    for number, raw in enumerate(edits_path.read_text(encoding="latin-1").splitlines(), 1):
        line = raw.rstrip("\r")
        if not line.strip() or line.startswith("#"):
            continue
        word, _, argument = line.partition(" ")
        try:
            if word == "base":
                for name in argument.split():
                    for path in sorted(base_folder(name, source).iterdir()):
                        if path.is_file() and PROFILE_NAMES.match(path.name):
                            files[path.name] = path.read_bytes()
                continue
            if word == "drop":
                if argument not in files:
                    raise EditError("no file %s to drop" % argument)
                del files[argument]
                continue
            if word == "generate":
                name, _, generator = argument.partition(" ")
                if generator not in GENERATORS:
                    raise EditError("no generator %s" % generator)
                files[name] = GENERATORS[generator]()
                continue
            if not word.endswith(":"):
                raise EditError("unknown line")
            name = word[:-1]
            if name in literal:
                raise EditError("%s stands as it is in the panel's folder" % name)
            if name not in files:
                raise EditError("no file %s to edit" % name)
            text = ProfileText(files[name])
            operation, _, rest = argument.partition(" ")
            apply_edit(text, operation, rest)
            files[name] = text.data()
        except EditError as error:
            raise EditError("%s:%d: %s: %s" % (edits_path, number, error, line)) from None
    return files


def panel_files(panel, source=SOURCE):
    """The files of the panel NAME (a path): {file name: bytes}; empty when there is none. Bases
    are found in the repository `source`."""
    panel = pathlib.Path(panel)
    literal = {}
    if panel.is_dir():
        literal = {path.name: path.read_bytes() for path in sorted(panel.iterdir())
                   if path.is_file()}
    edits = panel.with_name(panel.name + EDITS_SUFFIX)
    files = built_files(edits, literal, pathlib.Path(source)) if edits.is_file() else {}
    files.update(literal)
    return files


def write_panel(panel, target, transform=lambda data: data, source=SOURCE):
    """Writes the files of the panel NAME into the folder `target`, each through `transform`."""
    target = pathlib.Path(target)
    target.mkdir(parents=True, exist_ok=True)
    for name, data in panel_files(panel, source).items():
        (target / name).write_bytes(transform(data))


def edited_panels(folder):
    """The panels of a folder that are built from edits (NAME for each NAME.edits)."""
    return [path.with_suffix("") for path in sorted(pathlib.Path(folder).glob("*" + EDITS_SUFFIX))]
