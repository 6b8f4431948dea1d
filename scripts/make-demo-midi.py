#!/usr/bin/env python3
"""Writes resources/demo/demo.mid, the song run.sh renders at 100 bpm: four bars of strummed open
chords (Em, C, G, D, voiced on the six strings E-A-D-G-B-E) with a melody above them; two bars of
palm-muted power chords (key switch D0, note 26), back to sustain (C0, note 24); a bar of hammer-ons
and pull-offs on the D string (F0, note 29: each key is pressed while the one before still sounds,
so the string moves legato instead of being picked again); a closing Em chord; and two bars
strummed from the chord bank in strum mode (C#6, note 97): chord key C1 (note 36) picks slot 1 of
the bank, the strum keys C5 (72, down) and E5 (76, up) strum it; then two bars of the riffer: the
riff key A#6 (note 106) plays the riff the product folder holds as Riffs/Guitar/Default.griff
(zorv-setup installs resources/demo/Default.griff there), palm-muted sixteenths with a hammer-on,
a scratch and a bent, vibrating note."""
import struct
from pathlib import Path

TICKS = 480  # per quarter note
STRUM = 12   # ticks between neighbouring strings of a strum


def var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def track(events):
    """events: (tick, bytes) pairs; written sorted, note-offs before note-ons at the same tick."""
    data, now = b"", 0
    for tick, message in sorted(events, key=lambda e: (e[0], e[1][0] & 0xF0 == 0x90)):
        data += var_len(tick - now) + message
        now = tick
    data += b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def note(start, length, pitch, velocity):
    return [(start, bytes([0x90, pitch, velocity])), (start + length, bytes([0x80, pitch, 64]))]


CHORDS = [  # low string to high string
    [40, 47, 52, 55, 59, 64],  # Em
    [48, 52, 55, 60, 64],      # C
    [43, 47, 50, 55, 59, 67],  # G
    [50, 57, 62, 66],          # D
]
MELODY = [  # (beat in the song, length in beats, pitch)
    (0, 1, 71), (1, 0.5, 67), (1.5, 0.5, 64), (2, 1, 67), (3, 1, 71),
    (4, 1.5, 72), (5.5, 0.5, 71), (6, 1, 67), (7, 1, 64),
    (8, 1, 67), (9, 0.5, 71), (9.5, 0.5, 74), (10, 2, 79),
    (12, 1, 78), (13, 1, 74), (14, 2, 69),
]

chords = []
for bar, shape in enumerate(CHORDS):
    for beat in (0, 2):  # down strokes on beats one and three
        start = (bar * 4 + beat) * TICKS
        for string, pitch in enumerate(shape):
            chords += note(start + string * STRUM, 2 * TICKS - string * STRUM - 20, pitch, 90 - string * 3)
melody = []
for beat, length, pitch in MELODY:
    melody += note(int(beat * TICKS), int(length * TICKS) - 10, pitch, 105)

SUSTAIN, PALM_MUTE, HAMMER_ON = 24, 26, 29  # key switches
POWER_CHORDS = [[40, 47, 52], [43, 50, 55], [45, 52, 57], [40, 47, 52]]  # E5, G5, A5, E5
LEGATO_RUN = [52, 54, 55, 57, 59, 57, 55, 54]  # on the D string: frets 2 4 5 7 9 7 5 4
OVERLAP = 30  # ticks each run note still sounds under the next one


def key_switch(beat, key):
    """A short key-switch press just before a beat, so the notes on the beat take it."""
    return note(beat * TICKS - 40, 20, key, 100)


riffs = key_switch(16, PALM_MUTE)
for half_bar, shape in enumerate(POWER_CHORDS):  # bars 5 and 6: eighth-note chugs
    for eighth in range(4):
        start = (16 + 2 * half_bar) * TICKS + eighth * TICKS // 2
        for pitch in shape:
            riffs += note(start, TICKS // 2 - 30, pitch, 100 if eighth == 0 else 80)
riffs += key_switch(24, SUSTAIN) + key_switch(24, HAMMER_ON)
for step, pitch in enumerate(LEGATO_RUN):  # bar 7: one picked note, then legato
    riffs += note(24 * TICKS + step * TICKS // 2, TICKS // 2 + OVERLAP, pitch, 100)
riffs += note(28 * TICKS, 2 * TICKS - 20, 52, 100)  # bar 8: the run ends where it began
for string, pitch in enumerate(CHORDS[0]):  # and the song on Em
    riffs += note(30 * TICKS + string * STRUM, 2 * TICKS - string * STRUM, pitch, 95 - string * 3)

STRUM_MODE, FIRST_SLOT, STRUM_DOWN, STRUM_UP = 97, 36, 72, 76
strums = note(32 * TICKS - 60, 20, STRUM_MODE, 127)  # on: velocity 64 and above
strums += note(32 * TICKS - 30, 20, FIRST_SLOT, 100)
RHYTHM = [(0, STRUM_DOWN), (1, STRUM_DOWN), (1.5, STRUM_UP), (2.5, STRUM_UP), (3, STRUM_DOWN), (3.5, STRUM_UP)]
for bar in range(2):  # down, down-up, up, down-up; a strum key held rings until the next strum
    for (beat, key), (following, _) in zip(RHYTHM, RHYTHM[1:] + [(4, None)]):
        start = int((32 + 4 * bar + beat) * TICKS)
        strums += note(start, int((following - beat) * TICKS) - 10, key, 110 if beat == int(beat) else 85)
strums += note(40 * TICKS, 2 * TICKS - 10, STRUM_DOWN, 110)  # the last chord rings
strums += note(42 * TICKS, 20, STRUM_MODE, 30)  # off: below 64

RIFF_KEY = 106
strums += note(44 * TICKS, 20, RIFF_KEY, 127)  # riff play on
strums += note(52 * TICKS, 20, RIFF_KEY, 30)   # and off, after two loops of the one-bar riff

tempo = [(0, b"\xff\x51\x03" + (600000).to_bytes(3, "big")),  # 100 bpm
         (0, b"\xff\x58\x04\x04\x02\x18\x08")]                  # 4/4
header = b"MThd" + struct.pack(">IHHH", 6, 1, 5, TICKS)
out = Path(__file__).resolve().parent.parent / "resources" / "demo" / "demo.mid"
out.write_bytes(header + track(tempo) + track(chords) + track(melody) + track(riffs) + track(strums))
print(out)
