#include "music/NXSequencer.h"
#include "base/KRLocalPluginController.h"
#include "engine/NXInstrument.h"
#include "music/NXConstants.h"
#include "music/NXUtility.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace
{
constexpr std::array<int, 6> stepCounts { 8, 12, 16, 12, 12, 9 };
constexpr int otherStepCount = 16;
/** A 1/64 note, and its triplet. */
constexpr int straightBaseTicks = 60;
constexpr int tripletBaseTicks = 40;
/** The first step sounds this many frames after the sequencer starts. */
constexpr double startDelayFrames = 10.0;
constexpr int chordNoteVelocity = 80;
constexpr int chordNoteTicks = 60;

/** The remainder in 0..divisor-1, also for negative numbers. */
int64_t wrap(int64_t value, int64_t divisor) noexcept
{
    const int64_t r = value % divisor;
    return r < 0 ? r + divisor : r;
}

juce::MidiMessage exportNote(bool on, int note, int velocity, int64_t tick)
{
    const auto bytes = static_cast<juce::uint8>(std::clamp(velocity, 0, 127));
    auto message = on ? juce::MidiMessage::noteOn(1, static_cast<int>(wrap(note, 128)), bytes)
                      : juce::MidiMessage::noteOff(1, static_cast<int>(wrap(note, 128)), bytes);
    message.setTimeStamp(static_cast<double>(std::max<int64_t>(tick, 0)));
    return message;
}
} // namespace

NXSequencer::NXSequencer(NXInstrument* owner, KRLocalPluginController* ctrl) : instrument(owner), controller(ctrl)
{
    // The longest list is a chord's: its root and up to eleven tones above it.
    chordNotes.reserve(12);
}

int NXSequencer::stepCountOf(int signature) noexcept
{
    return signature >= 0 && signature < static_cast<int>(stepCounts.size())
               ? stepCounts[static_cast<size_t>(signature)]
               : otherStepCount;
}

int NXSequencer::ticksPerStepOf(int signature, int grid) noexcept
{
    const bool triplet = std::string_view(nameAt(TIME_SIGNATURES, signature)).find("Tri") != std::string_view::npos;
    const int q = std::clamp(grid, 0, static_cast<int>(QUANTIZES.size()) - 1);
    return (triplet ? tripletBaseTicks : straightBaseTicks) << q;
}

void NXSequencer::setGrid(int newTimeSignature, int newQuantize) noexcept
{
    timeSignature = newTimeSignature;
    stepCount = stepCountOf(newTimeSignature);
    quantize = newQuantize;
    ticksPerStep = ticksPerStepOf(newTimeSignature, newQuantize);
    multiplier = static_cast<double>(ticksPerStep) / ticksPerQuarter;
    restartGrid();
}

void NXSequencer::restartGrid() noexcept
{
    // Steps count from position 0 again. The next step is the first grid point after where the
    // clock stands: counting from step 1 while the host plays far from 0 would fire every step in
    // between at once, one per frame, when the clock next follows the host.
    start = 0.0;
    const double stepLength = interval * multiplier;
    const double next = stepLength > 0.0 && position > 0.0 ? std::floor(position / stepLength) + 1.0 : 1.0;
    eventIndex = std::isfinite(next) ? next : 1.0;
}

void NXSequencer::turnOn(double newInterval, double newMultiplier, double* newStep, double newStart, bool immediate,
                         bool shouldAutoDelete, bool shouldFollowHost)
{
    NXClock::turnOn(newInterval, newMultiplier, newStep, newStart, immediate, shouldAutoDelete, shouldFollowHost);
    position = start - startDelayFrames * *step;
}

void NXSequencer::turnOff()
{
    NXCtrlMsg releaseAll;
    releaseAll.type = NXCtrlMsg::ReleaseAll;
    instrument->dispatchCtrlMsg(releaseAll);
    NXClock::turnOff();
    if (controller != nullptr)
        controller->raiseRefreshFlag(gridRefreshFlag);
}

