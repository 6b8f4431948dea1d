#pragma once
// One prepared processor per fuzz target, built on first use, for targets that feed a reader of
// the parameter list: the chord bank and pattern readers act as they do once a host has prepared.
// It plays a small generated library (tagged sustained notes of the six strings), so that whatever a
// target loaded reaches the voices: playStep renders a block of the instrument after each step of
// a player, and a block that hangs is a timeout, one that leaves a value of no number a crash.

#include "FuzzEnvironment.h"
#include "ZorvLibraryMaker.h"
#include "base/NXProperty.h"
#include "shell/Zorv3AudioProcessor.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zorvfuzz
{
constexpr int blockFrames = 256;

inline Zorv3AudioProcessor& preparedProcessor()
{
    static Zorv3AudioProcessor* processor = []
    {
        const auto library = initialise().getChildFile("library");
        ZorvMakeOptions options;
        options.tagged = true; // half-second takes written without the synthesiser: made at once
        options.sets = { "ZORVNk" };
        options.onlyGroups = { 83, 84, 85, 86, 87, 88 };
        ZorvLibraryMaker::make(library, options);
        juce::XmlElement settings("plist");
        auto* keys = settings.createNewChildElement("dict");
        keys->createNewChildElement("key")->addTextElement("InstDir");
        keys->createNewChildElement("string")->addTextElement(library.getFullPathName());
        const auto settingsFile = NXProperty::getSettingsFile("inst", "ZORV");
        settingsFile.getParentDirectory().createDirectory();
        settings.writeTo(settingsFile, {});
        auto* made = new Zorv3AudioProcessor(); // never deleted: libFuzzer leaves through exit()
        // Prepared as far as the instrument goes: the amp's tables stay unmade, no input reaches them.
        made->getInstrument().setSampleRate(44100.0f);
        made->getInstrument().setSamplesPerBlock(blockFrames);
        made->waitUntilLoaded();
        made->getParameterList().firstPreparation = 1;
        // The clocks run at a fast host's pace (a quarter note in four blocks), so that a bend curve,
        // a strum or a note's length plays whole within the few blocks an input gets.
        made->getParameterList().timing.ppqPerSample = 1.0 / (4.0 * blockFrames);
        return made;
    }();
    // libFuzzer leaves through exit(): a sample set still loading then would read the framework's
    // statics as they are destroyed.
    static const bool waitsAtExit = []
    {
        std::atexit([] { preparedProcessor().waitUntilLoaded(); });
        return true;
    }();
    juce::ignoreUnused(waitsAtExit);
    return *processor;
}

/** One block of the instrument: its clocks tick and its voices play. */
inline void playStep(Zorv3AudioProcessor& processor)
{
    static juce::AudioBuffer<float> buffer(2, blockFrames);
    buffer.clear();
    processor.getInstrument().renderBlock(const_cast<float**>(buffer.getArrayOfWritePointers()), 2, blockFrames);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockFrames; ++i)
            if (!std::isfinite(buffer.getSample(channel, i)))
                __builtin_trap();
}

/** Some steps of the riff through the guitar logic and the voices, across the loop point. */
inline void playRiff(Zorv3AudioProcessor& processor)
{
    auto& riffer = processor.getControlModule().riffer;
    for (int n = 0; n < std::min(2 * riffer.totalSteps, 96); ++n)
    {
        riffer.eventIndex = n;
        riffer.onHit();
        playStep(processor);
    }
    processor.getInstrument().reset();
}
} // namespace zorvfuzz
