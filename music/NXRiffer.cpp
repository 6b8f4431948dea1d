// The riffer's grid, note editing and edit history.

#include "music/NXRiffer.h"
#include "base/KRLocalPluginController.h"
#include "engine/NXInstrument.h"
#include "music/NXChordV1.h"
#include "music/NXConstants.h"
#include <algorithm>
#include <mutex>

namespace
{
// Semitones above the open string for frets 3 to 12, in that order; a 0 leaves the open note, as
// at fret 4.
constexpr int32_t harmonicIntervals[10] = { 31, 0, 24, 0, 19, 0, 28, 0, 0, 12 };

/** Steps per measure by TIME_SIGNATURES index. */
constexpr int32_t stepsPerMeasureTable[11] = { 8, 12, 16, 12, 12, 9, 20, 24, 28, 32, 24 };
} // namespace

NXRiffer::NXRiffer(int* openStringNotes, NXPluginExtAPI* api, NXInstrument* owner, KRLocalPluginController* ctrl,
                   NXAutoModWheel* modWheel, NXStrummer* chordStrummer)
    : openStrings(openStringNotes), pluginApi(api), instrument(owner), controller(ctrl), vibratoWheel(modWheel),
      strummer(chordStrummer)
{
    if (instrument != nullptr)
        stringChannels = instrument->midiChannelMap;
    diceScale = NXScale::scalePresets_[12];
    for (int i = 0; i < pitchWheelPoolSize; ++i)
    {
        auto wheel = std::make_unique<NXAutoPitchWheel>(std::vector<NXBendPoint>(), owner);
        // Up to maxBendPoints points then fit into a pooled wheel without an allocation during
        // playback.
        wheel->points.reserve(maxBendPoints);
        pitchWheels.push_back(std::move(wheel));
    }
    for (auto& delay : delays)
        delay.instrument = owner;
    history.reserve(1);
}

NXRiffer::~NXRiffer()
{
    // The instrument outlives the riffer: leave no pooled clock in its list.
    if (instrument == nullptr)
        return;
    for (auto& wheel : pitchWheels)
        instrument->removeClock(wheel.get());
    for (auto& delay : delays)
        instrument->removeClock(&delay);
}

// A string out of range is clamped to the nearest one, and a fret outside 3 to 12 gives the open
// note. Fret 7 on an open string of 40 reads entry 4 of the table, 19, and gives 59.
int32_t NXRiffer::getHarmonicNote(int32_t string, int32_t fret, int32_t)
{
    const int32_t open = openStrings[std::clamp(string, 0, maxStrings - 1)];
    return fret >= 3 && fret <= 12 ? open + harmonicIntervals[fret - 3] : open;
}

bool NXRiffer::hasDifferentNotes(int32_t stepA, int32_t stepB) const noexcept
{
    if (riff == nullptr)
        return false;
    for (int r = 0; r < std::min(stringCount, maxStrings); ++r)
    {
        const NXRiffNote* a = riff->noteCovering(r, stepA);
        const NXRiffNote* b = riff->noteCovering(r, stepB);
        // A string that is silent at either step does not count as a difference.
        if (a != nullptr && b != nullptr && a->fret != b->fret)
            return true;
    }
    return false;
}

// ---- grid

int NXRiffer::stepsPerMeasureOf(int index) noexcept
{
    return stepsPerMeasureTable[std::clamp(index, 0, 10)];
}

int NXRiffer::stepTicksOf(int index, int level) noexcept
{
    const bool triplet = std::string_view(nameAt(TIME_SIGNATURES, index)).find("Tri") != std::string_view::npos;
    // Each level doubles the step. Level 2 gives 30 << 2 = 120 ticks, four steps to a quarter note
    // of 480; in a triplet signature it gives 80 ticks, six steps to the quarter.
    return (triplet ? 20 : 30) << std::clamp(level, 0, 6);
}

double NXRiffer::setTimeSignature(int32_t index)
{
    // Files and states may carry any number: the grid only ever takes a signature of the table.
    timeSignature = std::clamp(index, 0, 10);
    stepsPerMeasure = stepsPerMeasureOf(timeSignature);
    // Counted from the current riff, not from an edit target: 16 steps per measure and 2 measures
    // give 32. Without a riff one measure is assumed.
    totalSteps = stepsPerMeasure * (riff != nullptr ? std::max(riff->measures, 1) : 1);
    // The step length depends on whether the signature is a triplet one, so it is worked out again
    // even though the level stays.
    setQuantize(quantize);
    return gridMultiplier();
}

void NXRiffer::setQuantize(int32_t level)
{
    quantize = std::clamp(level, 0, 6);
    stepTicks = stepTicksOf(timeSignature, quantize);
}

