// Standard MIDI files arrive from users (riff import) and from the offline host.
#include "FuzzEnvironment.h"
#include <juce_audio_basics/juce_audio_basics.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zorvfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    juce::MemoryInputStream input(data, size, false);
    juce::MidiFile file;
    if (file.readFrom(input))
        file.convertTimestampTicksToSeconds();
    return 0;
}
