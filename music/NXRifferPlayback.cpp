// The riffer's playback: one grid step per clock event, on the audio thread.

#include "base/KRLocalPluginController.h"
#include "base/NXPluginExtAPI.h"
#include "engine/NXInstrument.h"
#include "music/NXAutoModWheel.h"
#include "music/NXConstants.h"
#include "music/NXRiffer.h"
#include "music/NXStrummer.h"
#include "music/NXUtility.h"
#include "params/QOMParamIds.h"
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string_view>

namespace
{
namespace id = QOMParamId;
constexpr int keySwitchVelocity = 80;
constexpr int sustainKey = 24;
constexpr int legatoSlideKey = 28;
constexpr int hammerOnKey = 29;
constexpr int slideOutKey = 27;
constexpr int metronomeFx = 1;

// Remainder in 0..count-1 for negative values too: wrap(-1, 16) gives 15, where % alone gives -1.
// count must be above 0.
int64_t wrap(int64_t value, int64_t count) noexcept
{
    const int64_t r = value % count;
    return r < 0 ? r + count : r;
}

bool contains(const char* text, const char* part) noexcept
{
    return std::string_view(text).find(part) != std::string_view::npos;
}

/** Whether step u of a measure clicks (u already scaled to sixteenths at the finest levels). */
bool metronomeClicks(int timeSignature, int quantize, int u, int steps) noexcept
{
    auto among = [u](std::initializer_list<int> values)
    { return std::find(values.begin(), values.end(), u) != values.end(); };
    const bool fine = quantize <= 2;
    switch (timeSignature)
    {
    case 0: // 2/4
    case 2: // 4/4
    case 6: // 5/4
    case 9: // 8/4
        if (fine)
            return among({ 4, 12, 20, 28 });
        return quantize == 3 && among({ 2, 6, 10, 14, steps / 2 + 2, steps / 2 + 6, steps / 2 + 10, steps / 2 + 14 });
    case 1: // 3/4
    case 3: // 6/8
        return quantize == 2 && u == 0;
    case 7: // 6/4
        return fine && u == 12;
    case 8: // 7/4
        if (fine)
            return among({ 4, 12, 20 });
        return quantize == 3 && among({ 2, 6, 10, 16, 20, 24 });
    case 5: // 3/4Tri
        // The conditional binds last: fine levels test only u == 6, while 3 and 6 count at
        // quantize 3 alone.
        return fine ? u == 6 : quantize == 3 && among({ 3, 6 });
    case 4: // 4/4Tri
        return among({ 3, 9 });
    case 10: // 8/4Tri
        if (fine)
            return among({ 6, 18 });
        return quantize == 3 && among({ 3, 9, 15, 21 });
    default:
        return false;
    }
}
} // namespace

void NXRiffer::sendMessage(NXCtrlMsg& msg) noexcept
{
    if (instrument != nullptr)
        instrument->dispatchCtrlMsg(msg);
}

// Sends a three-byte note message, or nothing without an instrument. MIDI data bytes must stay in
// 0..127, so the key wraps (130 becomes 2) while the velocity is clamped.
void NXRiffer::sendEvent(bool noteOn, int key, int velocity) noexcept
{
    if (instrument == nullptr)
        return;
    NXMidiEvent event;
    event.size = 3;
    event.status = noteOn ? 0x90 : 0x80;
    event.data1 = static_cast<uint8_t>(wrap(key, 128));
    event.data2 = static_cast<uint8_t>(std::clamp(velocity, 0, 127));
    event.position = -1;
    instrument->processMidiEvent(event);
}

void NXRiffer::raiseFlag(int index) noexcept
{
    if (controller != nullptr)
        controller->raiseRefreshFlag(index);
}

