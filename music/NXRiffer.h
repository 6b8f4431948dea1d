#pragma once
// Plays the current riff in time with the host through the control module, and owns what edits it:
// the step grid, the note operations, the undo history, the dice, MIDI import and MIDI export.
// The product's subclass supplies its key switches, FX notes and harmonics.
//
// Threads: onHit and turnOff run on the audio thread (the instrument's clock list). onHit neither
// blocks nor allocates: it only tries `lock`, and while an edit holds it the step sounds on the next
// frame instead; its bends, vibrato and delayed note-offs come from clocks made once at
// construction. Whoever changes the current riff from another thread holds `lock` around the whole
// change (riffModified and riffInital take no lock of their own). Editing, the dice, import and
// export run on the message thread; the grid and the playing options are plain fields that the
// parameter list writes from the thread that sets them. The clock fields are the audio thread's: a
// grid change from elsewhere is requested (requestGrid) and taken at the next tick, so a riff that
// plays never finds itself moved back to 0 and catching up every step since, one per frame.
// Owns: the lock, the undo snapshots and the sub-clock pools. The current riff, the instrument, the
// strummer, the vibrato wheel and the controller are not owned.

#include "music/NXAutoPitchWheel.h"
#include "music/NXChordV1.h"
#include "music/NXClock.h"
#include "music/NXCtrlMsgDelay.h"
#include "music/NXFileExporter.h"
#include "music/NXRiff.h"
#include "music/NXScale.h"
#include "platform/NXRecursiveMutex.h"
#include <array>
#include <atomic>
#include <functional>
#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>
#include <string>
#include <vector>

class NXAutoModWheel;
class NXInstrument;
class NXPluginExtAPI;
class NXStrummer;
class KRLocalPluginController;

class NXRiffer : public NXClock, public NXFileExporter
{
public:
    static constexpr int maxStrings = 6;
    static constexpr int ticksPerQuarter = 480;
    /** The controller's refresh requests: strum direction (2 down, 3 up), play position, riff reloaded. */
    static constexpr int strumDownFlag = 2;
    static constexpr int strumUpFlag = 3;
    static constexpr int positionFlag = 6;
    static constexpr int riffChangedFlag = 7;
    /** Import never grows a riff beyond this many measures. */
    static constexpr int maxMeasures = 8;

    NXRiffer(int* openStringNotes, NXPluginExtAPI* api, NXInstrument* owner, KRLocalPluginController* ctrl,
             NXAutoModWheel* modWheel, NXStrummer* chordStrummer);
    ~NXRiffer() override;

    // Clock.
    void turnOn(double interval, double multiplier, double* step, double start, bool immediate, bool autoDelete,
                bool followHost) override;
    void turnOff() override;
    /** Plays one grid step; the riff loops until the riffer is stopped. */
    bool onHit() override;
    /** Writes the current riff as a MIDI file in the temporary folder; its path, or "" when the riff
        gives no event or the file cannot be written. */
    std::string generateFile() override;

    // Product hooks.
    virtual int32_t getArticulationKeyswitch(int32_t articulation, bool firstOfStep, bool forExport) = 0;
    virtual int32_t getFxNote(int32_t fxIndex) = 0;
    virtual int32_t getHarmonicNote(int32_t string, int32_t fret, int32_t velocity);
    virtual int32_t getDefaultFxArticulation() const = 0;
    /** The short name of an articulation (it decides palm mute and harmonics); "" outside the table. */
    virtual const char* articulationAcronym(int32_t articulation) const = 0;

    /** Strums the chord-track entry that begins at a step (the riff editor's preview); nothing
        while the strummer still strums or an edit holds the riff. Audio thread. */
    void previewChordAt(int32_t entryBegin);

    /** Whether some string plays different frets at the two steps. */
    bool hasDifferentNotes(int32_t stepA, int32_t stepB) const noexcept;

    // Grid.
    static int stepsPerMeasureOf(int timeSignature) noexcept;
    static int stepTicksOf(int timeSignature, int quantize) noexcept;
    /** Takes a time signature (a TIME_SIGNATURES index); quarter notes per step of the new grid.
        The clock takes the grid only through applyGrid or requestGrid. */
    double setTimeSignature(int32_t index);
    /** Takes a quantize level; steps per measure stay. */
    void setQuantize(int32_t level);
    /** Quarter notes per step of the grid (the clock's multiplier once applied). */
    double gridMultiplier() const noexcept { return static_cast<double>(stepTicks) / ticksPerQuarter; }
    /** Audio thread, or before the first block: the clock takes a step interval and the grid now. A
        playing riff goes on from the step that was due next, at the new pace; a stopped clock counts
        from 0 again. */
    void applyGrid(double newInterval, double newMultiplier) noexcept;
    /** Any thread: as applyGrid, on the audio thread's next tick (a turnOn drops the request). */
    void requestGrid(double newInterval, double newMultiplier) noexcept;
    /** Applies a requested grid first, then advances as every clock does. */
    bool tick() override;
    /** Rescales every note (of the edit target while one is set) so it keeps its musical time when
        the quantize level becomes newLevel. */
    void changeLengthByQuantize(int32_t newLevel);

