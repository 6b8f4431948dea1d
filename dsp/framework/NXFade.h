#pragma once
// Precomputed fade curves of a fixed length (0.1 s unless the owner chooses another time),
// linear or evenly spaced in decibels (-180 dB to 0 dB), with a play position that owners advance
// block by block: -1 is idle, 0 starts a fade. The curves are taken again only when the rate or time
// changes (prepareToPlay), never while processing; fades alike share them (FadeCurve).
//
//   crossfade over L samples:   rising  0 ......./ 1
//                               falling 1 \....... 0

#include "dsp/framework/FadeCurve.h"
#include <juce_dsp/juce_dsp.h>

class NXFade
{
public:
    NXFade(float fadeTime, FadeType type);
    virtual ~NXFade() = default;

    /** Length := (int)(rate · fade time) and the curves rebuilt. A rate that would leave one
        sample or less is refused: false, and the fade keeps its rate, length and curves. */
    virtual bool setSampleRate(float rate);
    /** A new fade time at the current rate; refused like a rate when too short. */
    bool setFadeTime(float seconds);

    bool isRunning() const noexcept { return position >= 0; }
    void start() noexcept { position = 0; }
    void stop() noexcept { position = -1; }

    int position = -1;
    int length;
    float fadeTime;
    float sampleRate = 44100.0f;
    FadeType type;

protected:
    virtual void buildCurves() = 0;
    /** Advances the position by m samples; idle at the end. */
    void advance(int m) noexcept;
    void fillRising(FadeCurve& curve) const { curve = FadeCurve::rising(length, type); }
    void fillFalling(FadeCurve& curve) const { curve = FadeCurve::falling(length, type); }
};

class NXFadeIn : public NXFade
{
public:
    explicit NXFadeIn(FadeType type, float fadeTime = 0.1f);
    FadeCurve rising;

protected:
    void buildCurves() override { fillRising(rising); }
};

class NXFadeOut : public NXFade
{
public:
    explicit NXFadeOut(FadeType type, float fadeTime = 0.1f);
    /** Multiplies both channels by the falling curve while it lasts, then silences the rest. */
    void processStereo(juce::dsp::AudioBlock<float>& block, int numSamples) noexcept;
    FadeCurve falling;

protected:
    void buildCurves() override { fillFalling(falling); }
};

class NXCrossFade : public NXFade
{
public:
    NXCrossFade(float fadeTime, FadeType type);

    /** io := io · falling + in · rising on two channels (in is scaled in place); after the fade's
        end io takes in unchanged. */
    void process(int numSamples, float* const* in, float* const* io) noexcept;
    /** The same on one channel from sample start to the block's end; in is left as it was. */
    void processMono(const juce::dsp::AudioBlock<float>& in, juce::dsp::AudioBlock<float>& out, int start) noexcept;

    FadeCurve rising, falling;

protected:
    void buildCurves() override
    {
        fillRising(rising);
        fillFalling(falling);
    }
};