void NXRiffer::turnOn(double newInterval, double newMultiplier, double* newStep, double newStart, bool immediate,
                      bool shouldAutoDelete, bool shouldFollowHost)
{
    NXClock::turnOn(newInterval, newMultiplier, newStep, newStart, immediate, shouldAutoDelete, shouldFollowHost);
    // The caller passed the current grid: an older request must not move the fresh start.
    gridRequested.store(false, std::memory_order_relaxed);
    if (const int32_t from = startStep.load(std::memory_order_relaxed); from != 0)
    {
        // Index and position move together, so the clock stands at the step it plays next. With
        // from 16, interval 1 and multiplier 0.25, the position becomes start + 4.
        eventIndex = from;
        position = start + multiplier * interval * from;
    }
    // Set back by ten frames' worth, the position reaches the first step ten frames after the
    // start.
    if (step != nullptr)
        position -= 10.0 * *step;
    if (pluginApi != nullptr)
    {
        pluginApi->setParameterFromAudio(id::autoLegato, 0.0f);
        pluginApi->setParameterFromAudio(id::chordMode, 1.0f);
    }
    strumModeSet = false;
    legatoArmed.fill(false);
}

void NXRiffer::turnOff()
{
    if (!on)
        return;
    if (instrument != nullptr)
    {
        // These clocks go before the release: a strum still under way could otherwise start
        // strings again after everything was silenced.
        instrument->removeClock(vibratoWheel);
        instrument->removeClock(strummer);
    }
    NXCtrlMsg release;
    release.type = NXCtrlMsg::FastReleaseAll;
    sendMessage(release);
    sendEvent(true, sustainKey, keySwitchVelocity);
    sendEvent(false, sustainKey, keySwitchVelocity);
    raiseFlag(positionFlag);
    if (pluginApi != nullptr)
    {
        pluginApi->setParameterFromAudio(id::strumToggle, 0.0f);
        pluginApi->setParameterFromAudio(id::chordMode, 0.0f);
    }
    on = false;
}

// The index advances even with no riff or an empty grid, so a riff set later joins at the step the
// clock has reached. When the lock is missed it stays unchanged, which makes the retry play the
// same step.
bool NXRiffer::onHit()
{
    std::unique_lock<NXRecursiveMutex> editing(lock, std::try_to_lock);
    // An edit holds the riff: this step sounds on the next frame instead.
    if (!editing.owns_lock())
        return false;
    if (riff != nullptr && totalSteps > 0)
        playStep(static_cast<int64_t>(eventIndex));
    raiseFlag(positionFlag);
    const int32_t shift = NXUtility::randomSpread(std::max(swing, 0)) / 2;
    // Swing is drawn in ticks and kept as a fraction of a step: 12 ticks of 240 give 0.05. It
    // stays out of eventIndex, so shifts never add up.
    eventShift = stepTicks > 0 ? static_cast<double>(shift) / stepTicks : 0.0;
    eventIndex += 1.0;
    return false;
}

// k counts on without wrapping; c is its place in the riff and p the place before it. With 32
// steps, k 32 gives c 0 and p 31. String note-ons must precede the note-offs, because they fill
// lastFret, which tells playStringNoteOffs which frets were just struck again.
void NXRiffer::playStep(int64_t k)
{
    const auto c = static_cast<int32_t>(wrap(k, totalSteps));
    // At k 0 nothing has played yet, so p is -1 rather than the last step, whose notes have not
    // sounded.
    const auto p = static_cast<int32_t>(k == 0 ? -1 : wrap(k - 1, totalSteps));
    playedStep.store(c, std::memory_order_relaxed);
    playFxLine(c, p);
    std::array<int32_t, maxStrings> lastFret;
    lastFret.fill(-1);
    const bool chordStarted = startChordIfDue(k, c, p);
    if (!chordStarted)
        playStringNoteOns(c, lastFret);
    playStringNoteOffs(c, p, chordStarted, lastFret);
    if (metronomeOn)
        clickMetronome(k);
}

// note.end is inclusive. In a 16-step riff a note on 14..15 ends at c 0 because p is 15. One on
// 14..18 never meets its end in p, so the second test ends it at c 0; notes that begin past the
// grid are left out there.
bool NXRiffer::endsBefore(const NXRiffNote& note, int32_t c, int32_t p) const noexcept
{
    // A note that runs past the grid's end ends where the riff wraps.
    return note.end == p || (c == 0 && note.begin < totalSteps && totalSteps <= note.end);
}

