// The strummer, strum sequencer and chord-bank cases of the dispatcher: the sequencer's grid,
// tempo, pattern and transport, and the transposition of the chord bank.

#include "base/KRLocalPluginController.h"
#include "base/NXPluginExtAPI.h"
#include "engine/NXInstrument.h"
#include "guitar/QOMLocalCtrlModule.h"
#include "music/NXClock.h"
#include "music/NXConstants.h"
#include "music/NXSequencer.h"
#include "music/NXStrummer.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <algorithm>
#include <mutex>

namespace
{
namespace id = QOMParamId;
// The bank ends where the slot of the detected chord begins, so loops up to this bound leave the
// detected chord alone.
constexpr int bankSlots = id::detectedChordSlot;
// Together with the two constants below this keeps the pitch name while the octave changes: 24 + 1
// - 12 is 13, and 0 - 1 + 12 is 11.
constexpr int highestFret = 24;
/** A drawn chord moved past the top fret comes back an octave lower. */
constexpr int wrappedFret = 13;
/** A drawn chord moved below the nut goes up an octave. */
constexpr int wrappedOpenFret = 11;

NXCtrlMsg command(int32_t type)
{
    NXCtrlMsg msg;
    msg.type = type;
    return msg;
}
} // namespace

// Limits the stored index to the patterns that exist. It needs at least one pattern, since with
// none the upper bound would fall below the lower.
int QOMParameterList::currentPatternSlot() const
{
    return std::clamp(static_cast<int>(getParameter(id::patternIndex)), 0, static_cast<int>(patterns.size()) - 1);
}

// Accepts a null clock and reports it as not running, so callers need no test of their own.
bool QOMParameterList::isRunning(const NXClock* clock) const
{
    // A clock is on exactly while it is in the clock list; the flag can be read from any thread.
    return clock != nullptr && clock->on;
}

// The sequencer's counterpart of riffInterval, with the tempo mode as an extra divisor. With the
// host at 120, a pattern at 60 and a factor of 1 it gives 2; a factor of 2 halves that to 1.
double QOMParameterList::sequencerInterval() const
{
    const double factor =
        TempoValue[static_cast<size_t>(std::clamp(static_cast<int>(getParameter(id::tempoMode)), 0, 2))];
    const int bpm = patterns[static_cast<size_t>(currentPatternSlot())].bpm;
    // A pattern without a tempo of its own (a hand-made file) plays at the host's.
    if (isOn(id::sequencerSync) || bpm <= 0)
        return 1.0 / factor;
    return timing.tempo / bpm / factor;
}

// Chooses who decides the grid: the user's settings while synced, otherwise the current pattern.
void QOMParameterList::applySequencerGridFromSettings()
{
    if (sequencer == nullptr)
        return;
    if (isOn(id::sequencerSync))
        sequencer->setGrid(static_cast<int>(getParameter(id::sequencerTimeSig)),
                           static_cast<int>(getParameter(id::sequencerQuantize)));
    else
    {
        const auto& pattern = patterns[static_cast<size_t>(currentPatternSlot())];
        sequencer->setGrid(pattern.timeSignature, pattern.quantize);
    }
}

// Returns false when the lock is taken and the notes were left as they were, so the caller can try
// again. It never waits for the lock. Without a sequencer there is nothing to fill, which counts
// as done.
bool QOMParameterList::fillSequencerChordNotes() noexcept
{
    if (sequencer == nullptr)
        return true;
    std::unique_lock<NXRecursiveMutex> exporting(sequencer->lock, std::try_to_lock);
    if (!exporting.owns_lock())
        return false;
    auto& notes = sequencer->chordNotes;
    notes.clear();
    // In chord mode the notes of the detected chord are listed. Otherwise one key stands for the
    // chosen slot, the lowest chord key plus its index, so slot 3 gives the key three above the
    // lowest.
    if (isOn(id::chordMode))
        playedDetectedChord().appendChordNotes(notes);
    else
        notes.push_back(NXChordV1::lowestChordKey +
                        std::clamp(static_cast<int>(getParameter(id::chordIndex)), 0, bankSlots - 1));
    return true;
}

void QOMParameterList::setUpSequencer()
{
    if (sequencer == nullptr)
        return;
    // Points into the pattern list and does not copy, so it has to be set again whenever another
    // pattern is chosen, as applyPatternIndex does.
    sequencer->pattern = &patterns[static_cast<size_t>(currentPatternSlot())];
    applySequencerGridFromSettings();
    followChordSelection();
    sequencer->timingRandom = static_cast<int>(getParameter(id::sequencerSwing));
}

void QOMParameterList::applyStrumToggle(const Change&)
{
    // While the riffer or the tab player runs, the toggle resets nothing, so their playback is not
    // cut off.
    if (firstPreparation == 0 || loading || ctrlModule == nullptr || isRunning(&ctrlModule->riffer) ||
        isRunning(&ctrlModule->tabPlayer))
        return;
    if (!mayTouchClocks())
    {
        // Clocks and voices are the audio thread's: stop the sequencer and release there.
        if (isRunning(sequencer))
            controller->queueCommand(command(KRLocalPluginController::sequencerOffCommand));
        // Sent even if the sequencer is stopped, since strummed notes may still be sounding.
        controller->queueCommand(command(NXCtrlMsg::ReleaseAll));
        return;
    }
    ctrlModule->reset();
    instrument->reset();
}

