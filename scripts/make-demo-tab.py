#!/usr/bin/env python3
"""Writes the bundled tab demo that run.sh plays:

- resources/demo/tab/Kestro Tab Demo.gp3: a Guitar Pro 3 file of our own, eight bars at 100 bpm in
  4/4 on a standard-tuned guitar: an arpeggiated Em, C, G, D (eighth notes) twice, the second time
  inside a repeat, then a bar of quarter-note bass walk and a closing whole-note Em chord.
- resources/demo/tab-demo.mid: the host's part, the tab-play key (A6, note 105) held from the first
  beat to the end (the tab follows the host's tempo, 100 bpm).
- resources/demo/tab-demo.state: a plug-in state that names the tab by its file name (looked up in
  the product's tab folder, where run.sh copies it)."""
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent.parent / "resources" / "demo"
TUNING = [64, 59, 55, 50, 45, 40]  # string 1 (highest) first


class Writer:
    def __init__(self):
        self.out = bytearray()

    def byte(self, v):
        self.out.append(v & 0xFF)

    def integer(self, v):
        self.out += struct.pack("<i", v)

    def text(self, s):
        """An int (length + 1), the length byte, the characters."""
        data = s.encode("utf-8")
        self.integer(len(data) + 1)
        self.byte(len(data))
        self.out += data

    def fixed_text(self, s, size):
        data = s.encode("utf-8")
        self.byte(len(data))
        self.out += data + bytes(size - 1 - len(data))


def beat(w, duration, notes):
    """duration: -2 whole, -1 half, 0 quarter, 1 eighth; notes: (string, fret) pairs."""
    w.byte(0)
    w.byte(duration)
    mask = 0
    for string, _ in notes:
        mask |= 1 << (7 - string)
    w.byte(mask)
    for string in range(1, 8):
        for s, fret in notes:
            if s == string:
                w.byte(0x20)  # the note type follows
                w.byte(1)  # a normal note
                w.byte(fret)


ARPEGGIOS = {  # bass string and fret, then the strings above
    "Em": [(6, 0), (5, 2), (4, 2), (3, 0), (2, 0), (3, 0), (4, 2), (5, 2)],
    "C": [(5, 3), (4, 2), (3, 0), (2, 1), (1, 0), (2, 1), (3, 0), (4, 2)],
    "G": [(6, 3), (5, 2), (4, 0), (3, 0), (1, 3), (3, 0), (4, 0), (5, 2)],
    "D": [(4, 0), (3, 2), (1, 2), (2, 3), (1, 2), (2, 3), (3, 2), (4, 0)],
}


def measures():
    bars = []
    for chord in ["Em", "C", "G", "D"] * 2:
        bars.append([(1, [note]) for note in ARPEGGIOS[chord]])
    bars.append([(0, [(6, 0)]), (0, [(6, 2)]), (0, [(6, 3)]), (0, [(5, 0)])])
    bars.append([(-2, [(6, 0), (5, 2), (4, 2), (3, 0), (2, 0), (1, 0)])])
    return bars


def write_tab(path):
    w = Writer()
    version = b"FICHIER GUITAR PRO v3.00"
    w.byte(len(version))
    w.out += version + bytes(30 - len(version))
    w.text("Kestro Tab Demo")
    for _ in range(7):
        w.text("")
    w.integer(0)  # notice lines
    w.byte(0)  # triplet feel
    w.integer(100)  # tempo
    w.integer(0)  # key
    for _ in range(64):
        w.integer(25)
        w.out += bytes([127, 64, 0, 0, 0, 0, 0, 0])
    bars = measures()
    w.integer(len(bars))
    w.integer(1)  # tracks
    for index in range(len(bars)):
        flags = 0x03 if index == 0 else 0
        flags |= 0x04 if index == 4 else 0  # repeat open
        flags |= 0x08 if index == 7 else 0  # repeat close
        w.byte(flags)
        if index == 0:
            w.byte(4)
            w.byte(4)
        if index == 7:
            w.byte(1)
    w.byte(0)  # track flags: a guitar
    w.fixed_text("Guitar", 41)
    w.integer(6)
    for k in range(7):
        w.integer(TUNING[k] if k < 6 else 0)
    for v in (1, 1, 2, 24, 0, 0):  # port, channel, effect channel, frets, capo, colour
        w.integer(v)
    for bar in bars:
        w.integer(len(bar))
        for duration, notes in bar:
            beat(w, duration, notes)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(bytes(w.out))


def var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def write_midi(path, quarters):
    ticks = 480
    tempo = 60_000_000 // 100
    events = [(0, b"\xff\x51\x03" + tempo.to_bytes(3, "big")), (0, bytes([0x90, 105, 100])),
              (quarters * ticks, bytes([0x80, 105, 0]))]
    data, now = b"", 0
    for tick, message in events:
        data += var_len(tick - now) + message
        now = tick
    data += var_len(0) + b"\xff\x2f\x00"
    path.write_bytes(b"MThd" + struct.pack(">IHHH", 6, 0, 1, ticks) + b"MTrk" + struct.pack(">I", len(data)) + data)


def write_state(path):
    xml = '<?xml version="1.0" encoding="UTF-8"?>\n<QEF_STATE><Tab-Path Value="Kestro Tab Demo.gp3"/></QEF_STATE>'
    text = xml.encode("utf-8")
    path.write_bytes(struct.pack("<II", 0x21324356, len(text) + 1) + text + b"\0")


if __name__ == "__main__":
    write_tab(HERE / "tab" / "Kestro Tab Demo.gp3")
    # Twelve bars of the tab with its repeat, and a bar to let the last chord ring.
    write_midi(HERE / "tab-demo.mid", 4 * 13)
    write_state(HERE / "tab-demo.state")
