#!/usr/bin/env python3
"""Checks the code of the linked module: what each processor will be asked
to run, and what each Windows version must export for it to load.

usage: check_module_code.py OBJDUMP MODULE --system-exports LIST
           --sse-entry NAME --curve NAME --max-bytes N [--host-dll NAME]...

Functions are found in the module's own disassembly, and calls are followed
there, so whatever the linker kept (inline copies, runtime code) is judged
where it runs:

- the x87 side, everything reachable from the exports and the load-time
  entry without entering the SSE renderer's entry (--sse-entry): i586
  instructions and the x87 unit only; no SSE or MMX register or
  instruction (ldmxcsr and stmxcsr among them: MXCSR is held inside the
  SSE renderer's entry), no P6 instruction (cmov, fcmov, fcomi, fucomi,
  long nop);
- the SSE side, everything reachable from --sse-entry: no SSE2;
- the single-precision curve evaluator (--curve) and what it calls: a
  reciprocal estimate and no floating-point division;
- no static constructor, which nothing would run;
- every import from a system DLL is in LIST, and no DLL other than those
  of LIST and the host's (--host-dll) is named;
- the file is at most --max-bytes long.

NAME is a function's name without namespace or parameter list. Prints what
it counted, then each failure.
"""
import argparse
import bisect
import os
import re
import subprocess
import sys
from collections import defaultdict

PREFIXES = {"rep", "repz", "repe", "repnz", "repne", "lock", "data16", "addr16",
            "addr32", "notrack", "bnd", "cs", "ds", "es", "ss", "fs", "gs"}
FUNCTION = re.compile(r"^([0-9a-f]+) <(.+)>:$")
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\t(.*)$")
TARGET = re.compile(r"^([0-9a-f]+) <")
ADDRESS = re.compile(r"0x([0-9a-f]+)")

_CONDITIONS = ["eq", "lt", "le", "unord", "neq", "nlt", "nle", "ord"]
# Every SSE1 instruction that can name an xmm register, as objdump spells it.
SSE1_XMM = {
    "addps", "addss", "andnps", "andps", "cmpps", "cmpss", "comiss", "cvtpi2ps",
    "cvtps2pi", "cvtsi2ss", "cvtsi2ssl", "cvtss2si", "cvttps2pi", "cvttss2si",
    "divps", "divss", "maxps", "maxss", "minps", "minss", "movaps", "movhlps",
    "movhps", "movlhps", "movlps", "movmskps", "movntps", "movss", "movups",
    "mulps", "mulss", "orps", "rcpps", "rcpss", "rsqrtps", "rsqrtss", "shufps",
    "sqrtps", "sqrtss", "subps", "subss", "ucomiss", "unpckhps", "unpcklps", "xorps",
} | {f"cmp{condition}{kind}" for condition in _CONDITIONS for kind in ("ss", "ps")}
# SSE2 instructions that name no xmm register.
SSE2_WITHOUT_XMM = {"lfence", "mfence", "clflush", "movnti", "paddq", "psubq",
                    "pmuludq", "movdq2q", "maskmovdqu"}
# SSE instructions that name no xmm register, and the state save of the P6 family.
SSE_WITHOUT_XMM = {"ldmxcsr", "stmxcsr", "sfence", "prefetchnta", "prefetcht0",
                   "prefetcht1", "prefetcht2", "movntq", "maskmovq", "pshufw",
                   "fxsave", "fxrstor"} | SSE2_WITHOUT_XMM
RECIPROCAL_ESTIMATES = {"rcpss", "rcpps"}
FLOAT_DIVISIONS = re.compile(r"^(f(i)?div(r)?[lsp]*|div[sp][sd])$")


