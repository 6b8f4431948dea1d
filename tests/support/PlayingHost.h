#pragma once
// A host whose transport plays in 4/4 at a tempo: the test moves `ppq` on after each block.

#include <juce_audio_processors/juce_audio_processors.h>

namespace zorvtest
{
class PlayingHost : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(bpm);
        info.setTimeSignature(TimeSignature { 4, 4 });
        info.setPpqPosition(ppq);
        info.setIsPlaying(true);
        return info;
    }

    double ppq = 0.0;
    double bpm = 90.0;
};
} // namespace zorvtest