// The percentage is applied first, in whole numbers, then the random spread: 101 at 50 percent
// gives 50 before the spread. The clamp keeps the velocity from reaching 0.
int32_t NXRiffer::humanisedVelocity(int32_t velocity) const noexcept
{
    return std::clamp(velocity * velocityPercent / 100 + NXUtility::randomSpread(std::max(velocityHumanize, 0)), 1,
                      127);
}

// Combines the note's percentage with the riffer's: 80 and 50 give 40. Below 100, a note without
// legato gets a delayed note-off from playStringNoteOns, and playStringNoteOffs passes it over.
int32_t NXRiffer::soundingPercent(const NXRiffNote& note) const noexcept
{
    return note.durationPercentage * durationPercent / 100;
}

void NXRiffer::playFxLine(int32_t c, int32_t p)
{
    for (const auto& note : riff->rows[NXRiff::fxRow])
    {
        // Off goes before on so that a note filling the whole loop, 0..15 of 16, ends and starts
        // again at step 0 instead of being cut as it begins.
        if (endsBefore(note, c, p))
            sendEvent(false, getFxNote(note.articulation), note.velocity);
        if (note.begin == c)
            sendEvent(true, getFxNote(note.articulation), note.velocity);
    }
}

// Returns true only when an entry begins at c; playStep then skips the string note-ons, since the
// strummer plays those strings. Under a held entry it returns false, so single strings can still
// start. Strum mode ends once no entry covers c.
bool NXRiffer::startChordIfDue(int64_t k, int32_t c, int32_t p)
{
    const auto& entries = riff->rows[NXRiff::chordRow];
    for (const auto& entry : entries)
    {
        if (entry.begin == c)
        {
            startChord(k, c, p, *riff->noteCovering(NXRiff::chordRow, c));
            return true;
        }
        if (endsBefore(entry, c, p) && riff->noteCovering(NXRiff::chordRow, c) == nullptr && strumModeSet)
        {
            if (pluginApi != nullptr)
                pluginApi->setParameterFromAudio(id::strumToggle, 0.0f);
            strumModeSet = false;
        }
    }
    return false;
}

void NXRiffer::startChord(int64_t k, int32_t c, int32_t p, const NXRiffNote& entry)
{
    // If the previous step held a chord with the same notes, no release is sent before the new
    // strum. The k test comes first because p is -1 at k 0.
    if (k >= 1 && (riff->noteCovering(NXRiff::chordRow, p) == nullptr || hasDifferentNotes(p, c)))
    {
        NXCtrlMsg release;
        release.type = NXCtrlMsg::FastReleaseAll;
        sendMessage(release);
    }
    if (pluginApi != nullptr)
    {
        pluginApi->setParameterFromAudio(id::strumToggle, 1.0f);
        pluginApi->setParameterFromAudio(id::detectedChordType, static_cast<float>(entry.chordType));
    }
    strumModeSet = true;
    if (const int32_t key = getArticulationKeyswitch(entry.articulation, true, false); key != -1)
    {
        sendEvent(true, key, keySwitchVelocity);
        sendEvent(false, key, keySwitchVelocity);
    }
    strum(entry);
    raiseFlag(entry.strumDown ? strumDownFlag : strumUpFlag);
}

void NXRiffer::strum(const NXRiffNote& entry)
{
    // The strummer plays what the riff's strings hold where the entry begins.
    strumChord.root = "C";
    strumChord.type = "Maj";
    strumChord.voicing = 0;
    strumChord.updatePresetIndexAndFrets();
    strumChord.type = CHORD_TYPE_NAMES[USER_CHORD_TYPE];
    for (int r = 0; r < std::min(stringCount, maxStrings); ++r)
    {
        const NXRiffNote* note = riff->noteCovering(r, entry.begin);
        // Only notes that begin with the entry are strummed. For an entry at 8, a note on 4..11
        // covers the step but began earlier, so its string gets -1.
        strumChord.frets[static_cast<size_t>(r)] = note != nullptr && note->begin == entry.begin ? note->fret : -1;
    }
    if (strummer == nullptr || instrument == nullptr)
        return;
    strummer->chord = &strumChord;
    strummer->init(entry.strumDown ? NXStrummer::StrumDown : NXStrummer::StrumUp,
                   contains(articulationAcronym(entry.articulation), "PM"), entry.velocity, true, false);
    instrument->removeClock(strummer);
    const double tempo = riff->tempo > 0 ? riff->tempo : 120.0;
    // tempo / 60 / 1000 is beats per millisecond: at 120 it is 0.002, so a strumTime of 30 comes
    // to 0.06 beats.
    instrument->addClock(strummer, entry.strumTime, tempo / 60.0 / 1000.0, step, position, true, false, true);
}

