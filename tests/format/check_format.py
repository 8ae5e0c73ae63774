#!/usr/bin/env python3
"""Holds every C++ source of the tree to the house format in .clang-format.

Usage: check_format.py SOURCE_ROOT [CLANG_FORMAT]

Prints each file that clang-format would change, with the first lines of
the change, and fails if there is any. `clang-format -i FILE` mends one.
"""
import difflib
import pathlib
import subprocess
import sys

SUFFIXES = {".cpp", ".h", ".c"}
# Third-party or generated trees that keep their own format.
SKIPPED = ("build/", "out/", ".git/")


def sources(root):
    try:
        listed = subprocess.run(["git", "-C", str(root), "ls-files"], check=True, capture_output=True,
                                text=True).stdout.split("\n")
        paths = [root / name for name in listed if name]
    except (OSError, subprocess.CalledProcessError):
        paths = [path for path in root.rglob("*") if path.is_file()]
    for path in sorted(paths):
        relative = path.relative_to(root).as_posix()
        if path.suffix in SUFFIXES and not relative.startswith(SKIPPED) and path.exists():
            yield path


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    clang_format = sys.argv[2] if len(sys.argv) > 2 else "clang-format"
    unformatted = 0
    for path in sources(root):
        original = path.read_text(encoding="utf-8")
        formatted = subprocess.run([clang_format, "--style=file", f"--assume-filename={path}"], input=original,
                                   check=True, capture_output=True, text=True, cwd=root).stdout
        if formatted != original:
            unformatted += 1
            relative = path.relative_to(root)
            print(f"{relative}: not in the house format (clang-format -i {relative})")
            diff = difflib.unified_diff(original.splitlines(), formatted.splitlines(), lineterm="", n=0)
            for line in list(diff)[2:12]:
                print("    " + line)
    if unformatted:
        print(f"{unformatted} file(s) differ from .clang-format")
        return 1
    print("every C++ source is in the house format")
    return 0


if __name__ == "__main__":
    sys.exit(main())
