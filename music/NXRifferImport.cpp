// MIDI import into the current riff: single notes go to strings, FX keys to the FX line and, in
// chord-track mode, strum-pattern keys become chord entries with their strummed strings.

#include "music/NXConstants.h"
#include "music/NXRiffer.h"
#include "music/NXStrummer.h"
#include <algorithm>
#include <numeric>

namespace
{
/** MIDI files are outside input: no file, track or event count beyond these is read. */
constexpr juce::int64 maxFileBytes = 4 * 1024 * 1024;
constexpr int maxEventsPerTrack = 200000;
// Bounds each row, since finding free room and growing a note both search through the notes of the
// row.
constexpr size_t maxNotesPerRow = 4096;
constexpr int maxFret = 22;
constexpr int fxCount = 9;
// The place of a key in this list is the string row it plays in chord-track mode.
constexpr int singleStringKeys[6] = { 62, 64, 65, 67, 69, 71 };

int indexOf(const int* keys, int count, int note) noexcept
{
    const auto* found = std::find(keys, keys + count, note);
    return found == keys + count ? -1 : static_cast<int>(found - keys);
}
} // namespace

// A file that is too large, cannot be opened or fails to parse is passed on as an empty one. The
// current riff is then cleared all the same and nothing is imported.
void NXRiffer::convertMidiToRiff(const juce::String& path, int32_t startMeasure, bool chordTrackMode,
                                 int32_t fretPosition, bool halveTimes)
{
    juce::MidiFile file;
    const juce::File source(path);
    if (source.getSize() <= maxFileBytes)
        if (juce::FileInputStream in(source); in.openedOk())
            if (!file.readFrom(in, true))
                file.clear();
    convertMidiToRiff(file, startMeasure, chordTrackMode, fretPosition, halveTimes);
}