// Sounds the entry that begins at entryBegin, if there is one. It gives up without a retry during
// an edit or a running strum, because strum rewrites the chord the strummer points to.
void NXRiffer::previewChordAt(int32_t entryBegin)
{
    std::unique_lock<NXRecursiveMutex> editing(lock, std::try_to_lock);
    if (!editing.owns_lock() || riff == nullptr || (strummer != nullptr && strummer->on))
        return;
    for (const auto& entry : riff->rows[NXRiff::chordRow])
        if (entry.begin == entryBegin)
        {
            strum(entry);
            return;
        }
}

void NXRiffer::playStringNoteOns(int32_t c, std::array<int32_t, maxStrings>& lastFret)
{
    bool first = true;
    for (int r = 0; r < std::min(stringCount, maxStrings); ++r)
        for (const auto& note : riff->rows[static_cast<size_t>(r)])
        {
            if (note.begin != c)
                continue;
            if (instrument != nullptr)
                instrument->removeClock(vibratoWheel);
            const int32_t key = getArticulationKeyswitch(note.articulation, first, false);
            // An armed string already got its slide or hammer-on key from the note before, so the
            // articulation's own key is held back for this note.
            if (key != -1 && !legatoArmed[static_cast<size_t>(r)])
            {
                sendEvent(true, key, keySwitchVelocity);
                sendEvent(false, key, keySwitchVelocity);
            }
            NXCtrlMsg msg;
            msg.type = NXCtrlMsg::NoteOn;
            msg.ext.string = r;
            msg.ext.fret = note.fret;
            msg.ext.velocity = humanisedVelocity(note.velocity);
            msg.ext.followsBend = note.bendType != 0;
            if (note.bendType != 0 && !note.bendPoints.empty())
                startPitchWheel(note);
            if (note.vibratoType != 0)
                startVibrato(note);
            NXCtrlMsg off = msg;
            sendMessage(msg);
            lastFret[static_cast<size_t>(r)] = note.fret;
            if (soundingPercent(note) < 100 && note.legato == 0)
            {
                off.type = NXCtrlMsg::NoteOff;
                // A length() of 4 at 50 percent gives a delay of two steps. Legato notes are left
                // out and last until their final step.
                startDelay(&off, nullptr, interval * (note.length() * soundingPercent(note)) / 100.0, false, false);
            }
            legatoArmed[static_cast<size_t>(r)] = false;
            first = false;
        }
}

// Ends the notes whose last step has passed, then arms legato for notes that begin now. This must
// follow playStringNoteOns, which clears legatoArmed: the flag set here is for the string's next
// note.
void NXRiffer::playStringNoteOffs(int32_t c, int32_t p, bool chordStarted,
                                  const std::array<int32_t, maxStrings>& lastFret)
{
    bool slideOutSent = false;
    for (int r = 0; r < std::min(stringCount, maxStrings); ++r)
    {
        const auto& notes = riff->rows[static_cast<size_t>(r)];
        for (const auto& note : notes)
        {
            // The note-off names a string and a fret, so sending it for a fret struck again on
            // this step could silence the new note. After a chord start lastFret holds only -1.
            if (!endsBefore(note, c, p) || (soundingPercent(note) < 100 && note.legato == 0) ||
                (!chordStarted && note.fret == lastFret[static_cast<size_t>(r)]))
                continue;
            NXCtrlMsg off;
            off.type = NXCtrlMsg::NoteOff;
            off.ext.string = r;
            off.ext.fret = note.fret;
            off.ext.velocity = note.offVelocity;
            // After a legato slide the old note must outlast the new one's start by a step's edge.
            if (note.legato == 1)
                startDelay(&off, nullptr, 0.0, true, false);
            else
                sendMessage(off);
        }
        for (const auto& note : notes)
        {
            if (note.begin != c || note.legato == 0)
                continue;
            if (note.legato <= 2)
            {
                sendEvent(true, note.legato == 1 ? legatoSlideKey : hammerOnKey, keySwitchVelocity);
                legatoArmed[static_cast<size_t>(r)] = true;
            }
            else if (!slideOutSent)
            {
                slideOutSent = true;
                NXMidiEvent event;
                event.size = 3;
                event.status = 0x90;
                event.data1 = slideOutKey;
                event.data2 = static_cast<uint8_t>(std::clamp(note.velocity, 0, 127));
                // The slide-out comes later as legato rises: 3 gives 0.5 of the note's length, 4
                // gives 0.75 and 5 gives 0.875.
                const double share = 1.0 - std::pow(2.0, -(note.legato - 2));
                startDelay(nullptr, &event, share * interval * note.length(), false, true);
            }
        }
    }
}

