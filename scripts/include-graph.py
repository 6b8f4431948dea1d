#!/usr/bin/env python3
"""Prints how the product's folders include one another, floor by floor, and every include that points
upward. The house is built in floors: the ground floor (the helpers and interfaces every room uses, the
platform layers, the embedded resources), the rooms (engine, music, guitar, parameters, DSP, state, tab),
the editor's pages and widgets, and on top the processor, the editor frame and the format glue. A room may
include its own floor and any floor below it; an include of a floor above is an upward arrow.

    scripts/include-graph.py            counts, upward includes, and the rooms' includes of folders that
                                        reach the editor; exits 1 when there is any upward include
"""
import collections
import os
import re
import sys

FLOORS = [
    ("ground", ["base", "platform", "resources"]),
    ("rooms", ["engine", "music", "guitar", "params", "dsp", "state", "tab"]),
    ("editor", ["gui"]),
    ("top", ["shell"]),
]
FLOOR_OF = {folder: level for level, (_, folders) in enumerate(FLOORS) for folder in folders}
EDITOR = "gui"
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')


def includes(root):
    """(from folder, to folder, file, line number, included path) for every include across folders."""
    for folder in FLOOR_OF:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(directory, name)
                with open(path, errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        target = match and match.group(1).split("/")[0]
                        if target in FLOOR_OF and target != folder:
                            yield folder, target, os.path.relpath(path, root), number, match.group(1)


def reaching(edges, goal):
    """The folders from which a chain of includes leads to goal (goal itself included)."""
    found = {goal}
    grown = True
    while grown:
        grown = False
        for source, target in edges:
            if target in found and source not in found:
                found.add(source)
                grown = True
    return found


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = list(includes(root))
    counts = collections.Counter((source, target) for source, target, *_ in found)
    upward = [item for item in found if FLOOR_OF[item[1]] > FLOOR_OF[item[0]]]
    print("cross-folder includes (from -> to: count)")
    for (source, target), count in sorted(counts.items(), key=lambda kv: (FLOOR_OF[kv[0][0]], kv[0])):
        mark = "  upward" if FLOOR_OF[target] > FLOOR_OF[source] else ""
        print(f"  {source:>9} -> {target:<9} {count:4}{mark}")
    print(f"total {len(found)}, upward {len(upward)}")
    print("upward includes:")
    for source, target, path, number, included in upward:
        print(f"  {path}:{number}: {included}")
    editor_side = reaching(counts.keys(), EDITOR)
    lower = {folder for folder, level in FLOOR_OF.items() if level < FLOOR_OF[EDITOR]}
    bad = sorted({(s, t) for s, t in counts if s in lower and t in editor_side})
    print("folders the lower floors include that reach the editor:", ", ".join(f"{s} -> {t}" for s, t in bad) or "none")
    return 1 if upward or bad else 0


if __name__ == "__main__":
    sys.exit(main())
