#!/usr/bin/env python3
"""Writes the bundled tab demo that run.sh plays, music of our own: ten bars at 100 bpm in 4/4 on a
standard-tuned guitar, an arpeggiated Em, C, G, D (eighth notes) twice, the second time inside a
repeat, then a bar of quarter-note bass walk and a closing whole-note Em chord.

- resources/demo/tab/Kestro Tab Demo.gpx: the tab as a version 6 container (stored, with its
  score.gpif); run.sh installs it as the default tab that a new instance loads.
- resources/demo/tab-demo.mid: the host's part, the tab-play key (A6, note 105) held from the first
  beat to the end (the tab follows the host's tempo, 100 bpm)."""
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent.parent / "resources" / "demo"

# Notes as (string, fret), string 1 the highest. Each arpeggio: its bass, then the strings above.
ARPEGGIOS = {
    "Em": [(6, 0), (5, 2), (4, 2), (3, 0), (2, 0), (3, 0), (4, 2), (5, 2)],
    "C": [(5, 3), (4, 2), (3, 0), (2, 1), (1, 0), (2, 1), (3, 0), (4, 2)],
    "G": [(6, 3), (5, 2), (4, 0), (3, 0), (1, 3), (3, 0), (4, 0), (5, 2)],
    "D": [(4, 0), (3, 2), (1, 2), (2, 3), (1, 2), (2, 3), (3, 2), (4, 0)],
}


def measures():
    """Per bar its beats as (duration, notes): duration -2 whole, 0 quarter, 1 eighth."""
    bars = []
    for chord in ["Em", "C", "G", "D"] * 2:
        bars.append([(1, [note]) for note in ARPEGGIOS[chord]])
    bars.append([(0, [(6, 0)]), (0, [(6, 2)]), (0, [(6, 3)]), (0, [(5, 0)])])
    bars.append([(-2, [(6, 0), (5, 2), (4, 2), (3, 0), (2, 0), (1, 0)])])
    return bars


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


RHYTHMS = {1: "Eighth", 0: "Quarter", -2: "Whole"}


def score_xml():
    """The score of the version 6 container: strings count from 0 at the lowest."""
    bars = measures()
    master, bar_rows, voices, beats, notes = [], [], [], [], []
    for m, bar in enumerate(bars):
        extra = "<Repeat start=\"true\" end=\"false\" count=\"0\"/>" if m == 4 else ""
        extra = "<Repeat start=\"false\" end=\"true\" count=\"2\"/>" if m == 7 else extra
        master.append(f"<MasterBar><Time>4/4</Time>{extra}<Bars>{m}</Bars></MasterBar>")
        bar_rows.append(f'<Bar id="{m}"><Voices>{m} -1 -1 -1</Voices></Bar>')
        beat_ids = []
        for duration, chord in bar:
            beat_id = len(beats)
            beat_ids.append(str(beat_id))
            note_ids = []
            for string, fret in chord:
                note_ids.append(str(len(notes)))
                notes.append(f'<Note id="{len(notes)}"><Properties><Property name="String"><String>{6 - string}</String>'
                             f'</Property><Property name="Fret"><Fret>{fret}</Fret></Property></Properties></Note>')
            rhythm = list(RHYTHMS).index(duration)
            beats.append(f'<Beat id="{beat_id}"><Rhythm ref="{rhythm}"/><Notes>{" ".join(note_ids)}</Notes></Beat>')
        voices.append(f'<Voice id="{m}"><Beats>{" ".join(beat_ids)}</Beats></Voice>')
    rhythms = "".join(f'<Rhythm id="{k}"><NoteValue>{name}</NoteValue></Rhythm>' for k, name in enumerate(RHYTHMS.values()))
    return ('<?xml version="1.0" encoding="utf-8"?><GPIF><Score><Title>Kestro Tab Demo</Title></Score>'
            '<MasterTrack><Automations><Automation><Type>Tempo</Type><Value>100 2</Value></Automation></Automations>'
            '</MasterTrack><Tracks><Track id="0"><Name>Guitar</Name><Instrument ref="e-gtr6"/><Properties>'
            '<Property name="Tuning"><Pitches>40 45 50 55 59 64</Pitches></Property></Properties></Track></Tracks>'
            f'<MasterBars>{"".join(master)}</MasterBars><Bars>{"".join(bar_rows)}</Bars>'
            f'<Voices>{"".join(voices)}</Voices><Beats>{"".join(beats)}</Beats><Notes>{"".join(notes)}</Notes>'
            f'<Rhythms>{rhythms}</Rhythms></GPIF>')


def write_container(path):
    """A stored ("BCFS") container: sector 0 unused, then per file an entry sector (type 2, name,
    size at 140, data sector numbers from 148) followed by its data sectors."""
    sector = 4096
    data = score_xml().encode("utf-8")
    count = (len(data) + sector - 1) // sector
    entry = bytearray(sector)
    entry[0:4] = struct.pack("<i", 2)
    entry[4:4 + len("score.gpif")] = b"score.gpif"
    entry[140:144] = struct.pack("<i", len(data))
    for k in range(count):
        entry[148 + 4 * k:152 + 4 * k] = struct.pack("<i", 2 + k)
    image = bytes(sector) + bytes(entry) + data + bytes(count * sector - len(data))
    path.write_bytes(b"BCFS" + image)


if __name__ == "__main__":
    # Longer than the tab with its repeats: it stops by itself at its end.
    write_midi(HERE / "tab-demo.mid", 4 * 19)
    write_container(HERE / "tab" / "Kestro Tab Demo.gpx")
