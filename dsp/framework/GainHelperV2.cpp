/*
 * Maps a knob position to an output through two segments that meet at a middle point, either
 * linearly or by interpolating in decibels and converting back. Spans and decibel values are
 * worked out in the constructor, and centred and shifted go through it again so that these match
 * the moved outputs.
 */
#include "dsp/framework/GainHelperV2.h"
#include <juce_audio_basics/juce_audio_basics.h>

float decibelsToGain(float dB) noexcept
{
    return juce::Decibels::decibelsToGain(dB, -100.0f);
}

float gainToDecibels(float y) noexcept
{
    return juce::Decibels::gainToDecibels(y, -100.0f);
}

// The decibel spans are computed from dBMid and dBMin, so those two must stay declared before them
// in the struct.
GainHelperV2::GainHelperV2(float inLo, float inM, float inHi, float outLo, float outM, float outHi) noexcept
    : inMin(inLo), inMid(inM), inMax(inHi), outMin(outLo), outMid(outM), outMax(outHi), inSpanLo(inM - inLo),
      inSpanHi(inHi - inM), outSpanLo(outM - outLo), outSpanHi(outHi - outM), dBMin(gainToDecibels(outLo)),
      dBMid(gainToDecibels(outM)), dBSpanLo(dBMid - dBMin), dBSpanHi(gainToDecibels(outHi) - dBMid)
{
}

float GainHelperV2::linearReading(float v) const noexcept
{
    // The end checks clamp positions outside the range, and they also keep a half of zero width
    // from reaching its division.
    if (v <= inMin)
        return outMin;
    if (v >= inMax)
        return outMax;
    if (v <= inMid)
        return outMin + (v - inMin) / inSpanLo * outSpanLo;
    return outMid + (v - inMid) / inSpanHi * outSpanHi;
}

float GainHelperV2::decibelReading(float v) const noexcept
{
    if (v <= inMin)
        return outMin;
    if (v >= inMax)
        return outMax;
    // With inputs 0, 5, 10 and outputs 100, 1000, 10000, position 2.5 lies halfway between 40 and
    // 60 dB; 50 dB gives about 316, where the linear reading gives 550.
    const float x = v <= inMid ? dBMin + (v - inMin) / inSpanLo * dBSpanLo : dBMid + (v - inMid) / inSpanHi * dBSpanHi;
    return x > -100.0f ? std::pow(10.0f, x / 20.0f) : 0.0f;
}

GainHelperV2 GainHelperV2::centred() const noexcept
{
    return { inMin, inMid, inMax, outMin - outMid, 0.0f, outMax - outMid };
}

GainHelperV2 GainHelperV2::shifted(float x) const noexcept
{
    return { inMin, inMid, inMax, outMin + x, outMid + x, outMax + x };
}
