/*
 * Turns one measure of a tab into playable note lists, either as a strum pattern of sixteen steps
 * or as the rows of a riff. Both conversions walk the beats of the measure with a running tick
 * time, map each beat's start and end to grid steps, and skip beats that are tied or shorter than
 * a step while still counting their time. The two entry points take the song and track from the
 * player and publish the result under the lock of the generator concerned. The pattern is built
 * first and swapped in, whereas the riff is cleared and filled in place with the lock held.
 */
#include "tab/NXTabConversion.h"
#include "base/NXPluginExtAPI.h"
#include "music/NXConstants.h"
#include "music/NXRiffer.h"
#include "music/NXSequencer.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "tab/NXTabPlayer.h"
#include <algorithm>
#include <mutex>
#include <string_view>

namespace
{
// A quarter is 960 ticks in the tab, so a sixteenth is 240 and the pattern spans 3840.
constexpr int stepTicks = 240;
constexpr int patternTicks = 16 * stepTicks;
/** Rows of the strum grid. */
constexpr int upStroke = 76, downStroke = 72, upStrokeMuted = 83, downStrokeMuted = 79;
constexpr int restRow = 78, deadRow = 77;
// Indexed by string number minus one: string 1 goes to row 71, string 6 to row 62.
constexpr int stringRows[6] = { 71, 69, 67, 65, 64, 62 };
} // namespace

std::vector<NXSEQNote> NXTabConversion::measureToPatternEvents(const NXTabMeasure& measure)
{
    std::vector<NXSEQNote> events;
    int t = 0;
    for (size_t i = 0; i < measure.beats.size(); ++i)
    {
        const auto& beat = measure.beats[i];
        // A duration that can't be timed counts as 0 ticks, so the beat makes no event and does
        // not move the time on.
        const int d = beat.firstVoice().duration.isTimeable() ? beat.firstVoice().duration.ticks() : 0;
        const int e = t + d;
        const int first = t / stepTicks;
        // The last step is inclusive. A beat from tick 960 to 1440 covers steps 4 to 5. As a beat
        // that gets here lasts at least one step, last never falls below first, even for a start
        // off the grid: ticks 120 to 360 give step 0 alone.
        const int last = std::min(e, patternTicks) / stepTicks - 1;
        const auto& notes = beat.firstVoice().notes;
        if (beat.hasTiedNote == 0 && d >= stepTicks)
        {
            int sum = 0;
            for (const auto& n : notes)
                sum += NXTabPlayer::mapVelocity(n.velocity);
            const bool allDead =
                std::all_of(notes.begin(), notes.end(), [](const NXTabNote& n) { return n.effect.deadNote; });
            // Must come before the other cases: all_of is true for an empty list, and the averages
            // below divide by the number of notes.
            if (notes.empty())
            {
                // A rest that opens the measure writes nothing; later rests get an event of their
                // own.
                if (i > 0)
                    events.push_back({ restRow, 30, first, last });
            }
            else if (allDead)
                events.push_back({ deadRow, sum / static_cast<int>(notes.size()), first, last });
            else if (beat.effect.strokeDirection != 0)
            {
                const bool down = beat.effect.strokeDirection == 2;
                // Direction 2 is a downstroke and any other nonzero value an upstroke; palm mute
                // then picks the muted row of that direction.
                const int row =
                    beat.palmMute ? (down ? downStrokeMuted : upStrokeMuted) : (down ? downStroke : upStroke);
                // One event stands for the whole strum, with the integer mean of the mapped
                // velocities, dead notes included: 90 and 101 give 95.
                events.push_back({ row, sum / static_cast<int>(notes.size()), first, last });
            }
            else
                for (const auto& n : notes)
                    // A string beyond the six has no row of the grid.
                    if (!n.effect.deadNote && n.string >= 1 && n.string <= 6)
                        events.push_back(
                            { stringRows[n.string - 1], NXTabPlayer::mapVelocity(n.velocity), first, last });
        }
        if (e >= patternTicks)
            break;
        t = std::min(e, patternTicks);
    }
    return events;
}