void NXRiffer::applyGrid(double newInterval, double newMultiplier) noexcept
{
    // Cleared here as well as on the tick's path, so a grid applied directly also drops a request
    // still waiting.
    gridRequested.store(false, std::memory_order_relaxed);
    // The new start is solved backwards from the due position. With that position at 1000,
    // eventShift 0, eventIndex 4 and a new step of 100, start becomes 600, and 600 + 4 * 100 is
    // 1000 again.
    if (on && interval > 0.0 && multiplier > 0.0 && newInterval > 0.0 && newMultiplier > 0.0)
        // The step that was due next stays due where it was; the ones after it follow at the new pace.
        start = duePosition() - (eventShift + eventIndex) * newInterval * newMultiplier;
    else
    {
        start = 0.0;
        position = 0.0;
        eventIndex = 1.0;
    }
    // Stored last, so that duePosition above is evaluated while the old pace is still in place.
    interval = newInterval;
    multiplier = newMultiplier;
}

void NXRiffer::requestGrid(double newInterval, double newMultiplier) noexcept
{
    requestedInterval.store(newInterval, std::memory_order_relaxed);
    requestedMultiplier.store(newMultiplier, std::memory_order_relaxed);
    // The release store comes after both values: a tick whose acquire load sees the flag also sees
    // the numbers that belong to it.
    gridRequested.store(true, std::memory_order_release);
}

bool NXRiffer::tick()
{
    if (gridRequested.load(std::memory_order_acquire))
        applyGrid(requestedInterval.load(std::memory_order_relaxed),
                  requestedMultiplier.load(std::memory_order_relaxed));
    return NXClock::tick();
}

// Call this before setQuantize, because the factor comes from the distance between newLevel and
// the level still in force. A lower level is finer: going from 3 to 1 gives a factor of 4, so a
// note on steps 2 to 3 moves to 8 to 15. Going coarser rounds down, with a length of at least one
// step.
void NXRiffer::changeLengthByQuantize(int32_t newLevel)
{
    if (edited() == nullptr || newLevel == quantize)
        return;
    const int32_t f = 1 << std::min(std::abs(quantize - newLevel), 6);
    const bool finer = newLevel < quantize;
    for (auto& row : edited()->rows)
        for (auto& note : row)
        {
            // Taken before begin is changed, since length() is computed from begin and end.
            const int32_t length = finer ? note.length() * f : note.length() / f;
            note.begin = finer ? note.begin * f : note.begin / f;
            note.end = note.begin + std::max(length, 1) - 1;
        }
}

// ---- editing

NXRiffNote* NXRiffer::addNote(int32_t step, int32_t row, int32_t fret, int32_t velocity, bool applyChord)
{
    // Valid rows are the strings in use, the FX line and the chord track; rows between the last
    // string and the FX line are refused.
    if (edited() == nullptr || row < 0 || row >= NXRiff::rowCount || (row >= stringCount && row < NXRiff::fxRow))
        return nullptr;
    NXRiffNote note;
    note.begin = note.end = step;
    note.velocity = velocity;
    note.row = row;
    if (row < stringCount)
        note.fret = fret;
    else
    {
        note.kind = row == NXRiff::fxRow ? NXRiffNote::FxNote : NXRiffNote::ChordEntry;
        note.offVelocity = 0;
        note.fret = 0;
        if (row == NXRiff::fxRow)
            note.articulation = getDefaultFxArticulation();
    }
    auto& notes = edited()->rows[static_cast<size_t>(row)];
    // Keeps the row ordered by first step; a note that begins on the same step as another goes
    // after it.
    auto at =
        std::upper_bound(notes.begin(), notes.end(), step, [](int32_t s, const NXRiffNote& n) { return s < n.begin; });
    // The pointer is good until the next insertion into or removal from this row, which can move
    // its notes.
    NXRiffNote* added = &*notes.insert(at, note);
    // setChord only changes string rows: the entry stays where it was put.
    if (row == NXRiff::chordRow && applyChord)
        setChord(*added, true);
    return added;
}

void NXRiffer::removeNote(int32_t step, int32_t row, bool withChordStrings)
{
    // An editor's own copy is nobody else's: only the riff that plays needs the lock.
    std::unique_lock<NXRecursiveMutex> guard(lock, std::defer_lock);
    // The mutex is recursive: the caller may hold it already, and the chord branch below takes it
    // again for each string.
    if (editTarget == nullptr)
        guard.lock();
    if (edited() == nullptr || row < 0 || row >= NXRiff::rowCount || (row >= stringCount && row < NXRiff::fxRow))
        return;
    auto& notes = edited()->rows[static_cast<size_t>(row)];
    auto found = std::find_if(notes.begin(), notes.end(), [step](const NXRiffNote& n) { return n.covers(step); });
    if (found != notes.end())
    {
        // Silenced before the erase, while the note's fret, articulation and velocities can still
        // be read.
        if (on)
            silence(*found, row);
        notes.erase(found);
    }
    // The strings are emptied at this step even when no chord entry was found there. The nested
    // calls are for string rows, so the recursion goes one level deep.
    if (row == NXRiff::chordRow && withChordStrings)
        for (int r = 0; r < stringCount; ++r)
            removeNote(step, r, true);
}

