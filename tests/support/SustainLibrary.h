#pragma once
// For tests that hear what an editor widget plays: a generated library holding only the sustained
// notes of the six strings, named as the instance's library folder while it lives, a processor's
// load of it, and the render of a processor's blocks as one mono signal. Header-only, so the unit
// and window tests share it.

#include "TestEnvironment.h"
#include "ZorvLibraryMaker.h"
#include "shell/Zorv3AudioProcessor.h"
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

namespace zorvtest
{
class SustainLibrary
{
public:
    SustainLibrary() : folder(freshTempFolder("zorv-sustain"))
    {
        removeSettings();
        ZorvMakeOptions options;
        options.sets = { "ZORVNk" };
        options.onlyGroups = { 83, 84, 85, 86, 87, 88 };
        made = ZorvLibraryMaker::make(folder, options).at(0).ok;
        juce::StringPairArray keys;
        keys.set("InstDir", folder.getFullPathName());
        writeSettings("inst", keys);
    }
    ~SustainLibrary()
    {
        removeSettings();
        folder.deleteRecursively();
    }

    const juce::File folder;
    bool made = false;
};

/** A processor made while the library lives, with the library loaded and prepared to play. */
inline ::testing::AssertionResult loadedAndPrepared(Zorv3AudioProcessor& processor, double rate, int blockSize)
{
    processor.waitUntilLoaded();
    if (processor.getLoadStatusText() != "Success")
        return ::testing::AssertionFailure() << "the library did not load: " << processor.getLoadStatusText();
    processor.prepareToPlay(rate, blockSize);
    return ::testing::AssertionSuccess();
}

/** Renders whole blocks covering the given seconds, left plus right. */
inline std::vector<float> renderMono(juce::AudioProcessor& processor, double seconds, double rate, int blockSize)
{
    std::vector<float> mono;
    juce::AudioBuffer<float> buffer(2, blockSize);
    for (int done = 0; done < static_cast<int>(seconds * rate); done += blockSize)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
        for (int i = 0; i < blockSize; ++i)
            mono.push_back(buffer.getSample(0, i) + buffer.getSample(1, i));
    }
    return mono;
}
} // namespace zorvtest
