#pragma once
// The plug-in's entry for JUCE's format clients.

#include <juce_audio_processors/juce_audio_processors.h>

/** The processor that createPluginFilter last made on the calling thread (nullptr once taken): a
    format entry that calls a client's instantiate learns the client's processor this way. */
juce::AudioProcessor* takeProcessorCreatedOnThisThread() noexcept;

/** While it lives, createPluginFilter on this thread makes instances that are only described (the
    LV2 bundle's description, written at build time): they load no sample library and no tab. */
class ScopedDescribingOnly
{
public:
    ScopedDescribingOnly() noexcept;
    ~ScopedDescribingOnly();
    ScopedDescribingOnly(const ScopedDescribingOnly&) = delete;
    ScopedDescribingOnly& operator=(const ScopedDescribingOnly&) = delete;
};