void NXRiffer::silence(const NXRiffNote& note, int32_t row)
{
    // Edits come from the message thread: the voices are the audio thread's, so the silencing
    // goes through the controller, which plays it at the end of the next block.
    if (row < stringCount)
    {
        NXCtrlMsg off;
        off.type = NXCtrlMsg::NoteOff;
        off.ext.string = row;
        off.ext.fret = note.fret;
        off.ext.velocity = note.offVelocity;
        if (controller != nullptr)
            controller->queueCommand(off);
        return;
    }
    NXMidiEvent event;
    event.size = 3;
    // A note-off on the first MIDI channel; the key is masked and the velocity clamped to fit
    // 7-bit data bytes.
    event.status = 0x80;
    event.data1 = static_cast<uint8_t>(getFxNote(note.articulation) & 127);
    event.data2 = static_cast<uint8_t>(std::clamp(note.velocity, 0, 127));
    event.position = -1;
    if (controller != nullptr)
        controller->queueMidi(event);
}

// Works in two directions. With toStrings the entry's chord is written to the string rows as
// frets; without it the notes found on the strings are named as a chord and stored in the entry.
// Either way, notes still ringing from before the entry's first step are cut there.
void NXRiffer::setChord(NXRiffNote& entry, bool toStrings)
{
    if (edited() == nullptr)
        return;
    // The entry may move when string rows change: keep what is needed by value.
    const NXRiffNote chordEntry = entry;
    const int32_t p = chordEntry.begin;
    NXChordV1 chord;
    chord.updatePresetIndexAndFrets();
    const bool userType = chordEntry.chordType == USER_CHORD_TYPE;
    if (toStrings && !userType)
    {
        chord.root = nameAt(NOTE_NAMES, chordEntry.chordRoot);
        chord.type = nameAt(CHORD_TYPE_NAMES, chordEntry.chordType);
        chord.voicing = chordEntry.chordPos;
        if (chordEntry.chordPos != NXChordV1::userVoicing && !chord.isUser())
            chord.updatePresetIndexAndFrets();
    }
    else if (!toStrings)
    {
        // Collected before the loop below shortens anything, so notes ringing into this step count
        // towards the detected chord.
        std::vector<int> pitches;
        for (int r = 0; r < stringCount; ++r)
            if (const NXRiffNote* note = edited()->noteCovering(r, p))
                pitches.push_back(openStrings[r] + note->fret);
        chord.detectChord(static_cast<int>(pitches.size()), pitches, false);
        entry.chordRoot = indexOfName(NOTE_NAMES, chord.root);
        entry.chordType = indexOfName(CHORD_TYPE_NAMES, chord.type);
        entry.chordPos = chord.voicing;
    }
    // A hand-set voicing has no preset frets to write: like a "User" chord it only cuts.
    const bool applies = toStrings && !userType && chordEntry.chordPos != NXChordV1::userVoicing && !chord.isUser();
    for (int r = 0; r < stringCount; ++r)
    {
        // A note on steps 0 to 7 with an entry at step 4 now ends at 3. A note that begins exactly
        // on the entry's step is left for the code below to change.
        if (NXRiffNote* sounding = edited()->noteCovering(r, p); sounding != nullptr && sounding->begin < p)
            sounding->end = p - 1;
        if (!applies)
            continue;
        const int32_t f = chord.frets[static_cast<size_t>(r)];
        NXRiffNote* target = edited()->noteCovering(r, p);
        // A fret of -1 means the chord leaves this string out. The removal makes target invalid,
        // hence the continue.
        if (target != nullptr && f == -1)
        {
            removeNote(p, r, true);
            continue;
        }
        if (target == nullptr && f != -1)
        {
            target = addNote(p, r, f, chordEntry.velocity, true);
            // A new note lasts as long as the entry, while one that was already here keeps its own
            // end and takes over fret, velocity, articulation and legato.
            target->end = chordEntry.end;
        }
        if (target == nullptr)
            continue;
        target->fret = f;
        target->velocity = chordEntry.velocity;
        target->articulation = chordEntry.articulation;
        target->legato = chordEntry.legato;
    }
}

