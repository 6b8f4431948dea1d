#!/usr/bin/env python3
"""Writes the translation tables from the texts the code translates.

Every string literal passed to juce::translate(...) in the product folders becomes a key. The English
table maps each key to itself; the Chinese table has the same keys and, until a translator fills it,
the English text as values. Run from the repository root; the tables are committed.
"""
import pathlib
import re

PRODUCT_DIRS = ["shell", "engine", "music", "guitar", "params", "dsp", "state", "gui", "tab", "platform"]
# Keys that are identifiers rather than English: their English text.
ENGLISH = {
    "CPC": "MIDI Controller Assignment",
    "Cat": "Category",
    "Dist": "Distortion",
    "ExistingFileWarning": "A file of this name already exists here.",
    "PresetPrev": "Previous preset",
    "PresetNext": "Next preset",
    "PresetLoad": "Open a preset",
    "PresetSave": "Save as a preset",
    "EditUnsavedWarning": "Your edits are not saved. Discard them?",
    "DB": "Sample set",
}
CALL = re.compile(r'juce::translate\(\s*"((?:[^"\\]|\\.)*)"\s*\)')


def keys():
    found = set()
    for folder in PRODUCT_DIRS:
        for path in pathlib.Path(folder).rglob("*.cpp"):
            found.update(CALL.findall(path.read_text(encoding="utf-8")))
    return sorted(found)


def write(path, language, countries, entries):
    lines = [f"language: {language}", f"countries: {countries}", ""]
    lines += [f'"{key}" = "{ENGLISH.get(key, key)}"' for key in entries]
    pathlib.Path(path).write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    entries = keys()
    write("resources/localisation/Translation_EN.txt", "English", "gb us", entries)
    write("resources/localisation/Translation_CN.txt", "Chinese", "cn", entries)
    print(f"{len(entries)} keys")
