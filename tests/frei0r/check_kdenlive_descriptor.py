#!/usr/bin/env python3
"""Checks the Kdenlive transition descriptor against the built frei0r module.

usage: check_kdenlive_descriptor.py MODULE DESCRIPTOR

The module is loaded as a host loads it and asked for its parameters. The
descriptor must name the module's MLT service and describe each of the
module's parameters once, with a Kdenlive type that gives MLT the frei0r
type the module has, a range (min and max over factor) that the module keeps
as it is and holds values beyond at, defaults inside that range (the
module's own default where one value is given) and list entries the module
accepts. The checker then breaks copies of the descriptor, one fault each,
and must reject every copy.
"""
import copy
import ctypes
import re
import sys
import xml.etree.ElementTree as ElementTree

F0R_PARAM_BOOL, F0R_PARAM_DOUBLE, F0R_PARAM_STRING = 0, 1, 4
# Kdenlive parameter types and the frei0r type MLT then sets.
FREI0R_TYPE_OF = {
    "animated": F0R_PARAM_DOUBLE,
    "keyframe": F0R_PARAM_DOUBLE,
    "simplekeyframe": F0R_PARAM_DOUBLE,
    "constant": F0R_PARAM_DOUBLE,
    "double": F0R_PARAM_DOUBLE,
    "bool": F0R_PARAM_BOOL,
    "list": F0R_PARAM_STRING,
}
SERVICE = "frei0r.reveal"


class PluginInfo(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("author", ctypes.c_char_p), ("plugin_type", ctypes.c_int),
                ("color_model", ctypes.c_int), ("frei0r_version", ctypes.c_int), ("major_version", ctypes.c_int),
                ("minor_version", ctypes.c_int), ("num_params", ctypes.c_int), ("explanation", ctypes.c_char_p)]


class ParamInfo(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("type", ctypes.c_int), ("explanation", ctypes.c_char_p)]


class Module:
    def __init__(self, path):
        self.lib = ctypes.CDLL(path)
        self.lib.f0r_construct.restype = ctypes.c_void_p
        self.lib.f0r_construct.argtypes = [ctypes.c_uint, ctypes.c_uint]
        self.lib.f0r_destruct.argtypes = [ctypes.c_void_p]
        self.lib.f0r_set_param_value.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
        self.lib.f0r_get_param_value.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
        self.lib.f0r_init()
        info = PluginInfo()
        self.lib.f0r_get_plugin_info(ctypes.byref(info))
        self.params = {}
        for index in range(info.num_params):
            param = ParamInfo()
            self.lib.f0r_get_param_info(ctypes.byref(param), index)
            self.params[param.name.decode()] = (index, param.type)

    def instance(self):
        return self.lib.f0r_construct(64, 36)

    def set_and_get(self, index, kind, value):
        """The value the module keeps for value (None: its default) on a fresh instance."""
        instance = self.instance()
        try:
            if value is not None:
                given = ctypes.c_char_p(value.encode()) if kind == F0R_PARAM_STRING else ctypes.c_double(value)
                self.lib.f0r_set_param_value(instance, ctypes.byref(given), index)
            if kind == F0R_PARAM_STRING:
                kept = ctypes.c_char_p()
                self.lib.f0r_get_param_value(instance, ctypes.byref(kept), index)
                return kept.value.decode()
            kept = ctypes.c_double()
            self.lib.f0r_get_param_value(instance, ctypes.byref(kept), index)
            return kept.value
        finally:
            self.lib.f0r_destruct(instance)

    def default(self, index, kind):
        return self.set_and_get(index, kind, None)


def keyframe_values(text):
    """The values of "0=0;%out=1" or of a plain "0.5"."""
    return [float(part.split("=")[-1]) for part in text.split(";") if part]


def check_number(module, name, index, kind, element, failures):
    factor = float(element.get("factor", "1"))
    low, high = float(element.get("min", "0")) / factor, float(element.get("max", "1")) / factor
    for value in (low, high, (low + high) / 2):
        kept = module.set_and_get(index, kind, value)
        if kept != value:
            failures.append(f"{name}: the module keeps {value} as {kept}, outside its range")
    for beyond, end in ((low - 1.0, low), (high + 1.0, high)):
        kept = module.set_and_get(index, kind, beyond)
        if kept != end:
            failures.append(f"{name}: the module holds {beyond} at {kept}, not at the descriptor's end {end}")
    default = element.get("default", "")
    values = keyframe_values(default)
    if not values:
        failures.append(f"{name}: no default")
    for value in values:
        if not low <= value <= high:
            failures.append(f"{name}: default {value} outside {low} ... {high}")
    if "=" not in default and values and values[0] != module.default(index, kind):
        failures.append(f"{name}: default {values[0]}, the module's is {module.default(index, kind)}")


