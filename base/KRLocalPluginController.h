#pragma once
#include "base/NXPluginController.h"

class NXRiffer;

/** The product's controller: 24 refresh flags, and the commands the pages send.
    Commands run on the audio thread at the end of a block, each by a small handler chosen by its
    code. Those that read files or rebuild the riff (pattern and riff files, the dice) must not run
    there: the audio thread passes them on through a lock-free queue to the message thread, whose
    timer runs them under the generator's lock; the audio thread only ever tries that lock.
    The rooms that send the commands and raise the flags see this declaration; the commands are
    carried out against the processor by shell/KRLocalPluginController.cpp, on the floor above them. */
class KRLocalPluginController : public NXPluginController
{
public:
    /** Refresh request: the host tempo or time-signature denominator changed. */
    static constexpr int tempoFlag = 0;
    /** Commands: the strum sequencer's play switch on and off. */
    static constexpr int32_t sequencerOnCommand = 6;
    static constexpr int32_t sequencerOffCommand = 7;
    /** Commands: previous, next and current strum pattern file. */
    static constexpr int32_t previousPatternCommand = 8;
    static constexpr int32_t nextPatternCommand = 9;
    static constexpr int32_t reloadPatternCommand = 10;
    /** Commands: the riffer's play switch on and off. */
    static constexpr int32_t riffOnCommand = 11;
    static constexpr int32_t riffOffCommand = 12;
    /** Commands: previous, next and current riff file; roll the dice. */
    static constexpr int32_t previousRiffCommand = 13;
    static constexpr int32_t nextRiffCommand = 14;
    static constexpr int32_t reloadRiffCommand = 15;
    static constexpr int32_t diceCommand = 16;
    /** Command: strum the chord-track entry that begins at step auxValue1 of the current riff. */
    static constexpr int32_t chordPreviewCommand = 17;
    /** Command: stop the riffer whatever is being loaded (a state restore). */
    static constexpr int32_t riffStopCommand = 29;
    /** Commands of the tab page. */
    static constexpr int32_t firstTabCommand = 18;
    static constexpr int32_t lastTabCommand = 26;
    /** Refresh request: a strum pattern was loaded. */
    static constexpr int patternLoadedFlag = 18;
    /** Refresh requests of the state and preset loaders: a tab file, the sample set, the EQ view,
        the effects view, the amp view (no refresh of its own) and the fretboard. */
    static constexpr int tabLoadedFlag = 11;
    /** Refresh request of the tab player: its position moved. */
    static constexpr int tabPositionFlag = 10;
    static constexpr int sampleSetFlag = 19;
    static constexpr int eqViewFlag = 20;
    static constexpr int fxViewFlag = 21;
    static constexpr int ampViewFlag = 22;
    static constexpr int fretboardFlag = 15;
    /** Refresh requests of the control module for the window's neck: the pick's down and up
        strokes and its jump to the last string played, the dialogs' always-on-top option, the
        sounding strings, the articulation (harmonics picture) and the forced-string marker. */
    static constexpr int downStrokeFlag = 2;
    static constexpr int upStrokeFlag = 3;
    static constexpr int pickStringFlag = 4;
    static constexpr int onTopFlag = 12;
    static constexpr int stringsFlag = 13;
    static constexpr int articulationFlag = 14;
    static constexpr int stringMarkerFlag = 16;
    /** The main page reads the keyboard and key-switch state again. */
    static constexpr int keyboardStateFlag = 17;
    /** Requests of the settings window: repaint the riff page (its note display changed), and give
        the on-screen keyboard the chosen skin. */
    static constexpr int riffRepaintFlag = 8;
    static constexpr int keyboardSkinFlag = 9;
    /** Request of the settings window: the OpenGL switch changed; the effects page follows at once. */
    static constexpr int openGLSwitchFlag = 1;

    explicit KRLocalPluginController(Zorv3AudioProcessor* owner);
    ~KRLocalPluginController() override;

    void processProcUpdate() override;
    void processGuiUpdate() override;

protected:
    /** The audio thread passes the file commands (patterns, riffs, the dice) on to the message
        thread's timer; while no audio runs nothing would, so a page's file command runs at once on
        the message thread, as the timer runs it, under the same locks. */
    bool runWithoutAudio(const NXCtrlMsg& msg) override;
    /** Whether blocks come that drain the command queue. */
    virtual bool audioRuns() const;

private:
    static bool isFileCommand(int32_t type) noexcept;
    /** Audio thread: one command. */
    void executeCommand(NXCtrlMsg& msg);
    void executeTabCommand(NXCtrlMsg& msg);
    void previewChord(const NXCtrlMsg& msg);
    /** Message thread: one command the audio thread passed on. */
    void executeFileCommand(const NXCtrlMsg& msg);
    void stepPattern(int direction);
    void stepRiff(int direction);
    void rollDice();

    NXLockFreeQueue<NXCtrlMsg, 64> fileCommandQueue;
};