def p6_only(mnemonic, operands):
    """Instructions the Pentium Pro brought, which a Pentium or K6 lacks."""
    if mnemonic.startswith("cmov") or mnemonic.startswith("fcmov"):
        return True
    if mnemonic in ("fcomi", "fcomip", "fucomi", "fucomip", "sysenter", "sysexit", "rdpmc"):
        return True
    # The long nop (0f 1f) that padding may use; the one-byte nop has no operand.
    return mnemonic.startswith("nop") and operands != ""


def x87_violation(mnemonic, operands):
    if re.search(r"%[xyz]mm", operands):
        return "SSE register"
    if re.search(r"%mm\d", operands):
        return "MMX register"
    if mnemonic in SSE_WITHOUT_XMM:
        return "SSE instruction"
    if p6_only(mnemonic, operands):
        return "P6 instruction"
    return None


def sse_violation(mnemonic, operands):
    if mnemonic in SSE2_WITHOUT_XMM:
        return "SSE2 instruction"
    if "%xmm" in operands and mnemonic not in SSE1_XMM:
        return "SSE2 instruction on xmm registers"
    if "%ymm" in operands or "%zmm" in operands:
        return "AVX instruction"
    return None


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def base_name(symbol):
    """zbDLLGetEffInfo, DllMain@12 or ns::Eval(int, float) to their bare name."""
    name = symbol.split("(", 1)[0]
    name = re.sub(r"<.*>", "", name)
    name = name.split(" ")[-1].split("::")[-1]
    return name.split("@", 1)[0].lstrip("_")