void NXSequencer::sendEvent(const NXSEQNote& event, bool noteOn) noexcept
{
    NXMidiEvent midi;
    midi.size = 3;
    midi.status = noteOn ? 0x90 : 0x80;
    // Files may carry any number: play what MIDI can carry, as the export does.
    midi.data1 = static_cast<uint8_t>(wrap(event.note, 128));
    midi.data2 = static_cast<uint8_t>(std::clamp(event.velocity, 0, 127));
    midi.position = -1;
    instrument->processMidiEvent(midi);
}

bool NXSequencer::onHit()
{
    std::unique_lock<NXRecursiveMutex> editing(lock, std::try_to_lock);
    // A pattern edit or load holds the lock: this step sounds on the next frame.
    if (!editing.owns_lock())
        return false;
    if (pattern != nullptr && stepCount > 0)
    {
        const auto n = static_cast<int64_t>(eventIndex);
        const int64_t a = stepCount;
        const int64_t previous = wrap(n - 1, a);
        const bool loopPoint = wrap(n, a) == 0;
        for (const auto& event : pattern->notes)
        {
            // An event that reaches past the loop end is cut at the loop point.
            const bool cut = loopPoint && event.lastStep >= a && event.firstStep < a;
            if (event.lastStep == previous || cut)
                sendEvent(event, false);
        }
        for (const auto& event : pattern->notes)
            if (event.firstStep == wrap(n, a))
                sendEvent(event, true);
        soundedStep.store(static_cast<int>(wrap(n, a)), std::memory_order_relaxed);
    }
    if (controller != nullptr)
        controller->raiseRefreshFlag(gridRefreshFlag);
    if (ticksPerStep > 0)
        eventShift = static_cast<double>(NXUtility::randomSpread(timingRandom)) / ticksPerStep;
    eventIndex += 1.0;
    return false;
}

juce::MidiMessageSequence NXSequencer::exportSequence()
{
    juce::MidiMessageSequence sequence;
    std::vector<int> notes;
    {
        // The audio thread refills the chord notes when the chord changes, under the lock it tries.
        std::lock_guard<NXRecursiveMutex> guard(lock);
        notes = chordNotes;
    }
    for (int note : notes)
    {
        sequence.addEvent(exportNote(true, note, chordNoteVelocity, 0));
        sequence.addEvent(exportNote(false, note, chordNoteVelocity, chordNoteTicks));
    }
    if (pattern == nullptr)
        return sequence;
    // Each step boundary moves by one jitter value: a note-off lands one tick before the next
    // step's note-on, both moved alike.
    int64_t jitter = NXUtility::randomSpread(timingRandom);
    int64_t applied = 0;
    const int64_t stepTicks = ticksPerStep;
    for (int i = 0; i < stepCount; ++i)
    {
        bool started = false;
        for (const auto& event : pattern->notes)
        {
            if (event.firstStep != i)
                continue;
            started = true;
            const int64_t on = i == 0 ? 1 : stepTicks * i + applied;
            const int64_t end = std::min<int64_t>(static_cast<int64_t>(event.lastStep) + 1, stepCount);
            // An event that ends before it starts (a hand-made file) still ends after its note-on.
            const int64_t off = std::max(end * stepTicks + jitter - 1, on);
            const int velocity = std::min(event.velocity, 127);
            sequence.addEvent(exportNote(true, event.note, velocity, on));
            sequence.addEvent(exportNote(false, event.note, velocity, off));
        }
        if (started)
        {
            applied = jitter;
            jitter = NXUtility::randomSpread(timingRandom);
        }
    }
    return sequence;
}

std::string NXSequencer::generateFile()
{
    auto sequence = exportSequence();
    if (sequence.getNumEvents() == 0)
        return {};
    // The name comes from a pattern file: it names a file inside the export folder and nothing else.
    return writeMidiExport(std::move(sequence), ticksPerQuarter, "Temp Mid Strum",
                           pattern != nullptr ? pattern->name : juce::String(), "Strum Pattern");
}
