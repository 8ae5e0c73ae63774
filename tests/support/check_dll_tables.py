#!/usr/bin/env python3
"""Checks the PE tables of the built module and of the stand-in host DLLs:
what a host, or the module, sees before it calls them.

usage: check_dll_tables.py OBJDUMP WINDRES FILE...

Each file is judged by its name (reveal.zeb, zebrc.dll, hokcpuinf.dll,
ZEB32.dll, in any folder):

- a PE32 DLL for i386;
- exactly its exports: by name, by ordinal, or both;
- imports exactly as the host's DLLs export them (GetZEBRCInstance by name,
  the others by ordinal only), else only the system's KERNEL32, USER32 and
  msvcrt, by name;
- exactly its resource types; the module's version record (type DLL, the file
  description), and no string table where none belongs.
"""
import os
import re
import subprocess
import sys
from dataclasses import dataclass, field

RESOURCE_TYPE_STRING = 6
RESOURCE_TYPE_VERSION = 16
VFT_DLL = 2
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "msvcrt.dll"}


@dataclass
class Expected:
    names: set                 # exported names, exactly
    ordinals: set = None       # exported ordinals, exactly; None: any, one per name
    host_imports: dict = field(default_factory=dict)  # lower-case DLL: names and ("#", ordinal)
    resource_types: set = field(default_factory=set)
    file_description: str = None  # the version record's, when it must have one


# Keyed by lower-case file name.
EXPECTED = {
    "reveal.zeb": Expected(
        names={"zbDLLGetEffInfo", "zbDLLApplyEffect"},
        host_imports={
            "zebrc.dll": {"GetZEBRCInstance"},
            "hokcpuinf.dll": {("#", 6)},
            "zeb32.dll": {("#", 11), ("#", 12)},
        },
        resource_types={RESOURCE_TYPE_VERSION},
        file_description="effect plug-in DLL"),
    "zebrc.dll": Expected(names={"GetZEBRCInstance"}, ordinals={1}, resource_types={RESOURCE_TYPE_STRING}),
    "hokcpuinf.dll": Expected(names=set(), ordinals={6}),
    "zeb32.dll": Expected(names=set(), ordinals={11, 12}),
}


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def check_file_kind(dump, failures):
    if not re.search(r"file format pei-i386", dump):
        failures.append("not a PE file for i386")
    if not re.search(r"^Magic\s+010b\s+\(PE32\)", dump, re.M):
        failures.append("optional header is not PE32")
    characteristics = re.search(r"^Characteristics 0x[0-9a-f]+\n((?:\t.*\n)*)", dump, re.M)
    if not characteristics or "\tDLL\n" not in characteristics.group(1):
        failures.append("the DLL flag is not set")


def exported_names(dump):
    table = re.search(r"\[Ordinal/Name Pointer\] Table\n((?:\t\[.*\n)*)", dump)
    if not table:
        return []
    return [line.split("]", 1)[1].strip() for line in table.group(1).splitlines()]


def exported_ordinals(dump):
    """The ordinals of the export address table's entries: "[index] +base[ordinal] RVA"."""
    table = re.search(r"Export Address Table -- Ordinal Base \d+\n((?:\t.*\n)*)", dump)
    if not table:
        return None
    return {int(ordinal) for ordinal in re.findall(r"\+base\[\s*(\d+)\]", table.group(1))}


def check_exports(dump, expected, failures):
    ordinals = exported_ordinals(dump)
    if ordinals is None:
        failures.append("no export table")
        return
    names = exported_names(dump)
    if sorted(names) != sorted(expected.names):
        failures.append(f"exports the names {sorted(names)}, expected exactly {sorted(expected.names)}")
    if expected.ordinals is not None and ordinals != expected.ordinals:
        failures.append(f"exports the ordinals {sorted(ordinals)}, expected exactly {sorted(expected.ordinals)}")
    if expected.ordinals is None and len(ordinals) != len(expected.names):
        failures.append("the export address table has other entries than the named exports")


def imports_by_dll(dump):
    """{lower-case DLL name: set of names and ("#", ordinal)}"""
    section = dump.split("The Import Tables", 1)
    if len(section) < 2:
        return {}
    section = re.split(r"\n(?:The Export Tables|The Function Table|PE File Base Relocations)", section[1])[0]
    imports = {}
    current = None
    for line in section.splitlines():
        dll = re.match(r"\tDLL Name: (\S+)", line)
        if dll:
            current = imports.setdefault(dll.group(1).lower(), set())
            continue
        entry = re.match(r"\t([0-9a-f]+)\t\s*(\d+)\s+(\S+)", line)
        if entry and current is not None:
            thunk, hint_or_ordinal, name = entry.groups()
            if int(thunk, 16) & 0x80000000:
                current.add(("#", int(hint_or_ordinal)))
            else:
                current.add(name)
    return imports


def describe(items):
    return sorted(f"ordinal {item[1]}" if isinstance(item, tuple) else item for item in items)


def check_imports(dump, expected, failures):
    imports = imports_by_dll(dump)
    if not imports:
        failures.append("no import table")
        return
    for dll, wanted in expected.host_imports.items():
        found = imports.get(dll)
        if found is None:
            failures.append(f"{dll} is not imported")
        elif found != wanted:
            failures.append(f"{dll}: imports {describe(found)}, expected exactly {describe(wanted)}")
    others = set(imports) - set(expected.host_imports) - SYSTEM_DLLS
    if others:
        failures.append(f"imports from other DLLs: {sorted(others)}")
    for dll in SYSTEM_DLLS & set(imports):
        if any(isinstance(item, tuple) for item in imports[dll]):
            failures.append(f"{dll}: imports by ordinal")


def resource_types(dump):
    """Ids of the resource directory's top level (the resource types)."""
    section = dump.split("The .rsrc Resource Directory section:", 1)
    if len(section) < 2:
        return set()
    # Top-level entries are indented by three spaces after the offset.
    return {int(match, 16) for match in re.findall(r"^[0-9a-f]+ {3}Entry: ID: (0x[0-9a-f]+)", section[1], re.M)}


def check_resources(dump, windres, path, expected, failures):
    types = resource_types(dump)
    if types != expected.resource_types:
        failures.append(f"resource types {sorted(types)}, expected exactly {sorted(expected.resource_types)}")
    if expected.file_description is None or RESOURCE_TYPE_VERSION not in types:
        return
    script = run(windres, "-i", path, "-O", "rc")
    if "STRINGTABLE" in script and RESOURCE_TYPE_STRING not in expected.resource_types:
        failures.append("windres finds a STRINGTABLE")
    if not re.search(r"^\s*FILETYPE 0x%x\s*$" % VFT_DLL, script, re.M):
        failures.append("version record's file type is not DLL")
    if f'VALUE "FileDescription", "{expected.file_description}"' not in script:
        failures.append(f'version record lacks the file description "{expected.file_description}"')


def check(objdump, windres, path):
    expected = EXPECTED.get(os.path.basename(path).lower())
    if expected is None:
        return [f"no expectations for a file of this name (known: {sorted(EXPECTED)})"]
    dump = run(objdump, "-p", path)
    failures = []
    check_file_kind(dump, failures)
    check_exports(dump, expected, failures)
    check_imports(dump, expected, failures)
    check_resources(dump, windres, path, expected, failures)
    return failures


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    objdump, windres, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
    failed = False
    for path in paths:
        failures = check(objdump, windres, path)
        for failure in failures:
            print(f"FAIL {path}: {failure}")
        if failures:
            failed = True
        else:
            print(f"{path}: exports, imports and resources as expected")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
