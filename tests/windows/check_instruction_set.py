#!/usr/bin/env python3
"""Checks the instruction set of compiled objects with objdump -d.

usage: check_instruction_set.py OBJDUMP (--sse1-only | --x87-only) OBJECT...

--sse1-only: the SSE renderer's files must run on a processor with SSE but
  without SSE2: instructions on xmm registers are SSE1 single-precision ones,
  and no SSE2 instruction appears at all.
--x87-only: the x87 renderer's files must run without SSE: no xmm register
  and no SSE control register.
"""
import re
import subprocess
import sys

_CONDITIONS = ["eq", "lt", "le", "unord", "neq", "nlt", "nle", "ord"]
# Every SSE1 instruction that can name an xmm register (AT&T spelling as
# objdump prints it; a trailing l marks a 32-bit memory operand).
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
SSE_CONTROL = {"ldmxcsr", "stmxcsr", "vldmxcsr", "vstmxcsr"}
PREFIXES = {"rep", "repz", "repe", "repnz", "repne", "lock", "data16", "addr16",
            "addr32", "notrack", "bnd", "cs", "ds", "es", "ss", "fs", "gs"}

INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\t(.*)$")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.+)>:$")


def instructions(objdump, path):
    """(function, address, mnemonic, operands) of every instruction."""
    listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", path],
                             check=True, capture_output=True, text=True).stdout
    function = "?"
    for line in listing.splitlines():
        heading = FUNCTION.match(line)
        if heading:
            function = heading.group(1)
            continue
        match = INSTRUCTION.match(line)
        if not match:
            continue
        words = match.group(2).split()
        while words and words[0] in PREFIXES:
            words = words[1:]
        if words:
            yield function, match.group(1), words[0], " ".join(words[1:])


def sse1_violation(mnemonic, operands):
    if mnemonic in SSE2_WITHOUT_XMM:
        return "SSE2 instruction"
    if "%xmm" in operands and mnemonic not in SSE1_XMM:
        return "SSE2 instruction on xmm registers"
    if "%ymm" in operands or "%zmm" in operands:
        return "AVX instruction"
    return None


def x87_violation(mnemonic, operands):
    if re.search(r"%[xyz]mm", operands):
        return "SSE register"
    if mnemonic in SSE_CONTROL:
        return "SSE control register"
    return None


def main():
    if len(sys.argv) < 4 or sys.argv[2] not in ("--sse1-only", "--x87-only"):
        sys.exit(__doc__)
    objdump, mode, objects = sys.argv[1], sys.argv[2], sys.argv[3:]
    violation = sse1_violation if mode == "--sse1-only" else x87_violation
    failures = 0
    for path in objects:
        count = 0
        for function, address, mnemonic, operands in instructions(objdump, path):
            count += 1
            reason = violation(mnemonic, operands)
            if reason:
                failures += 1
                print(f"FAIL {path}: {function}+{address}: {mnemonic} {operands}: {reason}")
        if count == 0:
            failures += 1
            print(f"FAIL {path}: no instructions found")
    if failures:
        sys.exit(1)
    print(f"{len(objects)} objects: instruction set as expected ({mode[2:]})")


if __name__ == "__main__":
    main()