    // Editing: the caller holds `lock` while the riff may play, and calls riffModified afterwards.
    // While `editTarget` is set (message thread), editing, the edit history and MIDI import work on
    // that riff instead: an editor edits its own copy without the lock and hands it over with
    // publishRiff, so neither its edits nor its painting ever hold the riff the audio thread plays.
    NXRiffNote* addNote(int32_t step, int32_t row, int32_t fret, int32_t velocity, bool applyChord);
    void removeNote(int32_t step, int32_t row, bool withChordStrings);
    void setChord(NXRiffNote& entry, bool toStrings);
    void copyNoteOnString(int32_t step, int32_t row, int32_t offset);
    void cutInterMeasureNote(int32_t measure, int32_t row, bool keepOutside);

    /** Message thread: the current riff copied under the lock (allocates; the audio thread only
        tries the lock meanwhile). */
    NXRiff riffCopy();
    /** Message thread: an edited copy becomes the current riff. The copy is made before the lock,
        which is held only for a swap; the replaced notes are freed here, after the lock. When the
        measure count changed, the grid follows it. Returns the new riff version. */
    uint32_t publishRiff(const NXRiff& edited);
    /** Any thread: a number that changes with every replacement or edit of the current riff
        (loads, undo and redo, the dice, import, publishRiff), so an editor knows its copy is stale. */
    uint32_t riffVersionNow() const noexcept { return riffVersion.load(std::memory_order_acquire); }
    /** Any thread: the step that sounded last while the riffer plays (-1 before the first). */
    int32_t lastPlayedStep() const noexcept { return playedStep.load(std::memory_order_relaxed); }

    // Edit history.
    void riffModified();
    /** Restarts the undo history with the current riff, marked saved; a riff restored with its
        unsaved edits (saved false) keeps its unsaved mark. */
    void riffInital(bool saved = true);
    /** One step back or forward; false (the editor plays its alert sound) when there is none. */
    bool undo();
    bool redo();
    size_t snapshotCount() const noexcept { return history.size(); }
    int32_t snapshotIndex() const noexcept { return historyIndex; }
    const NXRiff& snapshot(size_t index) const { return history[index]; }

    // Dice.
    void dice();
    void setDiceScaleKey(int32_t key);

    // MIDI import.
    void convertMidiToRiff(const juce::String& path, int32_t startMeasure, bool chordTrackMode, int32_t fretPosition,
                           bool halveTimes);
    /** As convertMidiToRiff, from a file already read (the caller checked its size). */
    void convertMidiToRiff(const juce::MidiFile& file, int32_t startMeasure, bool chordTrackMode, int32_t fretPosition,
                           bool halveTimes);

    NXRecursiveMutex lock;
    int32_t timeSignature = 0;
    int32_t quantize = 0;
    int32_t stepTicks = 0;
    int32_t swing = 0;
    int32_t velocityHumanize = 0;
    int32_t velocityPercent = 100;
    int32_t durationPercent = 100;
    /** Set by whichever thread loads or edits a riff (a host's state restore among them), read by the
        audio thread and the riff grid: atomic, so no reader ever sees it half written. */
    std::atomic<int32_t> totalSteps { 0 };
    int32_t stepsPerMeasure = 0;
    int32_t stringCount = maxStrings;
    /** The control module's open-string notes, read at the time of use. */
    int* openStrings;
    /** Zero-based MIDI channel per string (the instrument's MIDI out map); null: channel 1. */
    const int* stringChannels = nullptr;
    int32_t manualKeyBase = 36;
    int32_t exportMode = 1;
    bool exportHumanize = true;
    /** Where playback starts: the riff editor's first selected note (message thread writes it, the
        audio thread's turnOn reads it). */
    std::atomic<int32_t> startStep { 0 };
    bool strumModeSet = false;
    std::array<bool, maxStrings> legatoArmed {};
    NXRiff* riff = nullptr;
    /** Message thread: the riff the editing calls work on instead of `riff` (null: `riff`). */
    NXRiff* editTarget = nullptr;
    int32_t newNoteVelocity = 70;
    bool metronomeOn = false;
    int32_t metronomeSound = 0;
    int32_t metronomeVelocity = 100;
    int32_t diceNotesPerMeasure = 7;
    int32_t diceKey = 0;
    NXScale diceScale;
    int32_t diceStyle = 0;
    int32_t diceVelocityVariation = 20;
    bool diceRecord = true;
    NXPluginExtAPI* pluginApi;
    NXInstrument* instrument;
    KRLocalPluginController* controller;
    NXAutoModWheel* vibratoWheel;
    NXStrummer* strummer;
    /** The chord a chord-track import reads (message thread): the bank's copy of the chord the
        strummer follows, since the strummer's own belongs to the audio thread. Unset: the strummer's. */
    std::function<NXChordV1()> importChord;

protected:
    /** Hands a finished message to the control module, MIDI out and the voices. */
    void sendMessage(NXCtrlMsg& msg) noexcept;
    /** A note event as if it came from the host; the control module fills the message. */
    void sendEvent(bool noteOn, int key, int velocity) noexcept;

private:
    /** The riff the editing calls change. */
    NXRiff* edited() const noexcept { return editTarget != nullptr ? editTarget : riff; }
    void riffReplaced() noexcept { riffVersion.fetch_add(1, std::memory_order_acq_rel); }

