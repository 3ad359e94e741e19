#!/usr/bin/env python3
"""The rooms of the joblist command (tools/joblist/README.md, "Where the code lives") include one
way: main.cpp, then commands/, lsp/, views/, analysis/, host/ and support/, each room including
only itself and the rooms after it, then the core (src/, include/). Every include of the command
names its room or a file of the core; and no two units (a file's .h and .cpp) include each other,
however long the way round.
  check_rooms.py REPOSITORY"""
import os
import re
import sys

# From the top down: a room may include itself and any room below it.
ROOMS = ["main", "commands", "lsp", "views", "analysis", "host", "support"]
# Made by the build: the result-code table taken from joblist.h.
GENERATED = {"result_meanings.inc"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def room_of(relative):
    parts = relative.split("/")
    return parts[0] if len(parts) > 1 and parts[0] in ROOMS else "main"


def unit_of(relative):
    return os.path.splitext(relative)[0]


def main():
    root = sys.argv[1]
    tool = os.path.join(root, "tools", "joblist")
    core = [os.path.join(root, "src"), os.path.join(root, "include")]
    faults = []
    units = {}  # unit -> the units it includes
    includes = 0
    for folder, _, names in os.walk(tool):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, tool).replace(os.sep, "/")
            if relative.split("/")[0] not in ROOMS and "/" in relative:
                faults.append(f"{relative}: in a folder that is no room ({', '.join(ROOMS[1:])})")
                continue
            room = room_of(relative)
            unit = unit_of(relative)
            units.setdefault(unit, set())
            with open(path, encoding="latin-1") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    includes += 1
                    place = f"{relative}:{number}"
                    first = included.split("/")[0]
                    if first in ROOMS[1:]:
                        if not os.path.isfile(os.path.join(tool, included)):
                            faults.append(f"{place}: {included} is no file of the command")
                        elif ROOMS.index(first) < ROOMS.index(room):
                            faults.append(f"{place}: {room} includes {included}, which runs back up")
                        elif unit_of(included) != unit:
                            units[unit].add(unit_of(included))
                    elif included in GENERATED:
                        pass
                    elif not any(os.path.isfile(os.path.join(c, included)) for c in core):
                        faults.append(f"{place}: {included} names no room of the command and no "
                                      "file of the core")
    faults.extend(circles(units))
    for fault in faults:
        print(fault)
    rooms = {room_of(unit) for unit in units}
    print(f"rooms: {len(rooms)}, units: {len(units)}, includes: {includes}, faults: {len(faults)}")
    return 1 if faults else 0


def circles(units):
    """Every set of units that include each other, found as strongly connected components."""
    index, low, stack, on, found = {}, {}, [], set(), []
    counter = [0]

    def visit(unit):
        index[unit] = low[unit] = counter[0]
        counter[0] += 1
        stack.append(unit)
        on.add(unit)
        for other in units.get(unit, ()):
            if other not in index:
                visit(other)
                low[unit] = min(low[unit], low[other])
            elif other in on:
                low[unit] = min(low[unit], index[other])
        if low[unit] == index[unit]:
            component = []
            while True:
                other = stack.pop()
                on.discard(other)
                component.append(other)
                if other == unit:
                    break
            if len(component) > 1:
                found.append("units that include each other: " + " <-> ".join(sorted(component)))

    sys.setrecursionlimit(10000)
    for unit in sorted(units):
        if unit not in index:
            visit(unit)
    return found


if __name__ == "__main__":
    sys.exit(main())