void QOMParameterList::applySequencerSync(const Change&)
{
    if (firstPreparation == 0 || sequencer == nullptr)
        return;
    // The dispatcher has stored the new value already: the settings now name the new source.
    applySequencerGridFromSettings();
    // Sync decides the tempo as well as the grid, so the interval has to be worked out anew too.
    sequencer->interval = sequencerInterval();
}

void QOMParameterList::applySequencerSwing(const Change& change)
{
    if (sequencer != nullptr)
        sequencer->timingRandom = change.whole;
}

void QOMParameterList::applySequencerGrid(const Change& change)
{
    // Without sync the pattern's own grid applies, and the changed setting waits in its parameter
    // until sync is switched on.
    if (firstPreparation == 0 || sequencer == nullptr || !isOn(id::sequencerSync))
        return;
    // Each branch passes the sequencer's other present value along, so only the changed half of
    // the grid moves.
    if (change.id == id::sequencerQuantize)
        sequencer->setGrid(sequencer->timeSignature, change.whole);
    else
        sequencer->setGrid(change.whole, sequencer->quantize);
}

void QOMParameterList::applyTempoMode(const Change&)
{
    if (sequencer == nullptr)
        return;
    sequencer->interval = sequencerInterval();
    sequencer->restartGrid();
}

void QOMParameterList::applyPatternIndex(const Change&)
{
    if (firstPreparation == 0 || sequencer == nullptr)
        return;
    sequencer->pattern = &patterns[static_cast<size_t>(currentPatternSlot())];
    applySequencerGridFromSettings();
    // Setting play again restarts a running sequencer, which then takes the new pattern's
    // interval. A stopped one picks it up when it is next started.
    if (isRunning(sequencer))
        setParameter(id::sequencerPlay, 1.0f);
}

void QOMParameterList::applySequencerPlay(const Change& change)
{
    if (sequencer != nullptr && ctrlModule != nullptr && firstPreparation != 0 && !loading)
    {
        // As with the riffer, a thread that may not touch the clocks sends a command, and
        // restartSequencer runs later.
        if (!mayTouchClocks())
            controller->queueCommand(command(change.on ? KRLocalPluginController::sequencerOnCommand
                                                       : KRLocalPluginController::sequencerOffCommand));
        else
            restartSequencer(change.on);
    }
    // The switch shows whether the sequencer plays; a queued change shows once the audio thread made it.
    params[id::sequencerPlay]->storeValue(isRunning(sequencer) ? 1.0f : 0.0f);
}

void QOMParameterList::restartSequencer(bool play)
{
    // The strummer goes together with the sequencer, so a strum that is half way through does not
    // carry on after a stop or into a restart.
    instrument->removeClock(sequencer);
    instrument->removeClock(&ctrlModule->strummer);
    if (!play)
        return;
    pluginApi->setParameterFromAudio(id::riffPlay, 0.0f);
    pluginApi->setParameterFromAudio(id::tabPlay, 0.0f);
    // Raised only when it is off, so restarting with strumming already on sends no needless
    // change.
    if (!isOn(id::strumToggle))
        pluginApi->setParameterFromAudio(id::strumToggle, 1.0f);
    // The step length is a fraction of a quarter, which is why the division is done in floating
    // point.
    instrument->addClock(sequencer, sequencerInterval(),
                         static_cast<double>(sequencer->ticksPerStep) / NXSequencer::ticksPerQuarter,
                         &timing.ppqPerSample, hostPosition, true, false, true);
}

// Moves every bank chord by one semitone. Roots are stored directly in the parameters, so the
// chords themselves are rebuilt only once, by applyTranspose after its last step.
void QOMParameterList::transposeBankOneStep(bool up)
{
    for (int k = 0; k < bankSlots; ++k)
    {
        // Roots run from 0 to 11 and wrap: up from 11 gives 0, down from 0 gives 11.
        const int root = static_cast<int>(getParameter(id::firstChordRoot + k));
        params[static_cast<size_t>(id::firstChordRoot + k)]->storeValue(
            static_cast<float>(up ? (root == 11 ? 0 : root + 1) : (root == 0 ? 11 : root - 1)));
        // A chord counts as drawn by its type or by its voicing. The others need only the new
        // root; drawn ones hold their own frets, which must move along.
        const bool drawn = static_cast<int>(getParameter(id::firstChordType + k)) == USER_CHORD_TYPE ||
                           static_cast<int>(getParameter(id::firstChordPosition + k)) == NXChordV1::userVoicing;
        if (!drawn)
            continue;
        // A fret of -1 is left as it is, because adding to it would turn it into an open string.
        for (auto& fret : chords[static_cast<size_t>(k)].frets)
            if (fret != -1)
                fret = up ? (fret == highestFret ? wrappedFret : fret + 1) : (fret == 0 ? wrappedOpenFret : fret - 1);
    }
}

void QOMParameterList::applyTranspose(const Change& change)
{
    const int previous = static_cast<int>(change.previous);
    if (firstPreparation != 0 && !loading && change.whole != previous)
    {
        // Goes one semitone at a time so that the wrap is tested at each step: fret 23 moved up by
        // three passes 24 and 13 and ends on 14.
        for (int step = previous; step != change.whole; step += change.whole > previous ? 1 : -1)
            transposeBankOneStep(change.whole > previous);
        // Runs after all the steps, so each chord is set or published once, however far the bank
        // has moved.
        for (int k = 0; k < bankSlots; ++k)
            if (static_cast<int>(getParameter(id::firstChordType + k)) != USER_CHORD_TYPE)
                setChord(k);
            else
                publishChord(k);
    }
    // Recorded even while loading or before preparation, when the chords themselves are not moved.
    chordFile.key = change.whole;
}
