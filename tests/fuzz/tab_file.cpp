// The tab files' front door: what a user drops or a project names goes through the choice of reader
// (by the extension, a container's magic or the version block) before any reader sees it. The first
// byte stands for the file's extension; the rest is the file. A song that loads plays its first
// measures through the tab player and the voices.
#include "FuzzProcessor.h"
#include "tab/NXTabFileReader.h"
#include "tab/NXTabPlayer.h"

namespace
{
constexpr int playedBlocks = 32; // eight beats at the harness's pace
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zorvfuzz::preparedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const extensions[] = { "gp3", "gp4", "gp5", "gpx", "GPX", "" };
    const juce::String extension = extensions[data[0] % 6];
    auto result = NXTabFileReader::readBytes(extension, data + 1, size - 1);
    // A refusal always says why.
    if (result.song == nullptr && result.error.isEmpty())
        __builtin_trap();
    auto* processor = &zorvfuzz::preparedProcessor();
    auto& player = processor->getControlModule().getTabPlayer();
    if (result.song == nullptr || !player.setSong(std::move(*result.song)) || !player.startOrStop(true))
        return 0;
    for (int block = 0; block < playedBlocks; ++block)
        zorvfuzz::playStep(*processor);
    player.startOrStop(false);
    processor->getInstrument().reset();
    return 0;
}
