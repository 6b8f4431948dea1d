#include "music/NXChordV1.h"

#include <algorithm>
#include <bitset>

namespace
{
constexpr int octave = 12;

int pitchClass(int note) noexcept
{
    return ((note % octave) + octave) % octave;
}

/** Bit n set for every note n semitones (folded into one octave) above the candidate root. */
int intervalSet(int root, const std::vector<int>& notes) noexcept
{
    int set = 0;
    for (const int note : notes)
        set |= 1 << pitchClass(note - root);
    return set;
}

/** Whether every interval but the root lies in the shape: the notes may be part of the chord. */
bool fitsShape(int intervals, int mask) noexcept
{
    return (intervals & ~1 & ~mask) == 0;
}

/** How many chord tones lie between the root and the bass, up to the second inversion. */
int inversionOf(int bassAboveRoot, int mask) noexcept
{
    // The remainder is negative only for a bass below the root's first octave: root position.
    if (bassAboveRoot < 0)
        return 0;
    const int below = mask & ((2 << bassAboveRoot) - 2); // bits 1..bassAboveRoot
    return std::min(static_cast<int>(std::bitset<octave>(static_cast<unsigned>(below)).count()), 2);
}

struct ShapeMatch
{
    const NXStdChord* shape = nullptr;
    int typeIndex = -1;
    int rootIndex = -1;
};

/** The first shape the notes fit: simple shapes before richer ones, then the root candidates in
    order, then the table order. A shape without a chord type of its own is passed over. */
ShapeMatch findShape(int rootCandidates, const std::vector<int>& notes) noexcept
{
    const auto candidates = static_cast<size_t>(std::clamp(rootCandidates, 0, static_cast<int>(notes.size())));
    for (int list = 0; list < STD_CHORD_LIST_COUNT; ++list)
        for (size_t c = 0; c < candidates; ++c)
        {
            const int intervals = intervalSet(notes[c], notes);
            for (const auto& shape : stdChords)
            {
                const int typeIndex = indexOfName(CHORD_TYPE_NAMES, shape.name);
                if (shape.list == list && fitsShape(intervals, shape.mask) && typeIndex >= 0)
                    return { &shape, typeIndex, pitchClass(notes[c]) };
            }
        }
    return {};
}

/** The preset voicing of the chord whose frets equal these; 3 (drawn by hand) when none does. */
int presetVoicingOf(const NXChordFrets& frets, int typeIndex, int rootIndex) noexcept
{
    for (int v = 0; v < CHORD_VOICINGS; ++v)
        if (frets == chordPresets[static_cast<size_t>(chordPresetIndex(typeIndex, rootIndex, v))])
            return v;
    return NXChordV1::userVoicing;
}
} // namespace

void NXChordV1::updatePresetIndexAndFrets() noexcept
{
    const int typeIndex = indexOfName(CHORD_TYPE_NAMES, type);
    const int rootIndex = indexOfName(NOTE_NAMES, root);
    presetIndex = typeIndex * static_cast<int>(NOTE_NAMES.size()) * CHORD_VOICINGS + rootIndex * CHORD_VOICINGS +
                  voicing % CHORD_VOICINGS;
    // A missing name or a voicing from a damaged file must not read outside the preset table.
    const bool inTable = typeIndex >= 0 && rootIndex >= 0 && presetIndex >= 0 && presetIndex < CHORD_PRESET_COUNT;
    if (voicing != userVoicing && inTable)
        frets = chordPresets[static_cast<size_t>(presetIndex)];
}

void NXChordV1::updateChordFromChordmap(const int openNotes[6])
{
    std::vector<int> notes;
    notes.reserve(frets.size());
    int rootCandidates = 0;
    for (int string = 0; string < 6; ++string)
    {
        const int fret = frets[static_cast<size_t>(string)];
        if (fret == -1)
            continue;
        const int note = fret + openNotes[string];
        const bool repeatsPitchClass = std::any_of(notes.begin(), notes.end(),
                                                   [note](int collected) { return pitchClass(note - collected) == 0; });
        if (repeatsPitchClass)
            continue;
        notes.push_back(note);
        // The root of a drawn chord lies on one of the four lower strings.
        if (string <= 3)
            ++rootCandidates;
    }
    detectChord(rootCandidates, notes, true);
}

void NXChordV1::detectChord(int rootCandidates, const std::vector<int>& notes, bool matchPresets) noexcept
{
    const ShapeMatch match = notes.size() >= 2 ? findShape(rootCandidates, notes) : ShapeMatch {};
    if (match.shape == nullptr)
    {
        root = notes.size() == 1 ? NOTE_NAMES[static_cast<size_t>(pitchClass(notes.front()))] : NOTE_NAMES[0];
        type = CHORD_TYPE_NAMES[USER_CHORD_TYPE];
        voicing = userVoicing;
        return;
    }
    if (matchPresets)
        voicing = presetVoicingOf(frets, match.typeIndex, match.rootIndex);
    else
    {
        const int bass = *std::min_element(notes.begin(), notes.end());
        voicing = inversionOf((bass - match.rootIndex) % octave, match.shape->mask);
    }
    root = NOTE_NAMES[static_cast<size_t>(match.rootIndex)];
    type = match.shape->name;
    if (voicing != userVoicing && !isUser())
        updatePresetIndexAndFrets();
}

std::vector<int> NXChordV1::getChordNotes() const
{
    std::vector<int> notes;
    appendChordNotes(notes);
    return notes;
}

void NXChordV1::appendChordNotes(std::vector<int>& notes) const
{
    const int first = lowestChordKey + indexOfName(NOTE_NAMES, root);
    const int mask = stdChordMask(type);
    notes.push_back(first);
    for (int interval = 1; interval < octave; ++interval)
        if ((mask & (1 << interval)) != 0)
            notes.push_back(first + interval);
}
