#!/usr/bin/env python3
"""Checks every project include against the layer rule of docs/architecture.md.

usage: check_layers.py SOURCE_DIR

The rule is the table under "## Layers": one row per room, naming the rooms
whose headers its files may include ("anything" for no limit). A room is a
folder (`render/`) or a folder inside one (`tools/zebhost/video/`); a file
belongs to the deepest room that holds it, so a folder's own files and its
sub-folders are separate rooms, and a folder split into rooms needs a row
for each sub-folder. Every source file must belong to a room. An
include of a header in another room that its row does not name fails the
check, with the file and line.
"""
import os
import re
import sys

ROW = re.compile(r"^\|\s*`([a-z0-9_/]+)/`\s*\|(.*)\|\s*$")
ROOM = re.compile(r"`([a-z0-9_/]+)/`")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_ENDINGS = (".h", ".hpp", ".c", ".cpp", ".rc")


def read_rule(document):
    """{room: set of rooms it may include, or None for anything}."""
    rule = {}
    in_layers = False
    with open(document, encoding="utf-8") as text:
        for line in text:
            if line.startswith("## "):
                in_layers = line.strip() == "## Layers"
                continue
            match = ROW.match(line) if in_layers else None
            if not match:
                continue
            allowed = match.group(2)
            rule[match.group(1)] = None if "anything" in allowed else set(ROOM.findall(allowed))
    return rule


def room_of(path, rule):
    """The deepest room holding path (a path with '/'), or None. A folder
    split into rooms holds only its own files: a sub-folder of it without a
    row of its own is in no room."""
    parts = path.split("/")[:-1]
    for depth in range(len(parts), 0, -1):
        room = "/".join(parts[:depth])
        if room in rule:
            split = any(other.startswith(room + "/") for other in rule)
            return room if depth == len(parts) or not split else None
    return None


def source_files(root, folder):
    for directory, subdirectories, files in os.walk(os.path.join(root, folder)):
        subdirectories[:] = [d for d in subdirectories if d not in ("corpus", "build")]
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.join(directory, name)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = sys.argv[1]
    rule = read_rule(os.path.join(root, "docs", "architecture.md"))
    if not rule:
        print("docs/architecture.md: no layer table under '## Layers'", file=sys.stderr)
        return 1
    folders = sorted(name for name in os.listdir(root)
                     if os.path.isdir(os.path.join(root, name)) and not name.startswith(".")
                     and name not in ("build", "docs", "cmake"))
    failures = []
    roomless = set()
    for folder in folders:
        for path in source_files(root, folder):
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            room = room_of(relative, rule)
            if room is None:
                roomless.add(os.path.dirname(relative))
                continue
            allowed = rule[room]
            if allowed is None:
                continue
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match or "/" not in match.group(1):
                        continue
                    header = match.group(1)
                    if header.split("/")[0] not in folders:
                        continue
                    target = room_of(header, rule) or header.split("/")[0]
                    if target != room and target not in allowed:
                        failures.append(f"{relative}:{number}: {room}/ may not include {header}")
    failures[:0] = [f"{folder}/: no row in the layer table of docs/architecture.md"
                    for folder in sorted(roomless)]
    for failure in failures:
        print(failure)
    print(f"{len(failures)} includes break the layer rule")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
