#pragma once
// The curve through which a knob drives a value: three knob positions with three outputs, read
// linearly or evenly in decibels between them (the latter suits frequencies and Q factors).
// Spans and decibel values are precomputed so that a reading costs a few flops.

/** 10^(dB/20), and exactly 0 at -100 dB or below. */
float decibelsToGain(float dB) noexcept;
/** 20 log10(y), never below -100, and -100 for y <= 0. */
float gainToDecibels(float y) noexcept;

struct GainHelperV2
{
    GainHelperV2() = default;
    GainHelperV2(float inMin, float inMid, float inMax, float outMin, float outMid, float outMax) noexcept;

    float linearReading(float v) const noexcept;
    float decibelReading(float v) const noexcept;
    /** The same shape with its middle output moved to 0: how links store their curves. */
    GainHelperV2 centred() const noexcept;
    /** The same shape with every output raised by x. */
    GainHelperV2 shifted(float x) const noexcept;

    float inMin = 0, inMid = 0, inMax = 0;
    float outMin = 0, outMid = 0, outMax = 0;
    float inSpanLo = 0, inSpanHi = 0;
    float outSpanLo = 0, outSpanHi = 0;
    float dBMin = 0, dBMid = 0;
    float dBSpanLo = 0, dBSpanHi = 0;
};
