#pragma once

// The shared vocabulary of the music model, the generators, the pages and the file formats.
// Indices into these tables (or the texts themselves) are stored in parameters, in the state XML
// and in preset files, so the order and the exact text of every row are part of those formats:
// never reorder, rename or insert rows.
//
// Everything here is a compile-time constant, safe to read from any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Pitch classes, 0 = C; the same sharp spellings as the framework's MIDI note names.
inline constexpr std::array<const char*, 12> NOTE_NAMES { "C",  "C#", "D",  "D#", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "A#", "B" };

// NOTE_NAMES plus "--" (no note): the items of the strum page's two note selectors.
inline constexpr std::array<const char*, 13> NOTE_NAMES_DETECT { "C", "C#", "D", "D#", "E", "F", "F#",
                                                                 "G", "G#", "A", "A#", "B", "--" };

// Category of a preset, chord bank, strum pattern or riff.
inline constexpr std::array<const char*, 13> CATEGORIES { "Rock",      "Pop",    "Metal", "Jazz",    "Blues",
                                                          "Funk",      "Folk",   "R&B",   "Country", "Alternative",
                                                          "Classical", "Reggae", "Other" };

// Grid resolution.
inline constexpr std::array<const char*, 7> QUANTIZES { "1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1" };

// Not sorted: the triplet signatures 4 and 5 were added after "6/8", and "8/4Tri" came last.
inline constexpr std::array<const char*, 11> TIME_SIGNATURES { "2/4", "3/4", "4/4", "6/8", "4/4Tri", "3/4Tri",
                                                               "5/4", "6/4", "7/4", "8/4", "8/4Tri" };

// Chord type index of NXChordV1, the chord presets and chord bank files; 30 "User" is a chord
// whose frets were drawn by hand and matched no type.
inline constexpr std::array<const char*, 31> CHORD_TYPE_NAMES {
    "Maj",  "min",   "7",  "M7",   "m7",  "sus2", "sus4",   "6",   "5",   "aug",   "dim",
    "add9", "madd9", "m9", "m11",  "M9",  "M7b5", "7#9",    "7b5", "7b9", "7sus4", "9",
    "13",   "dim7",  "m6", "m7b5", "mM7", "aug7", "7add11", "6/9", "User"
};

inline constexpr int USER_CHORD_TYPE = 30;

// Voicing position: 0..2 pick a preset voicing, 3 means the frets were set by hand.
inline constexpr std::array<const char*, 4> CHORD_POS_NAMES { "1", "2", "3", "User" };

// What the riff editor prints on a note (settings key "riffNoteDisp").
inline constexpr std::array<const char*, 6> riffNoteDispTypes { "Fret",     "Pitch",    "Pitch & Fret",
                                                                "Velocity", "Duration", "Off Velocity" };

// On-screen keyboard skins (settings key "KBSkin").
inline constexpr std::array<const char*, 3> KeyboardSkinNames { "Flat Keys", "Control Keys", "Seaboard Keys" };

// Shortcut texts the riff editor's pop-up menu appends to item names: the command key is Ctrl
// everywhere but on macOS.
#if !defined(__APPLE__)
inline constexpr const char* cmdName = "(Ctrl + ";
inline constexpr const char* deleteName = "Backspace / Delete)";
#else
inline constexpr const char* cmdName = "(Cmd + ";
inline constexpr const char* deleteName = "Delete)";
#endif

// A chord shape for chord detection and the chord-key notes. Bit n of mask set: the tone n
// semitones above the root belongs to the chord; bit 0 (the root) is never set. Detection
// searches list 0, then 1, then 2, and the rows of a list in table order.
struct NXStdChord
{
    int list;
    const char* name;
    int mask;
};

inline constexpr std::array<NXStdChord, 31> stdChords { {
    { 0, "5", 128 },      { 1, "Maj", 144 },   { 1, "min", 136 },  { 1, "sus2", 132 },    { 1, "sus4", 160 },
    { 1, "aug", 272 },    { 1, "dim", 72 },    { 1, "7", 1168 },   { 1, "M7", 2192 },     { 1, "m7", 1160 },
    { 2, "6", 656 },      { 2, "m6", 648 },    { 2, "add9", 148 }, { 2, "madd9", 140 },   { 2, "7sus2", 1156 },
    { 2, "7sus4", 1184 }, { 2, "aug7", 1296 }, { 2, "dim7", 584 }, { 2, "7b5", 1104 },    { 2, "M7b5", 2128 },
    { 2, "m7b5", 1096 },  { 2, "mM7", 2184 },  { 2, "7b9", 1170 }, { 2, "7#9", 1176 },    { 2, "9", 1172 },
    { 2, "M9", 2196 },    { 2, "m9", 1164 },   { 2, "m11", 1192 }, { 2, "7add11", 1200 }, { 2, "13", 1680 },
    { 2, "6/9", 660 },
} };

inline constexpr int STD_CHORD_LIST_COUNT = 3;

// Speed of the strum sequencer by its tempo mode: normal, double, half.
inline constexpr std::array<double, 3> TempoValue { 1.0, 2.0, 0.5 };

// Key-switch notes of the strum pattern rows, carried by sequencer events.
inline constexpr std::array<int32_t, 8> STRUM_NOTES { 72, 74, 76, 77, 78, 79, 81, 83 };

// Master tuning: entry i is the detune in cents for a reference of (420 + i) Hz,
// 1200 * log2((420 + i) / 440) rounded; entry 20 (440 Hz) is 0.
inline constexpr std::array<int32_t, 41> MasterDetuneCents { -81, -76, -72, -68, -64, -60, -56, -52, -48, -44, -40,
                                                             -36, -32, -28, -24, -20, -16, -12, -8,  -4,  0,   4,
                                                             8,   12,  16,  20,  23,  27,  31,  35,  39,  43,  47,
                                                             50,  54,  58,  62,  66,  69,  73,  77 };

inline constexpr int MASTER_DETUNE_LOWEST_HZ = 420;

// The row of a name table, or "" for an index outside it.
template <std::size_t N> constexpr const char* nameAt(const std::array<const char*, N>& table, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[static_cast<std::size_t>(index)] : "";
}

// The index of a text in a name table, or -1 when it is not there.
template <std::size_t N> constexpr int indexOfName(const std::array<const char*, N>& table, std::string_view name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (name == table[i])
            return static_cast<int>(i);
    return -1;
}

// Interval mask of the first stdChords row with this name; 0 (no intervals) when none has it.
constexpr int stdChordMask(std::string_view name)
{
    for (const auto& row : stdChords)
        if (name == row.name)
            return row.mask;
    return 0;
}

// Folder of the amp models' lookup-table cache, computed once on first use; not created here.
const std::string& cacheDirPath();
