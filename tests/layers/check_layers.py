#!/usr/bin/env python3
"""Checks every project include against the layer rule of docs/architecture.md.

usage: check_layers.py SOURCE_DIR

The rule is the table under "## Layers": one row per folder, naming the
folders whose headers its files may include ("anything" for no limit).
Every folder with sources must have a row. An include of a header in
another folder that its row does not name fails the check, with the file
and line.
"""
import os
import re
import sys

ROW = re.compile(r"^\|\s*`([a-z0-9_]+)/`\s*\|(.*)\|\s*$")
FOLDER = re.compile(r"`([a-z0-9_]+)/`")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_ENDINGS = (".h", ".hpp", ".c", ".cpp", ".rc")


def read_rule(document):
    """{folder: set of folders it may include, or None for anything}."""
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
            rule[match.group(1)] = None if "anything" in allowed else set(FOLDER.findall(allowed))
    return rule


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
    for folder in folders:
        files = list(source_files(root, folder))
        if not files:
            continue
        if folder not in rule:
            failures.append(f"{folder}/: no row in the layer table of docs/architecture.md")
            continue
        allowed = rule[folder]
        if allowed is None:
            continue
        for path in files:
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match or "/" not in match.group(1):
                        continue
                    target = match.group(1).split("/")[0]
                    if target in folders and target != folder and target not in allowed:
                        failures.append(f"{os.path.relpath(path, root)}:{number}: {folder}/ may not include "
                                        f"{match.group(1)}")
    for failure in failures:
        print(failure)
    print(f"{len(failures)} includes break the layer rule")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
