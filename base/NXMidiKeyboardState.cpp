/*
 * Joins two note streams that cross between the audio and message threads. The object listens to
 * itself, so a key pressed in the editor comes back through handleNoteOn or handleNoteOff and is
 * queued for the next mergeBlock. Host notes go the other way and reach the same callbacks, where
 * showingHostNotes stops them from being queued again.
 */
#include "base/NXMidiKeyboardState.h"

NXMidiKeyboardState::NXMidiKeyboardState()
{
    addListener(this);
}

NXMidiKeyboardState::~NXMidiKeyboardState()
{
    removeListener(this);
}

void NXMidiKeyboardState::mergeBlock(juce::MidiBuffer& buffer, int numSamples) noexcept
{
    for (const auto metadata : buffer)
    {
        const auto* data = metadata.data;
        // Shorter messages get status 0 and are skipped, so data[2] is read only where it exists.
        const int status = metadata.numBytes == 3 ? data[0] & 0xF0 : 0;
        const bool allNotesOff = status == 0xB0 && data[1] == 123;
        if (status == 0x80 || status == 0x90 || allNotesOff)
            hostNotes.push({ { data[0], data[1], data[2] }, 0 });
    }
    addEditorNotes(buffer, numSamples);
}

void NXMidiKeyboardState::addEditorNotes(juce::MidiBuffer& buffer, int numSamples) noexcept
{
    size_t count = 0;
    editorNotes.drain([&](const KeyEvent& event) { blockNotes[count++] = event; });
    if (count == 0)
        return;
    const auto first = blockNotes[0].timeMs;
    // The added 1 keeps the divisor above zero when all notes share a millisecond. Notes at 0, 5
    // and 9 ms give a span of 10 and, in a block of 512, positions 0, 256 and 461.
    const double span = static_cast<double>(blockNotes[count - 1].timeMs - first) + 1.0;
    for (size_t i = 0; i < count; ++i)
    {
        const double share = static_cast<double>(blockNotes[i].timeMs - first) / span;
        // Rounding can reach numSamples itself, hence the limit.
        const int position = juce::jlimit(0, numSamples - 1, juce::roundToInt(share * numSamples));
        buffer.addEvent(blockNotes[i].bytes, 3, position);
    }
}

void NXMidiKeyboardState::showHostNotes()
{
    shownEvents.clear();
    hostNotes.drain([&](const KeyEvent& event) { shownEvents.addEvent(event.bytes, 3, 0); });
    if (shownEvents.isEmpty())
        return;
    const juce::ScopedValueSetter<bool> showing(showingHostNotes, true);
    processNextMidiBuffer(shownEvents, 0, 1, false);
}

void NXMidiKeyboardState::handleNoteOn(juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    queueEditorNote(juce::MidiMessage::noteOn(channel, note, velocity));
}

void NXMidiKeyboardState::handleNoteOff(juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    queueEditorNote(juce::MidiMessage::noteOff(channel, note, velocity));
}

void NXMidiKeyboardState::queueEditorNote(const juce::MidiMessage& message)
{
    if (showingHostNotes)
        return;
    const auto* data = message.getRawData();
    editorNotes.push({ { data[0], data[1], data[2] }, juce::Time::getMillisecondCounter() });
}