void NXRiffer::convertMidiToRiff(const juce::MidiFile& file, int32_t startMeasure, bool chordTrackMode,
                                 int32_t fretPosition, bool halveTimes)
{
    // This check stands before the clearing, so without a riff or a step length nothing is
    // touched.
    if (edited() == nullptr || stepTicks <= 0)
        return;
    edited()->clear();
    riffReplaced();
    const juce::MidiMessageSequence* track = nullptr;
    // Only the track with the most events is imported; on a tie the earlier one is kept.
    for (int i = 0; i < file.getNumTracks(); ++i)
        if (track == nullptr || file.getTrack(i)->getNumEvents() > track->getNumEvents())
            track = file.getTrack(i);
    if (track == nullptr || track->getNumEvents() > maxEventsPerTrack)
        return;
    // A copy is needed because pairing the note-ons with their note-offs changes the sequence, and
    // the file is const.
    juce::MidiMessageSequence events(*track);
    events.updateMatchedPairs();

    // Times are read in the file's own division, scaled to 480 ticks per quarter note.
    const short division = file.getTimeFormat();
    // A positive division counts ticks per quarter note, so a file at 960 is scaled by 0.5. Other
    // divisions are frame based, and their times are used as they are.
    const double scale = division > 0 ? static_cast<double>(ticksPerQuarter) / division : 1.0;
    // The first event of the track, of whatever kind, becomes time zero, so an empty lead-in is
    // dropped.
    const double t0 = events.getNumEvents() > 0 ? events.getEventTime(0) : 0.0;
    auto ticksOf = [&](double time) { return static_cast<int64_t>((time - t0) * scale); };

    const int strings = std::clamp(stringCount, 1, maxStrings);
    const int lowOpen = std::min(openStrings[0], strings > 1 ? openStrings[1] : openStrings[0]);
    const int highNote = openStrings[strings - 1] + maxFret;
    auto playable = [&](int note) { return note >= lowOpen && note <= highNote; };

    // Looks for the lowest playable note, reading on only until a note of another channel appears.
    // With no playable note at all, the starting value 88 remains.
    int lowest = 88, channel = -1;
    for (const auto* holder : events)
    {
        const auto& m = holder->message;
        if (!m.isNoteOn() || !playable(m.getNoteNumber()))
            continue;
        if (channel == -1)
            channel = m.getChannel();
        else if (m.getChannel() != channel)
            break;
        lowest = std::min(lowest, m.getNoteNumber());
    }
    // Lowers the wanted position if the lowest note would otherwise be out of reach on row 0: with
    // an open note of 40, a lowest note of 43 and a position of 5, it becomes 3. A position above
    // 18 falls back to 0.
    int32_t minFret = std::min(fretPosition, lowest - openStrings[0]);
    if (minFret > 18)
        minFret = 0;

    // String rows by open note, lowest first; equal notes keep their row order.
    std::vector<int> byOpen(static_cast<size_t>(strings));
    std::iota(byOpen.begin(), byOpen.end(), 0);
    std::stable_sort(byOpen.begin(), byOpen.end(), [this](int a, int b) { return openStrings[a] < openStrings[b]; });

    const int64_t measureTicks = static_cast<int64_t>(stepsPerMeasure) * stepTicks;
    const int64_t growthTicks = chordTrackMode ? 2 * measureTicks : measureTicks;
    const int64_t offset = static_cast<int64_t>(startMeasure) * stepsPerMeasure;
    const bool halve = chordTrackMode && halveTimes;
    // Declared outside the branch below because chord may point to it and is used throughout the
    // event loop. Without a strummer or outside chord-track mode, chord stays null.
    NXChordV1 chordCopy;
    const NXChordV1* chord = nullptr;
    if (chordTrackMode && strummer != nullptr)
    {
        if (importChord)
        {
            chordCopy = importChord();
            chord = &chordCopy;
        }
        else
            chord = strummer->chord;
    }
    for (int i = 0; i < events.getNumEvents(); ++i)
    {
        const auto& m = events.getEventPointer(i)->message;
        const int64_t t = ticksOf(m.getTimeStamp());
        // Note-offs count as well, so a note held past the end also lengthens the riff. One event
        // adds at most one measure, and maxMeasures is the limit.
        if ((m.isNoteOn(true) || m.isNoteOff(false)) && edited()->measures < maxMeasures &&
            t >= edited()->measures * growthTicks)
        {
            ++edited()->measures;
            raiseFlag(riffChangedFlag);
        }
        if (!m.isNoteOn())
            continue;
        const int v = m.getVelocity();
        const int note = m.getNoteNumber();
        // Rounds to the nearest step, with an exact half going down: at 120 ticks to a step, 200
        // becomes step 2 and 180 becomes step 1.
        int64_t begin = t / stepTicks + (t % stepTicks > stepTicks / 2 ? 1 : 0) + offset;
        // A note without a matching key-up gets the end time 0; the maximum taken with begin below
        // then makes it last a single step.
        const int offIndex = events.getIndexOfMatchingKeyUp(i);
        const int64_t endTime = offIndex >= 0 ? ticksOf(events.getEventTime(offIndex)) : 0;
        // The last step is inclusive, so an end exactly on a step boundary belongs to the step
        // before: at 120 ticks to a step, an end at 240 gives step 1 and an end at 320 gives step
        // 2.
        int64_t lastStep = endTime / stepTicks - (endTime % stepTicks <= stepTicks / 2 ? 1 : 0) + offset;
        if (halve)
        {
            begin /= 2;
            lastStep /= 2;
        }
        const auto b = static_cast<int32_t>(std::clamp<int64_t>(begin, 0, 1 << 20));
        // A note never reaches further than the longest riff: a hostile length cannot stall the import.
        const auto e =
            static_cast<int32_t>(std::clamp<int64_t>(std::max(lastStep, begin), 0, b + maxMeasures * stepsPerMeasure));
        int fx = -1;
        for (int k = 0; k < fxCount && fx == -1; ++k)
            if (getFxNote(k) == note)
                fx = k;

        // Here keys stand for strings and strum patterns and not for pitches, so a key in neither
        // list is dropped before the effect and pitch handling.
        if (chordTrackMode && strummer != nullptr)
        {
            if (const int row = indexOf(singleStringKeys, 6, note); row >= 0 && row < strings)
            {
                // The key chooses only the string; the fret comes from the chord. Without a chord,
                // or on a string it does not play, nothing is added.
                const int fret = chord != nullptr ? chord->frets[static_cast<size_t>(row)] : -1;
                if (fret != -1)
                    importNote(row, b, e, fret, v, -1);
            }
            else if (indexOf(STRUM_NOTES.data(), static_cast<int>(STRUM_NOTES.size()), note) >= 0)
                importStrum(note, b, e, v, chord);
            continue;
        }
        // Effect keys are tested before the pitch range, because they may lie outside it.
        if (fx >= 0)
        {
            importNote(NXRiff::fxRow, b, e, 0, v, fx);
            continue;
        }
        if (note < lowest || note > highNote)
            continue;
        int row = 0;
        // Rows come in rising open pitch, so the last match is the highest string that reaches the
        // note at or above minFret. With open notes 40, 45, 50 and minFret 3, note 52 goes to row
        // 1 at fret 7. If none matches, row 0 is used.
        for (int r : byOpen)
            if (openStrings[r] + minFret <= note)
                row = r;
        importNote(row, b, e, std::clamp(note - openStrings[row], 0, maxFret), v, -1);
    }
}

