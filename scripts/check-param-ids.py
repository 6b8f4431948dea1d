#!/usr/bin/env python3
"""Fails when product code names a parameter id outside params/QOMParamIds.h.

It looks for the two ways an id slips in: a number written where a parameter is read or set
(getParameter(412), setParameterFromGUI(60 + k, ...)), and a constant of a file's own holding a
number that such a call then takes (constexpr int masterTune = 412). A parameter is read or set by
the parameter list's calls and by every function, constructor or lambda with an int parameter named
as an id (id, paramId, firstId, ...): the controls bound to the list and a page's own helpers.
Tests may pin an id by its number on purpose, so they are not scanned.

Usage: scripts/check-param-ids.py [repository root]
"""
import pathlib
import re
import sys

PRODUCT_FOLDERS = ("bench", "dsp", "engine", "gui", "guitar", "music", "params", "platform", "shell", "state",
                   "tab", "tools")
# The table of names and the parameter table whose rows are the ids.
EXEMPT = {"params/QOMParamIds.h", "params/QOMParameterTable.cpp"}

# Calls whose first argument is a parameter id, whatever their parameters are called.
LOOKUPS = ("getParameter", "setParameter", "setParameterFromGUI", "setParameterFromAudio",
           "setParameterAndNotifyHostAndUI", "beginParameterGesture", "endParameterGesture", "isOn", "param")
# Functions, constructors and lambdas take a parameter id where their parameter has one of these names.
ID_PARAMETER = re.compile(r"^(id|paramId|parameterId|parameter|firstId|lastId|\w+ParamId|\w+ParameterId)$")
# Functions whose "id" is another kind of number (a sample group, a filter's own parameter, a menu item).
OTHER_IDS = {"findGroup", "ParamInfo", "findParamId", "choose", "isTuningGroup", "hasCase"}

SIGNATURE = re.compile(r"(?:\b(\w+)\s*\(|\bauto\s+(\w+)\s*=\s*\[[^\]]*\]\s*\()([^()]*)\)\s*(?:const\s*)?"
                       r"(?:noexcept\s*)?(?:override\s*)?(?:->\s*[\w:<>]+\s*)?[{;:]")
CALL = re.compile(r"\b(\w+)\s*(?:>\s*)?\(")
CONSTANT = re.compile(r"\bconst(?:expr)?\s+(?:int|size_t|std::size_t)\s+([^;()]*);")
NAMED_NUMBER = re.compile(r"\s*(\w+)\s*(?:=\s*|\{\s*)(\d+)\s*\}?\s*$")
# A number, alone or the start of a sum (a run's first id plus an offset); a name, perhaps qualified.
NUMBER_ARGUMENT = re.compile(r"^(\d+)\s*(?:[-+].*)?$", re.S)
NAME_ARGUMENT = re.compile(r"^(?:\w+::)*(\w+)\s*(?:[-+].*)?$", re.S)


def comment_free(text):
    """The text with comments and string literals blanked out, line breaks kept."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    return pattern.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def declared_id_positions(code):
    """The callables declared in code, by name, with the places of their parameters that are ids."""
    positions = {}
    for match in SIGNATURE.finditer(code):
        declared = [re.findall(r"\w+", part.split("=")[0]) for part in match.group(3).split(",")]
        if any(len(words) < 2 for words in declared):
            continue  # a call (a base or member initialiser), not a declaration
        places = positions.setdefault(match.group(1) or match.group(2), set())
        for place, words in enumerate(declared):
            if words[0] in ("int", "const") and ID_PARAMETER.match(words[-1]):
                places.add(place)
    return positions


def id_positions(sources):
    """Each callable's name with the places of its arguments that are parameter ids, over all files."""
    positions = {name: {0} for name in LOOKUPS}
    for code in sources.values():
        for name, places in declared_id_positions(code).items():
            positions.setdefault(name, set()).update(places)
    for name in OTHER_IDS:
        positions.pop(name, None)
    return positions


def arguments(code, start):
    """The top-level arguments of the call whose opening parenthesis is at start, with its end."""
    depth, begin, found = 0, start + 1, []
    for at in range(start, len(code)):
        char = code[at]
        if char in "([{":
            depth += 1
        elif char in ")]}":
            depth -= 1
            if depth == 0:
                return found + [code[begin:at].strip()]
        elif char == "," and depth == 1:
            found.append(code[begin:at].strip())
            begin = at + 1
    return found


def own_constants(code):
    """The file's own integer constants, by name."""
    found = {}
    for declaration in CONSTANT.finditer(code):
        for part in declaration.group(1).split(","):
            named = NAMED_NUMBER.match(part)
            if named:
                found[named.group(1)] = named.group(2)
    return found


def findings(code, positions):
    constants = own_constants(code)
    # A helper of the file's own (a lambda, a local function) hides a namesake elsewhere.
    local = {name: places for name, places in declared_id_positions(code).items() if name not in LOOKUPS}
    for call in CALL.finditer(code):
        places = local.get(call.group(1), positions.get(call.group(1)))
        if not places:
            continue
        given = arguments(code, call.end() - 1)
        for place in places:
            if place >= len(given):
                continue
            number = NUMBER_ARGUMENT.match(given[place])
            name = NAME_ARGUMENT.match(given[place])
            if number:
                yield line_of(code, call.start()), "id %s written as a number" % number.group(1)
            elif name and name.group(1) in constants:
                yield line_of(code, call.start()), "%s = %s names a parameter id" % (name.group(1),
                                                                                      constants[name.group(1)])


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    sources = {}
    for folder in PRODUCT_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            relative = path.relative_to(root).as_posix()
            if path.suffix in (".cpp", ".h") and relative not in EXEMPT:
                sources[relative] = comment_free(path.read_text(encoding="utf-8", errors="replace"))
    positions = id_positions(sources)
    failures = sorted({"%s:%d: %s" % (relative, line, what)
                       for relative, code in sources.items() for line, what in findings(code, positions)})
    for failure in failures:
        print(failure)
    if failures:
        print("%d parameter ids named outside params/QOMParamIds.h: use its names" % len(failures))
        return 1
    print("every parameter id is named by params/QOMParamIds.h")
    return 0


if __name__ == "__main__":
    sys.exit(main())
