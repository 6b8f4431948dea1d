#pragma once
// Plays the current strum pattern in a loop, in time with the host: on each grid step the pattern's
// events switch their key-switch (or single-string) notes on and off through the control module,
// as notes from the host would. Also writes the pattern as a standard MIDI file for dragging.
//
// Threads: onHit and turnOff run on the audio thread (the instrument's clock list); onHit neither
// blocks nor allocates: it only tries the pattern lock, and when an edit or a load holds it the step
// sounds on the next frame instead. Whoever changes the pattern's events from another thread takes
// `lock` around the change. The grid fields are written by the parameter list; the chord notes by
// the audio thread (or before audio runs) under a tried `lock`. generateFile runs on the message
// thread and writes a file.
// Owns: the lock and the chord-note list. The pattern, the instrument and the controller are not owned.

#include "music/NXClock.h"
#include "music/NXFileExporter.h"
#include "music/NXSEQPattern.h"
#include "platform/NXRecursiveMutex.h"
#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

class NXInstrument;
class KRLocalPluginController;

class NXSequencer : public NXClock, public NXFileExporter
{
public:
    /** Ticks per quarter note of the grid and of the MIDI export. */
    static constexpr int ticksPerQuarter = 960;
    /** The controller's refresh request for the strum pattern grid. */
    static constexpr int gridRefreshFlag = 5;

    NXSequencer(NXInstrument* owner, KRLocalPluginController* ctrl);

    /** Steps in one loop of a time signature (TIME_SIGNATURES index). */
    static int stepCountOf(int timeSignature) noexcept;
    /** Step length in ticks: a 1/64 note (40 ticks in the triplet signatures) doubled per quantize index. */
    static int ticksPerStepOf(int timeSignature, int quantize) noexcept;

    /** Takes a time signature and a grid; the next step falls on the new grid after the current
        position, counted from position 0. */
    void setGrid(int newTimeSignature, int newQuantize) noexcept;
    /** Counts the steps from position 0 again, keeping the grid. */
    void restartGrid() noexcept;

    /** As the base, then the first step sounds ten frames after the start. */
    void turnOn(double interval, double multiplier, double* step, double start, bool immediate, bool autoDelete,
                bool followHost) override;
    /** Releases every voice at once. */
    void turnOff() override;
    /** Plays one step: its note-offs, then its note-ons. Loops until it is stopped. */
    bool onHit() override;
    /** Writes chord notes and one loop of the pattern to "Temp Mid Strum/<name>.mid" in the maker
        folder; empty when there is nothing to write or the write fails. */
    std::string generateFile() override;

    NXRecursiveMutex lock;
    /** The step that sounded last (0 .. stepCount - 1), -1 before the first; the strum page lights
        its events while the sequencer runs. Written by onHit, read by any thread. */
    std::atomic<int> soundedStep { -1 };
    int timeSignature = 0;
    int quantize = 0;
    int ticksPerStep = 0;
    /** Timing humanisation, +- ticks. */
    int timingRandom = 0;
    int stepCount = 0;
    /** The notes that select the chord: they open the MIDI export. Reserved: filling it never allocates. */
    std::vector<int> chordNotes;
    NXSEQPattern* pattern = nullptr;
    NXInstrument* instrument;
    KRLocalPluginController* controller;

private:
    void sendEvent(const NXSEQNote& event, bool noteOn) noexcept;
    /** One loop as MIDI at 960 ticks per quarter; empty when there is nothing to export. */
    juce::MidiMessageSequence exportSequence();
};
