#pragma once
// The transport an offline render shows the plug-in: always playing, moving block by block through
// the song's tempo map. The render loop sets the position before each block; the plug-in reads it
// from inside processBlock on the same thread.

#include "tools/zorv-render/TempoMap.h"
#include <juce_audio_basics/juce_audio_basics.h>

class RenderPlayHead : public juce::AudioPlayHead
{
public:
    RenderPlayHead(const TempoMap& tempoMap, TimeSignature timeSignature, double sampleRate);

    void setTimeInSamples(juce::int64 samples) { timeInSamples = samples; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    const TempoMap& tempoMap;
    const TimeSignature timeSignature;
    const double sampleRate;
    juce::int64 timeInSamples = 0;
};