bool NXTabConversion::convertCurrentMeasureToPattern(NXTabPlayer& player, QOMParameterList& params, int menuItem)
{
    int trackNumber = -1;
    const auto song = player.shareSong(&trackNumber);
    if (menuItem < 1 || menuItem > static_cast<int>(params.patterns.size()) || song == nullptr || trackNumber < 0)
        return false;
    const int slot = menuItem - 1;
    const auto& measures = song->tracks[static_cast<size_t>(trackNumber)].measures;
    const int measure = std::clamp(player.shownMeasure(), 0, static_cast<int>(measures.size()) - 1);
    // Built before the lock is taken, so that playback waits for no more than the swap.
    auto events = measureToPatternEvents(measures[static_cast<size_t>(measure)]);
    auto& pattern = params.patterns[static_cast<size_t>(slot)];
    {
        // The sequencer may be playing this slot: it never sees a half-made list; the old events are
        // freed after the lock is let go.
        std::unique_lock<NXRecursiveMutex> playing;
        // Without a sequencer the lock object stays empty and the swap goes ahead unlocked.
        if (params.sequencer != nullptr)
            playing = std::unique_lock<NXRecursiveMutex>(params.sequencer->lock);
        std::swap(pattern.notes, events);
        pattern.saved = false;
    }
    // Selected after the notes are in place; the parameter takes the slot counted from 0, so menu
    // item 3 sends 2.
    params.pluginApi->setParameterFromAudio(QOMParamId::patternIndex, static_cast<float>(slot));
    return true;
}

namespace
{
/** The riffer's articulations by acronym: Sus 0, NH 1, PM 2, SI 3. */
int riffArticulation(const NXTabBeat& beat, const NXRiffer& riffer)
{
    const char* acronym = "Sus";
    // The first match wins: a slide of type 4 beats a harmonic, which beats a palm mute.
    if (beat.slide && beat.slideType == 4)
        acronym = "SI";
    else if (beat.harmonic)
        acronym = "NH";
    else if (beat.palmMute)
        acronym = "PM";
    for (int k = 0; k < 8; ++k)
        if (std::string_view(riffer.articulationAcronym(k)) == acronym)
            return k;
    return 0;
}

// Finds the FX index whose note is the given key. A key that is not found gives 0, the same as a
// match on the first.
int fxIndexOf(int key, NXRiffer& riffer)
{
    for (int k = 0; k <= 8; ++k)
        if (riffer.getFxNote(k) == key)
            return k;
    return 0;
}

int indexIn(const char* const* names, size_t count, const std::string& name)
{
    for (size_t k = 0; k < count; ++k)
        if (name == names[k])
            return static_cast<int>(k);
    return -1;
}
} // namespace

