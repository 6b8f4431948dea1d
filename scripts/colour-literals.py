#!/usr/bin/env python3
"""Prints every literal colour of the editor that is written outside its palette.

The editor names its colours once, in gui/toolkit/NXPalette.h; everywhere else in gui/ a colour should be
one of those names. This lists file:line and the literal of each colour written out instead: ARGB values
(0xAARRGGBB), juce::Colours constants, Colour::fromRGB and its kin, colours built from red, green and blue
bytes, and hex colour strings. Comments are not searched. Each literal counts once; the last line is the
count. With --max N the exit status is 1 when more than N remain. Run from the repository root.
"""
import argparse
import pathlib
import re
import sys

PALETTE = pathlib.Path("gui/toolkit/NXPalette.h")
LITERAL = re.compile(
    r"\b0x[0-9a-fA-F]{8}[uU]?\b"  # an ARGB value
    r"|\bColours::\w+"  # a named JUCE colour
    r"|\bColour::(?:fromRGB|fromRGBA|fromFloatRGBA|fromHSV|fromHSL|fromString|greyLevel)\b"
    r"|\bColour\s*[({]\s*(?:juce::)?uint8\s*\("  # red, green, blue bytes
    r"|\bColour\s*[({]\s*\d+\s*,"  # red, green, blue as numbers
    r"|\"#?(?:[0-9a-fA-F]{2}){3,4}\""  # a hex colour string
)
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def blank_comments(text):
    """The text with its comments replaced by spaces, keeping line numbers."""
    return COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def literals(root):
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path == PALETTE:
            continue
        code = blank_comments(path.read_text(encoding="utf-8"))
        for number, line in enumerate(code.split("\n"), start=1):
            for match in LITERAL.finditer(line):
                yield f"{path}:{number}: {match.group(0)}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--max", type=int, help="fail when more literal colours than this remain")
    args = parser.parse_args()
    found = list(literals(pathlib.Path("gui")))
    for line in found:
        print(line)
    print(f"{len(found)} literal colours in gui/ outside {PALETTE}")
    return 1 if args.max is not None and len(found) > args.max else 0


if __name__ == "__main__":
    sys.exit(main())