    std::atomic<uint32_t> riffVersion { 0 };
    std::atomic<int32_t> playedStep { -1 };

    /** Pools for the sub-clocks of one step: sized for six strings with bends, delayed note-offs and
        slide outs, so a running riff never allocates. A clock is free while it is off. */
    static constexpr int pitchWheelPoolSize = 12;
    static constexpr int delayPoolSize = 24;
    static constexpr size_t maxBendPoints = 64;

    std::vector<NXRiff> history;
    int32_t historyIndex = 0;
    /** A grid asked for by another thread; the clock fields are the audio thread's. */
    std::atomic<bool> gridRequested { false };
    std::atomic<double> requestedInterval { 1.0 };
    std::atomic<double> requestedMultiplier { 0.25 };
    std::vector<std::unique_ptr<NXAutoPitchWheel>> pitchWheels;
    std::array<NXCtrlMsgDelay, delayPoolSize> delays;
    /** The chord the strummer plays for a chord-track entry: the frets the riff's strings hold. */
    NXChordV1 strumChord;

    // Playback, one step at a time (NXRifferPlayback.cpp).
    void playStep(int64_t k);
    void playFxLine(int32_t c, int32_t p);
    bool startChordIfDue(int64_t k, int32_t c, int32_t p);
    void startChord(int64_t k, int32_t c, int32_t p, const NXRiffNote& entry);
    /** Starts the strummer on the frets the strings hold where a chord entry begins. */
    void strum(const NXRiffNote& entry);
    void playStringNoteOns(int32_t c, std::array<int32_t, maxStrings>& lastFret);
    void playStringNoteOffs(int32_t c, int32_t p, bool chordStarted, const std::array<int32_t, maxStrings>& lastFret);
    void clickMetronome(int64_t k);
    bool endsBefore(const NXRiffNote& note, int32_t c, int32_t p) const noexcept;
    int32_t humanisedVelocity(int32_t velocity) const noexcept;
    /** The note's sounding length in percent, after the riffer's duration proportion. */
    int32_t soundingPercent(const NXRiffNote& note) const noexcept;
    void startPitchWheel(const NXRiffNote& note);
    void startVibrato(const NXRiffNote& note);
    void startDelay(const NXCtrlMsg* msg, const NXMidiEvent* event, double delayInterval, bool immediate,
                    bool shouldFollowHost);
    void raiseFlag(int index) noexcept;
    /** Stops a note that an edit removes while the riff plays. */
    void silence(const NXRiffNote& note, int32_t row);

    // Export (NXRifferExport.cpp).
    struct ExportState;
    void exportStep(juce::MidiMessageSequence& sequence, ExportState& state, int32_t s);
    void exportNoteMidi(juce::MidiMessageSequence& sequence, const NXRiffNote& note, int32_t row, double keyTime,
                        double noteTime, double strumOffset, double swingTicks, bool chordStarts);
    void exportBend(juce::MidiMessageSequence& sequence, const NXRiffNote& note, double noteTime) const;
    void exportVibrato(juce::MidiMessageSequence& sequence, const NXRiffNote& note, double noteTime) const;
    int32_t exportVelocity(int32_t velocity) const noexcept;

    // Import (NXRifferImport.cpp).
    /** Cuts a note that sounds into the step; false when a note of the row begins there. */
    bool makeRoomAt(int32_t row, int32_t step);
    void growUntilNextNote(int32_t row, NXRiffNote& note, int32_t lastStep);
    void importNote(int32_t row, int32_t begin, int32_t lastStep, int32_t fret, int32_t velocity, int32_t fx);
    void importStrum(int key, int32_t begin, int32_t lastStep, int32_t velocity, const NXChordV1* chord);

    // Dice (NXRifferDice.cpp).
    int32_t diceEventCount() const;
    const std::array<int32_t, 32>& diceWeights() const noexcept;
    /** A weighted, unused step of the first measure, or -1 when none is left. */
    int32_t dicePosition(const std::vector<bool>& used) const;
    int32_t diceVelocity() const noexcept;
    void diceStrums(const NXChordV1& chord, int32_t events, std::vector<bool>& used);
    void diceArpeggio(const NXChordFrets& frets, int32_t events, std::vector<bool>& used);
    void diceExtendNotes();
    void diceRepeatMeasure();
};
