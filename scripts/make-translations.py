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
    # The main page's controls and keyboard keys.
    "SusC": "Sustain (key switch C0)",
    "NHC": "Natural harmonics (key switch C#0)",
    "PMC": "Palm mute (key switch D0)",
    "SIOC": "Slide in and out (key switch D#0)",
    "LSC": "Legato slide (key switch E0)",
    "HPC": "Hammer-on and pull-off (key switch F0)",
    "SGC": "Slide guitar (key switch F#0)",
    "StringForce6C": "Play on string 6",
    "StringForce5C": "Play on string 5",
    "StringForce4C": "Play on string 4",
    "StringForce3C": "Play on string 3",
    "StringForce2C": "Play on string 2",
    "StringForce1C": "Play on string 1",
    "CapoForceC_ZORV": "Capo logic: the next note sets the hand position",
    "ScratchC": "Scratch",
    "SlapC": "Slap",
    "SilentPressC": "Silent press (mutes all ringing notes)",
    "SilentStrokeC": "Silent stroke (mutes all ringing notes)",
    "DownstrokeNoise1C": "Downstroke noise 1",
    "UpstrokeNoise1C": "Upstroke noise 1",
    "DownstrokeNoise2C": "Downstroke noise 2",
    "UpstrokeNoise2C": "Upstroke noise 2",
    "StrumModeToggleC": "Strum mode on (velocity 64-127) or off (1-63)",
    "PolyRepeater1C": "Repeat the held notes (poly repeater 1)",
    "PolyRepeater2C": "Repeat the held notes (poly repeater 2)",
    "AutoLegatoModeSwitchC": "Auto legato: slide (velocity 64-127) or hammer-on and pull-off (1-63)",
    "PickScrapeC": "Pick scrape",
    "OpenStringFirstC": "Open strings first",
    "TabPlayToggleC": "Tab playback on (velocity 64-127) or off (1-63)",
    "RiffPlayToggleC": "Riff playback on (velocity 64-127) or off (1-63)",
    "CapoLogicModeC": "Capo logic window: 12 frets or 4 frets",
    "REL": "Release sound gain",
    "FXG": "Effect sound gain",
    "FSR": "Fret sound (release) gain",
    "DIC": "Mic 1 (direct) volume",
    "StereoDIC": "Mic 2 (stereo side) volume",
    "PAN": "Pan",
    "PitchBend": "Pitch bend",
    "ManualVibratoWheel": "Vibrato wheel",
    "HoldPedalC": "Hold pedal",
    "PlayingModeSwitchC": "Playing mode",
    "StrokeNoiseC": "Stroke noise",
    "AccentuateC": "Accent: pop or artificial harmonic at velocity 127",
    "MicModeC_Electric": "Sound mode: stereo microphones or DI",
    # The amp page.
    "AmpHeadC": "Amp heads",
    "AmpCabC": "Cabinet and microphones",
    "AMPSwitchC": "Amp on/off",
    "LMicSelect": "Left microphone",
    "RMicSelect": "Right microphone",
    "CabSelect": "Cabinet",
    "LMicPanC": "Left microphone pan",
    "RMicPanC": "Right microphone pan",
    "RoomMicPanC": "Room microphone pan",
    "DIDelayC": "DI delay",
    "MasterPanC": "Master pan",
    "LMicGainC": "Left microphone level",
    "RMicGainC": "Right microphone level",
    "RoomMicGainC": "Room microphone level",
    "DIC": "DI level",
    "MasterGainC": "Master level",
    "MuteChannelC": "Mute",
    "SoloChannelC": "Solo",
    "InvertC": "Invert phase",
    "LinkGainC": "Link levels",
    "DB": "Sample set",
    # The strummer page's fingerboard view buttons.
    "chordMapPageBtn0C": "Show frets 0 to 12",
    "chordMapPageBtn1C": "Show frets 10 to 24",
    # The effects page and its EQ editor.
    "Bypass": "Effects rack on/off",
    "OnOff": "On/off",
    "ManuGain": "Make-up gain",
    "OutMeter": "Output level",
    "EQOnOff": "Band on/off",
    "EQSolo": "Solo the band",
    "EQFT": "Filter type",
    "EQFreq": "Frequency",
    "EQGain": "Gain or slope",
    "EQQ": "Q (width)",
    "EQRemove": "Remove the band",
    "LCF": "Low cut",
    "LSF": "Low shelf",
    "PF": "Peak",
    "HSF": "High shelf",
    "HCF": "High cut",
    # The settings window and its pages.
    "MasterTune": "Master tune",
    "MaxVoices": "Max voices",
    "BendRange": "Bend range",
    "PolyBend": "Poly bend",
    "PolyBendC": "Bend each string on its own",
    "AdvBendC": "Advanced bend method",
    "ModRange": "Mod wheel range",
    "ModRangeC": "How far the modulation wheel bends",
    "ModRate": "Mod wheel rate",
    "ModRateC": "How fast the modulation wheel vibrates",
    "AutoMod": "Auto mod wheel",
    "PedalNoise": "Pedal noise",
    "instPathBrowseC": "Choose the folder of the sample library",
    "MIDIOut": "MIDI out",
    "MIDIExportMode": "MIDI export",
    "MIDIChannelMode": "Channels",
    "MIDIChannelModeC": "Exported MIDI puts each string on its own channel",
    "MIDIKeySWMode": "Key switches",
    "MIDIKeySWModeC": "Exported MIDI names each note's string with a key switch",
    "MIDIGuitarModeSwitch": "MIDI guitar",
    "MIDIGuitarModeSwitchC": "Each MIDI channel plays the string set below it",
    "MIDIInvert": "Invert",
    "VelLayThres": "Velocity layers",
    "VelLayThresC": "Velocities where the next sample layer starts",
    "VelSens": "Velocity sensitivity",
    "VelSensC": "How strongly velocity changes the level",
    "AutoOffVel": "Auto note-off velocity",
    "AutoOffVelC": "Release notes with their note-on velocity",
    "SampleCycle": "Sample cycles",
    "SeparateCycle": "Separate",
    "SeparateCycleC": "Each zone cycles through its own takes",
    "RoundRobinCycle": "Round robin",
    "RoundRobinC": "All zones share one cycle",
    "RandomCycle": "Random",
    "RandomC": "A random take each time",
    "CycleX3": "More cycles",
    "CycleX3C": "Use more takes for each note",
    "CycleReset": "Reset cycles",
    "GlobalEnvelope": "Global envelope",
    "EnvStart": "Start",
    "EnvAtt": "Attack",
    "EnvDec": "Decay",
    "EnvSus": "Sustain",
    "EnvRel": "Release",
    "ExportHum": "Export humanisation",
    "AutoScroll": "Auto scroll",
    "AuxDisp": "Guide lines",
    "NoteDisp": "Note display",
    "MetronomeVel": "Metronome velocity",
    "VelHum": "Velocity humanisation",
    "DlgOnTop": "Pop-up windows always on top",
    "DisableAni": "No animations",
    "DisableAniC": "Windows and pages change at once",
    "DisableGL": "No OpenGL",
    "DisableGLC": "Draw the effect graphs in software; applies when the window opens again",
    "KBSkin": "Keyboard skin",
    "VerNum": "Version",
    "ProducedBy": "Produced by",
    "ProducedStaff": "The Kestro Zorv team",
    "ProgramBy": "Programming",
    "ProgramStaff": "The Kestro Zorv team",
    "SampledBy": "Sampling",
    "SampleStaffJOX": "The Kestro Zorv team",
    "ArtDesignBy": "Art and design",
    "RecordBy": "Recording",
    "RecordStaffJOX": "The Kestro Zorv team",
    "CopyRightAt": "Kestro Zorv 3.2.0",
    "NeedUpdate": "A newer version is available",
    "AlreadyUpdate": "Up to date",
    "FBPage": "Social network page",
    "SCPage": "Audio page",
    "YTPage": "Video channel",
    "TwPage": "Microblog",
    "KVRPage": "Forum",
    "NXPage": "Home page",
    # The sample editor.
    "SelAll": "Select all",
    "DeselAll": "Deselect all",
    "VelLayer": "Velocity layer",
}
CALL = re.compile(r'juce::translate\(\s*"((?:[^"\\]|\\.)*)"\s*\)')
# Tables of keys translated at run time mark their entries with the framework's NEEDS_TRANS.
MARKED = re.compile(r'NEEDS_TRANS\(\s*"((?:[^"\\]|\\.)*)"\s*\)')


def keys():
    found = set()
    for folder in PRODUCT_DIRS:
        for path in pathlib.Path(folder).rglob("*.cpp"):
            found.update(CALL.findall(path.read_text(encoding="utf-8")))
            found.update(MARKED.findall(path.read_text(encoding="utf-8")))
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
