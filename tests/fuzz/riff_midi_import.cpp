// MIDI files dropped on the riff editor or imported into it come from users: any bytes must
// import as a riff or leave it empty, never crash or hang, and the riff must play and export again.
#include "FuzzProcessor.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zorvfuzz::preparedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* processor = &zorvfuzz::preparedProcessor();
    auto& riffer = processor->getControlModule().riffer;
    juce::MemoryInputStream input(data, size, false);
    juce::MidiFile file;
    if (!file.readFrom(input, true))
        return 0;
    const bool chordTrack = size % 2 == 1;
    riffer.convertMidiToRiff(file, static_cast<int>(size % 3), chordTrack, static_cast<int>(size % 7), chordTrack);
    riffer.setTimeSignature(riffer.timeSignature);
    zorvfuzz::playRiff(*processor);
    riffer.generateFile();
    return 0;
}