def check_bool(module, name, index, kind, element, failures):
    default = element.get("default")
    if default not in ("0", "1"):
        failures.append(f"{name}: bool default {default!r}")
    elif float(default) != module.default(index, kind):
        failures.append(f"{name}: default {default}, the module's is {module.default(index, kind)}")


def list_value(kind, entry):
    """A list entry as MLT hands it to the module: a number for a double parameter."""
    if kind != F0R_PARAM_DOUBLE:
        return entry
    try:
        return float(entry)
    except ValueError:
        return None


def check_list(module, name, index, kind, element, failures):
    entries = element.get("paramlist", "").split(";")
    for entry in entries:
        value = list_value(kind, entry)
        if value is None or module.set_and_get(index, kind, value) != value:
            failures.append(f"{name}: the module does not take {entry!r}")
    default = element.get("default")
    if default not in entries:
        failures.append(f"{name}: default {default!r} is not in the list")
    elif list_value(kind, default) != module.default(index, kind):
        failures.append(f"{name}: default {default!r}, the module's is {module.default(index, kind)!r}")
    shown = element.find("paramlistdisplay")
    if shown is not None and len(shown.text.split(",")) != len(entries):
        failures.append(f"{name}: {len(entries)} entries but another number of display names")


def check(module, root):
    failures = []
    if root.tag != "transition" or root.get("tag") != SERVICE:
        failures.append(f"not a transition descriptor for {SERVICE}")
    seen = set()
    for element in root.findall("parameter"):
        name, kind_name = element.get("name"), element.get("type")
        if name not in module.params:
            failures.append(f"{name!r}: the module has no such parameter")
            continue
        if name in seen:
            failures.append(f"{name!r}: described twice")
        seen.add(name)
        index, kind = module.params[name]
        # A list of numbers gives a double parameter its named values.
        if FREI0R_TYPE_OF.get(kind_name) != kind and not (kind_name == "list" and kind == F0R_PARAM_DOUBLE):
            failures.append(f"{name}: Kdenlive type {kind_name!r} does not give the module's frei0r type {kind}")
            continue
        if element.find("name") is None or not element.find("name").text:
            failures.append(f"{name}: no visible name")
        checker = check_list if kind_name == "list" else {
            F0R_PARAM_DOUBLE: check_number, F0R_PARAM_BOOL: check_bool, F0R_PARAM_STRING: check_list}[kind]
        checker(module, name, index, kind, element, failures)
    for name in sorted(set(module.params) - seen):
        failures.append(f"{name!r}: the module's parameter is not described")
    for element in root.findall("preview/parameter"):
        if element.get("name") not in module.params:
            failures.append(f"preview: the module has no parameter {element.get('name')!r}")
    return failures


def broken_copies(root):
    """(fault, descriptor) pairs, each with one fault that check must find."""
    def changed(fault, edit):
        tree = copy.deepcopy(root)
        edit(tree)
        return fault, tree

    def param(tree, name):
        return next(e for e in tree.findall("parameter") if e.get("name") == name)

    return [
        changed("a wrong service", lambda t: t.set("tag", "frei0r.reveals")),
        changed("a misspelt name", lambda t: param(t, "centre x").set("name", "center x")),
        changed("a double given as a bool", lambda t: param(t, "soft edge").set("type", "bool")),
        changed("a bool given as a number", lambda t: param(t, "reverse").set("type", "constant")),
        changed("a range wider than the module's", lambda t: param(t, "soft edge").set("max", "150")),
        changed("a range narrower than the module's", lambda t: param(t, "centre y").set("max", "90")),
        changed("a factor that scales the range away", lambda t: param(t, "position").set("factor", "100")),
        changed("a default outside the range", lambda t: param(t, "position").set("default", "0=0;%out=2")),
        changed("a default that is not the module's", lambda t: param(t, "centre x").set("default", "0.25")),
        changed("a list entry the module lacks", lambda t: param(t, "renderer").set("paramlist", "0;0.5;2")),
        changed("a parameter left out", lambda t: t.remove(param(t, "reverse"))),
        changed("a preview of no parameter", lambda t: t.find("preview/parameter").set("name", "progress")),
    ]


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    module = Module(sys.argv[1])
    text = open(sys.argv[2], encoding="utf-8").read()
    # ElementTree does not read the DOCTYPE line Kdenlive's files carry.
    root = ElementTree.fromstring(re.sub(r"<!DOCTYPE[^>]*>", "", text))
    failures = check(module, root)
    for fault, tree in broken_copies(root):
        if not check(module, tree):
            failures.append(f"the check misses {fault}")
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(module.params)} parameters checked" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