// Frees a step for a new note and tells whether it may begin there. A note that starts on the same
// step wins over the new one, while an earlier one still sounding is cut: steps 0 to 7 become 0 to
// 3 for a new note at 4.
bool NXRiffer::makeRoomAt(int32_t row, int32_t step)
{
    NXRiffNote* sounding = edited()->noteCovering(row, step);
    if (sounding == nullptr)
        return true;
    if (sounding->begin == step)
        return false;
    sounding->end = step - 1;
    return true;
}

// Lengthens the note one step at a time until lastStep or until another note covers the next step.
// It never shortens. The note must be an element of this row, since it is told apart from the
// others by its address.
void NXRiffer::growUntilNextNote(int32_t row, NXRiffNote& note, int32_t lastStep)
{
    const auto& notes = edited()->rows[static_cast<size_t>(row)];
    while (note.end < lastStep)
    {
        const int32_t next = note.end + 1;
        const bool blocked = std::any_of(notes.begin(), notes.end(),
                                         [&](const NXRiffNote& other)
                                         { return &other != &note && other.begin <= next && other.end > note.end; });
        if (blocked)
            break;
        note.end = next;
    }
}

void NXRiffer::importNote(int32_t row, int32_t begin, int32_t lastStep, int32_t fret, int32_t velocity, int32_t fx)
{
    // The size is tested first, so that a full row does not have a sounding note cut for one that
    // cannot be added.
    if (edited()->rows[static_cast<size_t>(row)].size() >= maxNotesPerRow || !makeRoomAt(row, begin))
        return;
    NXRiffNote* note = addNote(begin, row, fret, velocity, true);
    if (note == nullptr)
        return;
    growUntilNextNote(row, *note, lastStep);
    if (fx >= 0)
        note->articulation = fx;
}

// Adds one chord entry and then the string notes its pattern strums. The strummer must exist,
// which the caller checks; the chord may be null, and the entry then keeps its default root and
// type.
void NXRiffer::importStrum(int key, int32_t begin, int32_t lastStep, int32_t velocity, const NXChordV1* chord)
{
    if (edited()->rows[NXRiff::chordRow].size() >= maxNotesPerRow || !makeRoomAt(NXRiff::chordRow, begin))
        return;
    NXRiffNote entry;
    entry.kind = NXRiffNote::ChordEntry;
    entry.row = NXRiff::chordRow;
    entry.velocity = velocity;
    entry.offVelocity = 0;
    entry.begin = entry.end = begin;
    // These three keys are the PM forms of 72, 74 and 76. The articulation is looked up among the
    // first five by its acronym, then the key is replaced so that the code below handles both
    // forms alike.
    if (key == 79 || key == 81 || key == 83)
    {
        for (int a = 0; a < 5; ++a)
            if (std::string_view(articulationAcronym(a)).find("PM") != std::string_view::npos)
            {
                entry.articulation = a;
                break;
            }
        key = key == 79 ? 72 : key == 81 ? 74 : 76;
    }
    entry.strumDown = key != 76;
    if (chord != nullptr)
    {
        entry.chordRoot = indexOfName(NOTE_NAMES, chord->root);
        entry.chordType = indexOfName(CHORD_TYPE_NAMES, chord->type);
        entry.chordPos = chord->voicing;
    }
    auto& entries = edited()->rows[NXRiff::chordRow];
    entries.push_back(entry);
    // Refers to the element inside the row, as growUntilNextNote requires. It holds only until the
    // next entry is pushed to this row, which the string notes below do not do.
    NXRiffNote& added = entries.back();
    growUntilNextNote(NXRiff::chordRow, added, lastStep);
    // These two keys leave only the chord entry, with no strummed strings.
    if (key == 77 || key == 78)
        return;
    const NXStrummer::Strum_Type type = key == 72   ? NXStrummer::StrumDown
                                        : key == 74 ? NXStrummer::StrumDownUpper
                                                    : NXStrummer::StrumUp;
    std::vector<NXCtrlExt> strum;
    int first = 0, end = 0;
    NXCtrlExt noise;
    strummer->setStrumNotesOf(chord, type, strum, velocity, first, end, noise, true);
    // The string notes take their end from the entry after it has grown, so they stop together
    // with the chord.
    const int32_t entryEnd = added.end;
    for (int i = first; i < end; ++i)
    {
        const int32_t row = strum[static_cast<size_t>(i)].string;
        // A string where a note already begins on this step is left as it is, and the strum goes
        // on with the others.
        if (row < 0 || row >= stringCount || !makeRoomAt(row, begin))
            continue;
        if (NXRiffNote* note = addNote(begin, row, strum[static_cast<size_t>(i)].fret, velocity, true))
            note->end = entryEnd;
    }
}