void NXRiffer::clickMetronome(int64_t k)
{
    if (stepsPerMeasure <= 0)
        return;
    auto u = static_cast<int>(wrap(k, stepsPerMeasure));
    // The two finest grids are reduced to sixteenths, and steps between those make no click. At
    // quantize 1, step 24 becomes 12, which clicks in 4/4; step 25 returns here.
    if (quantize < 2)
    {
        const int per = quantize == 0 ? 4 : 2;
        if (u % per != 0)
            return;
        u /= per;
    }
    if (metronomeClicks(timeSignature, quantize, u, stepsPerMeasure))
        sendEvent(true, getFxNote(metronomeFx), metronomeVelocity);
}

void NXRiffer::startPitchWheel(const NXRiffNote& note)
{
    auto free = std::find_if(pitchWheels.begin(), pitchWheels.end(), [](const auto& wheel) { return !wheel->on; });
    if (free == pitchWheels.end() || instrument == nullptr)
        return;
    NXAutoPitchWheel& wheel = **free;
    // The pool's points were reserved once: a longer curve keeps its first points.
    const size_t count = std::min(note.bendPoints.size(), wheel.points.capacity());
    // count stays within the capacity, so assign reuses the storage without allocating on the
    // audio thread.
    wheel.points.assign(note.bendPoints.begin(), note.bendPoints.begin() + static_cast<std::ptrdiff_t>(count));
    instrument->addClock(&wheel, interval * note.length() / NXAutoPitchWheel::eventsPerNote, multiplier, step, position,
                         true, false, true);
}

void NXRiffer::startVibrato(const NXRiffNote& note)
{
    if (vibratoWheel == nullptr || instrument == nullptr)
        return;
    vibratoWheel->depth = static_cast<float>(note.vibratoPercentage) / 100.0f;
    instrument->removeClock(vibratoWheel);
    // Each higher vibratoType halves the interval: 1 gives 0.005, 2 gives 0.0025, 3 gives 0.00125.
    instrument->addClock(vibratoWheel, 0.005 * std::pow(2.0, -(note.vibratoType - 1)), 1.0, step, position, false,
                         false, true);
}

// Sends a message or an event later through the first idle entry of delays. Both are copied into
// it, so callers may pass locals. With no entry free, an event is dropped.
void NXRiffer::startDelay(const NXCtrlMsg* msg, const NXMidiEvent* event, double delayInterval, bool immediate,
                          bool shouldFollowHost)
{
    auto free = std::find_if(delays.begin(), delays.end(), [](const NXCtrlMsgDelay& delay) { return !delay.on; });
    if (free == delays.end() || instrument == nullptr)
    {
        // No free delay: the message goes now rather than never, so no note hangs.
        if (msg != nullptr)
        {
            NXCtrlMsg now = *msg;
            sendMessage(now);
        }
        return;
    }
    free->useMessage = msg != nullptr;
    if (msg != nullptr)
        free->message = *msg;
    if (event != nullptr)
        free->event = *event;
    instrument->addClock(&*free, delayInterval, multiplier, step, position, immediate, false, shouldFollowHost);
}
