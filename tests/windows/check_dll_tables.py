#!/usr/bin/env python3
"""Checks the built module's PE tables: what a host sees before it calls us.

usage: check_dll_tables.py OBJDUMP WINDRES MODULE

- a PE32 DLL;
- exactly the two exports, by undecorated name;
- the host functions imported exactly as the host's DLLs export them:
  GetZEBRCInstance by name, the others by ordinal only;
- no other DLL than the system's KERNEL32, USER32 and msvcrt;
- a version record (type DLL, the file description) and no string table.
"""
import re
import subprocess
import sys

EXPECTED_EXPORTS = {"zbDLLGetEffInfo", "zbDLLApplyEffect"}
# Imports per DLL, lower-cased DLL name: names, and ordinals as ("#", n).
EXPECTED_HOST_IMPORTS = {
    "zebrc.dll": {"GetZEBRCInstance"},
    "hokcpuinf.dll": {("#", 6)},
    "zeb32.dll": {("#", 11), ("#", 12)},
}
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "msvcrt.dll"}
RESOURCE_TYPE_STRING = 6
RESOURCE_TYPE_VERSION = 16
FILE_DESCRIPTION = "effect plug-in DLL"
VFT_DLL = 2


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
        return None
    return [line.split("]", 1)[1].strip() for line in table.group(1).splitlines()]


def check_exports(dump, failures):
    names = exported_names(dump)
    if names is None:
        failures.append("no export table")
        return
    if sorted(names) != sorted(EXPECTED_EXPORTS):
        failures.append(f"exports are {names}, expected exactly {sorted(EXPECTED_EXPORTS)}")
    count = re.search(r"^\tExport Address Table \t+([0-9a-f]+)", dump, re.M)
    if not count or int(count.group(1), 16) != len(EXPECTED_EXPORTS):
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


def check_imports(dump, failures):
    imports = imports_by_dll(dump)
    if not imports:
        failures.append("no import table")
        return
    for dll, expected in EXPECTED_HOST_IMPORTS.items():
        found = imports.get(dll)
        if found is None:
            failures.append(f"{dll} is not imported")
        elif found != expected:
            failures.append(f"{dll}: imports {describe(found)}, expected exactly {describe(expected)}")
    others = set(imports) - set(EXPECTED_HOST_IMPORTS) - SYSTEM_DLLS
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


def check_resources(dump, windres, module, failures):
    types = resource_types(dump)
    if RESOURCE_TYPE_VERSION not in types:
        failures.append("no version resource")
    if RESOURCE_TYPE_STRING in types:
        failures.append("the module carries a string table")
    others = types - {RESOURCE_TYPE_VERSION}
    if others - {RESOURCE_TYPE_STRING}:
        failures.append(f"other resource types: {sorted(others)}")
    script = run(windres, "-i", module, "-O", "rc")
    if "STRINGTABLE" in script:
        failures.append("windres finds a STRINGTABLE")
    if not re.search(r"^\s*FILETYPE 0x%x\s*$" % VFT_DLL, script, re.M):
        failures.append("version record's file type is not DLL")
    if f'VALUE "FileDescription", "{FILE_DESCRIPTION}"' not in script:
        failures.append(f'version record lacks the file description "{FILE_DESCRIPTION}"')


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    objdump, windres, module = sys.argv[1:]
    dump = run(objdump, "-p", module)
    failures = []
    check_file_kind(dump, failures)
    check_exports(dump, failures)
    check_imports(dump, failures)
    check_resources(dump, windres, module, failures)
    for failure in failures:
        print(f"FAIL {module}: {failure}")
    if failures:
        sys.exit(1)
    print(f"{module}: exports, imports and resources as expected")


if __name__ == "__main__":
    main()
