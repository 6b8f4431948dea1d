#pragma once
// The plug-in's entry for JUCE's format clients.

#include <juce_audio_processors/juce_audio_processors.h>

/** The processor that createPluginFilter last made on the calling thread (nullptr once taken): a
    format entry that calls a client's instantiate learns the client's processor this way. */
juce::AudioProcessor* takeProcessorCreatedOnThisThread() noexcept;
