#pragma once
// The framework's keyboard state, which the editor's keyboard draws and writes into.
//
// The framework merges keyboard and host notes under its own lock. The audio thread must not wait
// for the editor, so here the two sides meet through lock-free queues instead: mergeBlock (audio
// thread) hands the block's host notes to the message thread and adds the notes played on the
// editor's keyboard to the block; showHostNotes (message thread, the controller's timer) applies the
// host notes to the keys and tells the listeners. The editor's keys follow the host within a timer
// period.

#include "platform/NXLockFreeQueue.h"
#include <juce_audio_basics/juce_audio_basics.h>

class NXMidiKeyboardState : public juce::MidiKeyboardState, private juce::MidiKeyboardState::Listener
{
public:
    NXMidiKeyboardState();
    virtual ~NXMidiKeyboardState();

    /** Audio thread. Queues the host's note events of the block for the keys and adds the editor
        keyboard's notes since the last block, spread over it in proportion to when they were played. */
    void mergeBlock(juce::MidiBuffer& buffer, int numSamples) noexcept;

    /** Message thread. Shows the host's notes queued since the last call on the keys. */
    void showHostNotes();

private:
    struct KeyEvent
    {
        juce::uint8 bytes[3] {};
        juce::uint32 timeMs = 0;
    };
    static constexpr int queueSize = 512;

    void handleNoteOn(juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff(juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void queueEditorNote(const juce::MidiMessage& message);
    void addEditorNotes(juce::MidiBuffer& buffer, int numSamples) noexcept;

    NXLockFreeQueue<KeyEvent, queueSize> hostNotes;
    NXLockFreeQueue<KeyEvent, queueSize> editorNotes;
    /** The audio thread's copy of the editor notes of one block, read twice to spread them. */
    std::array<KeyEvent, queueSize> blockNotes;
    /** Set while host notes are applied, so that the listener does not send them back as editor notes. */
    bool showingHostNotes = false;
    juce::MidiBuffer shownEvents;
};
