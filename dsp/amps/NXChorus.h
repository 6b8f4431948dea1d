#pragma once
// The Jazz 120's stereo chorus: two interpolating delay lines around a base of 6000 samples, each
// read at a position swept by its own sine (the second 1.1111 times faster), added at half level
// to the dry signal. Only the left input feeds the lines; the right output gets the second line.
//
//   left  line: base · 0.707 · (1 + depth · sin1)      L = xL + 0.5 · line1(xL)
//   right line: base · 0.5   · (1 − depth · sin2)      R = xR + 0.5 · line2(xL)
//
// Each instance keeps its own sample rate for its oscillators: STK's one global rate would let a
// second plug-in instance at another rate retune this one. The STK delay lines and sine tables are
// used as they are (their oscillators told to ignore global rate changes).
//
// Threads: process, setSampleRate, reset and the depth and speed setters run on the audio thread
// (the parameter list posts them); nothing here allocates after construction.

#include "dsp/framework/AmpProcessor.h"
#include <stk/DelayL.h>
#include <stk/SineWave.h>

class NXChorus : public AmpProcessor
{
public:
    static constexpr float baseDelay = 6000.0f;
    static constexpr float secondOscillatorRatio = 1.1111f;

    NXChorus();

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    /** A positive rate that differs keeps the oscillators' frequency in Hz; delays stay in samples. */
    void setSampleRate(float rate) noexcept override;
    /** Clears both lines and the last outputs; the oscillators keep their phase. */
    void reset() noexcept override;

    /** The modulation depth, limited to 0..0.3. */
    void setModDepth(float depth) noexcept;
    /** The first oscillator's frequency in Hz, limited to 0.001..0.3. */
    void setModFrequency(float hz) noexcept;
    float getModDepth() const noexcept { return depth; }
    float getModFrequency() const noexcept { return frequency; }

    /** The knob laws of "AMP-JC120-Depth" and "AMP-JC120-Speed" (0..10). */
    static float depthForKnob(float v) noexcept;
    static float speedForKnob(float v) noexcept;

private:
    /** One chorus step on x: the two lines' outputs. */
    void step(float x, float& left, float& right) noexcept;
    void tuneOscillators() noexcept;

    stk::DelayL lines[2];
    stk::SineWave oscillators[2];
    float depth = 0.05f;
    float frequency = 0.1f;
    float rate = 44100.0f;
};