class Module:
    def __init__(self, objdump, path):
        listing = run(objdump, "-d", "-C", "--no-show-raw-insn", path)
        self.code = {}      # function start -> [(address, mnemonic, operands)]
        self.names = {}     # function start -> symbol
        start = None
        for line in listing.splitlines():
            heading = FUNCTION.match(line)
            if heading:
                start = int(heading.group(1), 16)
                self.names[start] = heading.group(2)
                self.code[start] = []
                continue
            match = INSTRUCTION.match(line)
            if not match or start is None:
                continue
            words = match.group(2).split("#", 1)[0].split()
            while words and words[0] in PREFIXES:
                words = words[1:]
            if words:
                self.code[start].append((int(match.group(1), 16), words[0], " ".join(words[1:])))
        self.starts = sorted(self.code)
        headers = run(objdump, "-p", path)
        self.entry = int(re.search(r"^AddressOfEntryPoint\s+([0-9a-f]+)", headers, re.M).group(1), 16)
        self.image_base = int(re.search(r"^ImageBase\s+([0-9a-f]+)", headers, re.M).group(1), 16)
        self.headers = headers
        # Bytes of the data sections, where tables of function addresses live.
        self.data = {}
        section = None
        for line in run(objdump, "-s", "-j", ".rdata", "-j", ".data", path).splitlines():
            words = line.split()
            if line.startswith("Contents of section"):
                section = words[-1]
                continue
            if section and re.match(r"^ [0-9a-f]+ ", line):
                # Address and up to four hex groups; two spaces start the text column.
                words = line.split("  ", 1)[0].split()
                address = int(words[0], 16)
                for word in words[1:]:
                    for index in range(0, len(word), 2):
                        self.data[address] = int(word[index:index + 2], 16)
                        address += 1
        # Where data objects begin, from the symbol table (values relative to
        # their section); each section's end closes its last object.
        sections = [(int(match.group(1), 16), int(match.group(2), 16)) for match in
                    re.finditer(r"^\s*\d+ \S+\s+([0-9a-f]+)\s+([0-9a-f]+)", run(objdump, "-h", path), re.M)]
        boundaries = {start + size for size, start in sections}
        for match in re.finditer(r"\(sec\s+(\d+)\).*\(nx \d+\) 0x([0-9a-f]+) ", run(objdump, "-t", path)):
            number = int(match.group(1))
            if 1 <= number <= len(sections):
                boundaries.add(sections[number - 1][1] + int(match.group(2), 16))
        self.data_symbols = sorted(boundaries)

    def pointers_at(self, address):
        """Function addresses stored in the data object at address (a record
        or table of callbacks), which ends where the next symbol starts."""
        index = bisect.bisect_right(self.data_symbols, address)
        if address not in self.data or index == len(self.data_symbols):
            return []
        found = []
        for word_address in range(address, self.data_symbols[index], 4):
            if all(word_address + offset in self.data for offset in range(4)):
                word = int.from_bytes(bytes(self.data[word_address + offset] for offset in range(4)), "little")
                if word in self.code:
                    found.append(word)
        return found

    def function_at(self, address):
        """Start of the function holding address, or None."""
        index = bisect.bisect_right(self.starts, address)
        if index == 0:
            return None
        start = self.starts[index - 1]
        body = self.code[start]
        return start if body and address <= body[-1][0] else None

    def references(self, start):
        """Functions that start reaches: branch targets outside itself,
        function addresses it loads (callbacks), and those stored in the
        data it addresses (records of callbacks)."""
        found = set()
        for _, mnemonic, operands in self.code[start]:
            target = TARGET.match(operands)
            if mnemonic.startswith(("call", "j")) and target:
                address = int(target.group(1), 16)
                callee = self.function_at(address)
                if callee is not None and callee != start:
                    found.add(callee)
                continue
            for value in ADDRESS.findall(operands):
                address = int(value, 16)
                if address in self.code and address != start:
                    found.add(address)
                found.update(callee for callee in self.pointers_at(address) if callee != start)
        return found

    def starts_named(self, name):
        return [start for start, symbol in self.names.items() if base_name(symbol) == name]

    def reachable(self, roots, barrier=()):
        seen, todo = set(), list(roots)
        while todo:
            start = todo.pop()
            if start in seen or start in barrier:
                continue
            seen.add(start)
            todo.extend(self.references(start))
        return seen

    def exports(self):
        table = re.search(r"\[Ordinal/Name Pointer\] Table\n((?:\t\[.*\n)*)", self.headers)
        names = [line.split("]", 1)[1].strip() for line in table.group(1).splitlines()] if table else []
        return names

    def imports(self):
        """{lower-case DLL name: [imported name or #ordinal]}."""
        found = defaultdict(list)
        dll = None
        for line in self.headers.splitlines():
            heading = re.match(r"^\tDLL Name: (\S+)", line)
            if heading:
                dll = dll_key(heading.group(1))
                found[dll]
                continue
            if dll is None:
                continue
            if line.startswith("The ") or line.strip() == "":
                if line.startswith("The "):
                    dll = None
                continue
            entry = re.match(r"^\t([0-9a-f]+)\s+(\d+)\s+(\S+)", line)
            if entry:
                by_ordinal = entry.group(3) == "<none>"
                found[dll].append("#" + entry.group(2) if by_ordinal else entry.group(3))
        return found


def dll_key(name):
    """KERNEL32, kernel32.dll and KERNEL32.dll alike."""
    name = name.lower()
    return name[:-4] if name.endswith(".dll") else name


def read_system_exports(path):
    """{lower-case DLL name: set of names} from lines 'DLL name', '#' comments."""
    exports = defaultdict(set)
    with open(path) as listing:
        for line in listing:
            line = line.split("#", 1)[0].split()
            if len(line) == 2:
                exports[dll_key(line[0])].add(line[1])
    return exports


def judge(module, functions, violation, failures):
    for start in sorted(functions):
        for address, mnemonic, operands in module.code[start]:
            reason = violation(mnemonic, operands)
            if reason:
                failures.append(f"{module.names[start]}+{address - start:#x}: {mnemonic} {operands}: {reason}")


