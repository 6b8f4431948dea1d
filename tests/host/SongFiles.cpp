#include "SongFiles.h"

namespace zorvtest
{
void writeMidiFile(const juce::File& file, const juce::MidiMessageSequence& track, int ticksPerQuarter)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(ticksPerQuarter);
    midi.addTrack(track);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    midi.writeTo(stream);
}

juce::MidiMessage tempoAt(double tick, double bpm)
{
    return at(tick, juce::MidiMessage::tempoMetaEvent(juce::roundToInt(60'000'000.0 / bpm)));
}

juce::MidiMessage at(double tick, juce::MidiMessage message)
{
    message.setTimeStamp(tick);
    return message;
}
} // namespace zorvtest