// Appends to the rows without clearing them, so the caller must empty the riff first. A bad index
// or grid leaves the riff untouched. The parameter stepTicks hides the constant of that name
// above.
void NXTabConversion::measureToRiff(const NXTabTrack& track, int measureIndex, int stepTicks, int totalSteps,
                                    const NXChordV1* chord, NXRiffer& riffer, NXRiff& riff)
{
    const int length = totalSteps * stepTicks;
    if (measureIndex < 0 || measureIndex >= static_cast<int>(track.measures.size()) || stepTicks <= 0 || length <= 0)
        return;
    const auto& measures = track.measures;
    const auto& beats = measures[static_cast<size_t>(measureIndex)].beats;
    int t = 0;
    for (size_t i = 0; i < beats.size(); ++i)
    {
        const auto& beat = beats[i];
        const auto& notes = beat.firstVoice().notes;
        const int d = beat.firstVoice().duration.isTimeable() ? beat.firstVoice().duration.ticks() : 0;
        const int e = t + d;
        const int last = std::min(e, length);
        // Notes must not be empty here, since the chord entry below reads the first one.
        if (beat.hasTiedNote == 0 && d >= stepTicks && !notes.empty())
        {
            const int begin = t / stepTicks;
            const int end = last / stepTicks - 1;
            const NXTabBeat* next = i + 1 < beats.size() ? &beats[i + 1]
                                    : measureIndex + 1 < static_cast<int>(measures.size()) &&
                                            !measures[static_cast<size_t>(measureIndex) + 1].beats.empty()
                                        ? &measures[static_cast<size_t>(measureIndex) + 1].beats.front()
                                        : nullptr;
            // A tied beat after it lengthens the notes, counted in sixteenths whatever the grid.
            const int tieSteps = next != nullptr && next->hasTiedNote != 0
                                     ? static_cast<int>((next->swing == 1   ? 1.5
                                                         : next->swing == 2 ? 0.5
                                                                            : 1.0) *
                                                        next->firstVoice().duration.ticks() / 960.0 * 4.0)
                                     : 0;
            const int articulation = riffArticulation(beat, riffer);
            // Set by the first dead note of the beat; it holds back further FX notes and also the
            // chord entry.
            bool madeFx = false;
            for (const auto& n : notes)
            {
                NXRiffNote entry;
                entry.begin = begin;
                entry.end = end;
                entry.vibratoPercentage = entry.durationPercentage = 100;
                if (n.effect.deadNote)
                {
                    if (madeFx)
                        continue;
                    madeFx = true;
                    constexpr int slapKeys[6] = { 102, 101, 103, 89, 92, 90 }; // strings 6 to 1
                    // The note's index within the beat picks one of the keys 93 to 96: index 5
                    // gives 94.
                    int key = 93 + static_cast<int>(&n - notes.data()) % 4;
                    if (beat.effect.slapping)
                        key = n.string >= 1 && n.string <= 6 ? slapKeys[6 - n.string] : 0;
                    else if (beat.ghostNote)
                        key = 91;
                    entry.kind = NXRiffNote::FxNote;
                    entry.row = NXRiff::fxRow;
                    entry.velocity = NXTabPlayer::mapVelocity(beat.deadNoteVelocity);
                    entry.offVelocity = 0;
                    entry.strumDown = false;
                    entry.strumTime = 0;
                    entry.articulation = fxIndexOf(key, riffer);
                    riff.rows[NXRiff::fxRow].push_back(entry);
                    continue;
                }
                // A string beyond the six has no row.
                if (n.string < 1 || n.string > 6)
                    continue;
                const auto& fx = n.effect;
                entry.kind = NXRiffNote::StringNote;
                // Rows run opposite to string numbers: string 6 is row 0, string 1 is row 5.
                entry.row = 6 - n.string;
                // On a 240-tick grid a quarter at step 0 ends at step 3; a plain tied quarter
                // after it adds 4, making 7. Dead notes are not lengthened.
                entry.end += tieSteps;
                entry.velocity = NXTabPlayer::mapVelocity(n.velocity);
                entry.offVelocity = 64;
                entry.articulation = articulation;
                entry.fret = n.value;
                // Order matters: a hammer loses to slide types 0 and 1 but wins over types 2 and
                // 3.
                entry.legato = fx.slide && (fx.slideType == 0 || fx.slideType == 1)   ? 1
                               : fx.hammer                                            ? 2
                               : fx.slide && (fx.slideType == 2 || fx.slideType == 3) ? 3
                                                                                      : 0;
                const auto bendTypeOf = [](int type, int bendWhen, int bendReleaseWhen) {
                    return type == bendReleaseWhen ? 2 : type == bendWhen ? 1 : 3;
                };
                if (beat.effect.hasTremoloBar)
                    entry.setBendType(bendTypeOf(beat.effect.tremoloBarType, 6, 7));
                // Applied after the tremolo bar, so the note's own bend is the last type set. Bend
                // type 1 gives 1, type 2 gives 2, and others give 3.
                if (fx.bend)
                    entry.setBendType(bendTypeOf(fx.bendType, 1, 2));
                entry.vibratoType = beat.effect.vibrato || fx.vibrato ? 2 : 0;
                riff.rows[static_cast<size_t>(entry.row)].push_back(entry);
            }
            if (beat.effect.strokeDirection != 0 && !madeFx)
            {
                NXRiffNote entry;
                entry.kind = NXRiffNote::ChordEntry;
                entry.row = NXRiff::chordRow;
                entry.begin = begin;
                entry.end = end;
                entry.velocity = notes.front().velocity;
                entry.articulation = 0;
                entry.vibratoPercentage = entry.durationPercentage = 100;
                entry.strumDown = beat.effect.strokeDirection == 2;
                entry.strumTime = 12;
                // With no chord the three chord fields keep the defaults of a new entry; a root or
                // type missing from its name table is stored as -1.
                if (chord != nullptr)
                {
                    entry.chordRoot = indexIn(NOTE_NAMES.data(), NOTE_NAMES.size(), chord->root);
                    entry.chordType = indexIn(CHORD_TYPE_NAMES.data(), CHORD_TYPE_NAMES.size(), chord->type);
                    entry.chordPos = chord->voicing;
                }
                riff.rows[NXRiff::chordRow].push_back(entry);
            }
        }
        // Stopping here keeps the next beat's start inside the riff.
        if (length <= e)
            break;
        t = last;
    }
}

bool NXTabConversion::convertCurrentMeasureToRiff(NXTabPlayer& player, NXRiffer& riffer, const NXChordV1* chord)
{
    int trackNumber = -1;
    const auto song = player.shareSong(&trackNumber);
    if (riffer.riff == nullptr)
        return false;
    {
        // The riffer may be playing this riff: it sees it whole, before or after.
        std::lock_guard<NXRecursiveMutex> playing(riffer.lock);
        // Clearing comes before the song test, so with no song the riff ends up empty and the
        // result is false.
        riffer.riff->clear();
        // The riffer's step is doubled to get tab ticks: a step of 120 would become 240, a
        // sixteenth.
        if (song != nullptr && trackNumber >= 0)
            measureToRiff(song->tracks[static_cast<size_t>(trackNumber)], player.shownMeasure(), 2 * riffer.stepTicks,
                          riffer.totalSteps, chord, riffer, *riffer.riff);
        riffer.riffModified();
    }
    return song != nullptr;
}