def count(module, functions, predicate):
    return sum(1 for start in functions for _, mnemonic, operands in module.code[start]
               if predicate(mnemonic, operands))


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("objdump")
    parser.add_argument("module")
    parser.add_argument("--system-exports", required=True)
    parser.add_argument("--sse-entry", required=True)
    parser.add_argument("--curve", required=True)
    parser.add_argument("--max-bytes", type=int, required=True)
    parser.add_argument("--host-dll", action="append", default=[])
    arguments = parser.parse_args()

    module = Module(arguments.objdump, arguments.module)
    failures = []

    entry = module.function_at(module.image_base + module.entry)
    if entry is None:
        failures.append(f"no function at the entry point {module.entry:#x}")
    roots = {entry} if entry is not None else set()
    for name in module.exports():
        starts = module.starts_named(name)
        if not starts:
            failures.append(f"no code for the export {name}")
        roots.update(starts)
    sse_entries = set(module.starts_named(arguments.sse_entry))
    curves = set(module.starts_named(arguments.curve))
    if not sse_entries:
        failures.append(f"the SSE renderer's entry {arguments.sse_entry} is not in the module")
    if not curves:
        failures.append(f"the curve evaluator {arguments.curve} is not in the module")

    x87_side = module.reachable(roots, barrier=sse_entries)
    sse_side = module.reachable(sse_entries)
    judge(module, x87_side, x87_violation, failures)
    judge(module, sse_side, sse_violation, failures)

    curve_code = module.reachable(curves)
    estimates = count(module, curve_code, lambda m, o: m in RECIPROCAL_ESTIMATES)
    if curves and estimates == 0:
        failures.append(f"{arguments.curve} holds no reciprocal estimate")
    for start in sorted(curve_code):
        for address, mnemonic, operands in module.code[start]:
            if FLOAT_DIVISIONS.match(mnemonic):
                failures.append(f"{module.names[start]}+{address - start:#x}: {mnemonic} {operands}: "
                                f"a division in the single-precision curve evaluator")

    system = read_system_exports(arguments.system_exports)
    hosts = {dll_key(name) for name in arguments.host_dll}
    imported = module.imports()
    for dll, names in sorted(imported.items()):
        if dll in hosts:
            continue
        if dll not in system:
            failures.append(f"imports from {dll}, which is neither a system DLL of the list nor a host DLL")
            continue
        for name in names:
            if name not in system[dll]:
                failures.append(f"imports {dll}!{name}, which {os.path.basename(arguments.system_exports)} does not hold")

    # Nothing runs the C++ constructor list when the entry is DllMain itself:
    # a static object with a constructor would be left unbuilt. The linker
    # places the list, -1 then each constructor, just before the destructor list.
    constructors, destructors = module.starts_named("CTOR_LIST__"), module.starts_named("DTOR_LIST__")
    if constructors and destructors and destructors[0] - constructors[0] != 8:
        failures.append("static constructors are linked, and nothing would run them")

    size = os.path.getsize(arguments.module)
    if size > arguments.max_bytes:
        failures.append(f"the module is {size} bytes, more than {arguments.max_bytes}")

    every = set(module.code)
    system_imports = [f"{dll}!{name}" for dll, names in sorted(imported.items()) if dll not in hosts
                      for name in names]
    print(f"{size} bytes; {len(system_imports)} system imports: {', '.join(system_imports)}")
    print(f"x87 side: {len(x87_side)} functions, {count(module, x87_side, lambda m, o: True)} instructions, "
          f"{count(module, x87_side, p6_only)} of them P6")
    print(f"SSE side: {len(sse_side)} functions, {count(module, sse_side, lambda m, o: True)} instructions, "
          f"{count(module, sse_side, p6_only)} of them P6")
    print(f"whole module: {len(every)} functions, {count(module, every, p6_only)} P6 instructions")
    print(f"curve evaluator: {len(curve_code)} functions, {estimates} reciprocal estimates")
    for failure in failures:
        print("FAIL", failure)
    if failures:
        sys.exit(1)
    print("the module's code and imports are as expected")

if __name__ == "__main__":
    main()
