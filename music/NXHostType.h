#pragma once

// The kind of host application that loaded the plug-in, detected once when the library is loaded.

#include <juce_audio_processors/juce_audio_processors.h>

extern const juce::PluginHostType HOST_TYPE;
