// Packed sample files come from a library folder on disk; a damaged file must be refused or read
// within its bounds, whatever its header claims.
#include "FuzzEnvironment.h"
#include "engine/NXDBFile.h"
#include "engine/NXPackedWavFile.h"
#include <vector>

namespace
{
juce::File folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = zorvfuzz::scratchFolder("packed");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    // The first four bytes choose the reader's arguments; the rest is the file.
    const uint64_t cue = data[0];
    const int useLoop = data[1] % 3;
    const int loopStart = data[2] * 16;
    const int loopEnd = loopStart + data[3] * 16;
    folder.getChildFile("fuzz.pack").replaceWithData(data + 4, size - 4);

    NXDBFile file("ZORVNk", "fuzz.pack", folder.getFullPathName().toStdString());
    if (!file.acquire())
        return 0;
    NXPackedWavFile sample;
    if (sample.readHeader(&file, 0, cue))
    {
        std::vector<float> frames(static_cast<size_t>(4096 * sample.getNumChannels()));
        for (uint64_t start : { uint64_t { 0 }, sample.getNumFrames() / 2, sample.getNumFrames() })
            sample.readFrames(frames.data(), start, 4096, useLoop, loopStart, loopEnd);
    }
    file.release();
    return 0;
}