void NXRiffer::copyNoteOnString(int32_t step, int32_t row, int32_t offset)
{
    if (edited() == nullptr)
        return;
    const NXRiffNote* found = edited()->noteCovering(row, step);
    if (found == nullptr)
        return;
    // A copy by value, because addNote inserts into the same row and can leave found dangling.
    const NXRiffNote source = *found;
    const int32_t last = std::max(edited()->measures * stepsPerMeasure - 1, 0);
    NXRiffNote* copy = addNote(std::clamp(source.begin + offset, 0, last), row, source.fret, source.velocity, false);
    if (copy == nullptr)
        return;
    *copy = source;
    // The assignment above brought back the source's position, so the shift is applied again. With
    // 16 steps in all, a note on 10 to 13 moved by 4 lands on 14 to 15, its end clamped to the
    // last step. Begin must match the step given to addNote, or the row would lose its order.
    copy->begin = std::clamp(source.begin + offset, 0, last);
    copy->end = std::clamp(source.end + offset, 0, last);
}

// Cuts notes that cross either border of a measure, keeping the part outside it or the part
// inside. With 16 steps per measure, measure 1 spans steps 16 to 31: a note on 12 to 20 becomes 12
// to 15 with keepOutside and 16 to 20 without.
void NXRiffer::cutInterMeasureNote(int32_t measure, int32_t row, bool keepOutside)
{
    if (edited() == nullptr || row < 0 || row >= NXRiff::rowCount || (row >= stringCount && row < NXRiff::fxRow))
        return;
    const int32_t s0 = measure * stepsPerMeasure;
    const int32_t s1 = (measure + 1) * stepsPerMeasure;
    if (NXRiffNote* first = edited()->noteCovering(row, s0); first != nullptr && first->begin < s0)
    {
        if (keepOutside)
            first->end = s0 - 1;
        else
            first->begin = s0;
    }
    if (NXRiffNote* last = edited()->noteCovering(row, s1 - 1); last != nullptr && last->end >= s1)
    {
        if (keepOutside)
            last->begin = s1;
        else
            last->end = s1 - 1;
    }
}

// ---- edit history

NXRiff NXRiffer::riffCopy()
{
    std::lock_guard<NXRecursiveMutex> guard(lock);
    // Without a current riff the caller gets a default one with empty rows.
    return riff != nullptr ? *riff : NXRiff {};
}

uint32_t NXRiffer::publishRiff(const NXRiff& edited)
{
    // Declared outside the locked block: after the swap it holds the old notes, which are then
    // freed once the guard is gone.
    NXRiff replacement = edited;
    if (riff != nullptr)
    {
        std::lock_guard<NXRecursiveMutex> guard(lock);
        // Compared before the swap, while the old measure count is still in the riff.
        const bool measuresChanged = riff->measures != replacement.measures;
        std::swap(*riff, replacement);
        // Has to follow the swap, since totalSteps is computed from the riff's new measure count.
        if (measuresChanged)
            setTimeSignature(timeSignature);
    }
    // fetch_add returns the previous value, so 1 is added to report the version just set.
    return riffVersion.fetch_add(1, std::memory_order_acq_rel) + 1;
}

void NXRiffer::riffModified()
{
    if (edited() == nullptr)
        return;
    edited()->setSaveState(false);
    // A new edit after undo starts a new branch: the snapshots of the undone edits would otherwise
    // come back by redo on top of it.
    historyIndex = std::min(historyIndex + 1, static_cast<int32_t>(history.size()));
    // With five snapshots and two undos the index is 2: it moves to 3, snapshots 3 and 4 are
    // dropped and the new one takes place 3. With an empty history the index stays 0 and the first
    // snapshot lands there.
    history.resize(static_cast<size_t>(historyIndex));
    // The edited riff, not the one still playing: an editor's copy is published only after this.
    history.push_back(*edited());
}

void NXRiffer::riffInital(bool saved)
{
    if (riff == nullptr)
        return;
    // The row a note is stored in decides; its own row field is brought into line with it.
    for (size_t r = 0; r < riff->rows.size(); ++r)
        for (auto& note : riff->rows[r])
            note.row = static_cast<int32_t>(r);
    // Set before the snapshot is taken, so undoing back to the start also restores this name and
    // saved flag.
    riff->setSaveState(saved);
    history.clear();
    history.shrink_to_fit();
    historyIndex = 0;
    history.push_back(*riff);
    riffReplaced();
}

bool NXRiffer::undo()
{
    if (edited() == nullptr || historyIndex <= 0 || history.empty())
        return false;
    // Snapshots are taken after each edit, with the starting state at index 0, so the one before
    // the current index is the riff as it was before the last edit. Nothing is erased, which
    // leaves the way open for redo.
    --historyIndex;
    *edited() = history[static_cast<size_t>(historyIndex)];
    riffReplaced();
    return true;
}

bool NXRiffer::redo()
{
    // Adding 1 to the index avoids subtracting from an unsigned size, which would wrap around for
    // an empty history.
    if (edited() == nullptr || static_cast<size_t>(historyIndex) + 1 >= history.size())
        return false;
    ++historyIndex;
    *edited() = history[static_cast<size_t>(historyIndex)];
    riffReplaced();
    return true;
}
