/*
 * Turns the render's sample count into the position a plug-in reads: samples become seconds at the
 * fixed rate, and the tempo map turns seconds into quarter notes and tempo.
 */
#include "tools/zorv-render/RenderPlayHead.h"
#include <cmath>

// The map is held by reference, so it must outlive the play head.
RenderPlayHead::RenderPlayHead(const TempoMap& map, TimeSignature signature, double rate)
    : tempoMap(map), timeSignature(signature), sampleRate(rate)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> RenderPlayHead::getPosition() const
{
    const double seconds = static_cast<double>(timeInSamples) / sampleRate;
    const double ppq = tempoMap.ppqAtSeconds(seconds);
    // One signature for the whole song, so bars are evenly spaced from the start.
    const double quartersPerBar = timeSignature.numerator * 4.0 / timeSignature.denominator;

    PositionInfo info;
    info.setIsPlaying(true);
    info.setBpm(tempoMap.bpmAtSeconds(seconds));
    info.setTimeSignature(timeSignature);
    info.setTimeInSamples(timeInSamples);
    info.setTimeInSeconds(seconds);
    info.setPpqPosition(ppq);
    // In 6/8 a bar is 3 quarters, so ppq 7.5 gives bar start 6 and bar count 2, counted from zero.
    info.setPpqPositionOfLastBarStart(std::floor(ppq / quartersPerBar) * quartersPerBar);
    info.setBarCount(static_cast<juce::int64>(std::floor(ppq / quartersPerBar)));
    return info;
}
