#pragma once
// The filter node of every pedal and amp model: one RBJFilter chosen by a type code, either a
// smoothed Butterworth low-pass, high-pass or band-pass (which glide over 2048 samples after each
// change) or a cookbook shelf or peak biquad (which switches coefficients at once). Frequency,
// gain and Q are each a base value plus the offsets of the knobs linked to them; a knob at its
// curve's middle adds nothing. The frequency is kept within 20..20000 Hz.

#include "dsp/filters/BiquadFilter.h"
#include "dsp/filters/DspFilter.h"
#include "dsp/framework/SingleValueControl.h"
#include <memory>

/** Presents a smoothed Butterworth object as an RBJFilter (the glide included). */
class NXAmpLHPFilter : public RBJFilter
{
public:
    explicit NXAmpLHPFilter(std::unique_ptr<Dsp::Filter> object) noexcept : object(std::move(object)) {}

    void process(int numSamples, float* const* channels) noexcept override { object->process(numSamples, channels); }
    void processMono(int numSamples, float* samples) noexcept override { object->processMono(numSamples, samples); }
    void process(int, const float*, float*, int) noexcept override {}
    void calculateMagnitudeResponse(const std::vector<float>&, std::vector<float>&) const override {}
    float magnitudeResponse(float) const noexcept override { return 0.0f; }
    void reset() noexcept override { object->reset(); }

    Dsp::Filter& getObject() noexcept { return *object; }

private:
    std::unique_ptr<Dsp::Filter> object;
};

struct NXAmpLPF : NXAmpLHPFilter
{
    NXAmpLPF() : NXAmpLHPFilter(std::make_unique<Dsp::LowPassSmoothed>(2048)) {}
};
struct NXAmpHPF : NXAmpLHPFilter
{
    NXAmpHPF() : NXAmpLHPFilter(std::make_unique<Dsp::HighPassSmoothed>(2048)) {}
};
struct NXAmpBPF : NXAmpLHPFilter
{
    NXAmpBPF() : NXAmpLHPFilter(std::make_unique<Dsp::BandPassSmoothed>(2048)) {}
};

class NXAmpFilter : public AmpProcessor, public LinkedToControls
{
public:
    enum Type
    {
        highPass = 0,
        lowShelf = 1,
        peak = 2,
        highShelf = 3,
        lowPass = 4,
        bandPass = 5
    };

    void createLPF(float sampleRate, float frequency, float unused, int order);
    void createHPF(float sampleRate, float frequency, float unused, int order);
    void createBPF(float sampleRate, float lowerEdge, float upperEdge, int order);
    void createPeakFilter(float sampleRate, float frequency, float q, float gainDb);
    void createLSF(float sampleRate, float frequency, float q, float gainDb);
    void createHSF(float sampleRate, float frequency, float q, float gainDb);

    void addFreqControl(SingleValueControl* control, const GainHelperV2& curve);
    void addQControl(SingleValueControl* control, const GainHelperV2& curve);
    /** The curve is stored centred (its middle output moved to 0). */
    void addGainControl(SingleValueControl* control, const GainHelperV2& curve);

    void setInitFreq(float f) noexcept;
    /** Sets the base gain in dB and re-evaluates the gain with the links' offsets on top. */
    void setInitGain(float dB) noexcept;
    /** Sets the base Q; a knob that later re-evaluates the filter keeps it. */
    void setInitQ(float q) noexcept;
    void updateFreqFromControls() noexcept;
    void updateGainFromControls() noexcept;
    void updateFromControls() noexcept override;

    /** Clamps to 20..20000 Hz, stores and re-designs (the band-pass only stores). */
    void changeFreq(float f) noexcept;
    void changeQ(float q) noexcept;

    void process(int numSamples, float* channel) noexcept override
    {
        if (filter != nullptr)
            filter->processMono(numSamples, channel);
    }
    void process(int numSamples, float* const* channels) noexcept override
    {
        if (filter != nullptr)
            filter->process(numSamples, channels);
    }
    /** Re-designs and resets even at the stored rate. */
    void setSampleRate(float rate) noexcept override;
    void reset() noexcept override
    {
        if (filter != nullptr)
            filter->reset();
    }

    int getType() const noexcept { return type; }
    float getFrequency() const noexcept { return frequency; }
    float getQ() const noexcept { return q; }
    float getGain() const noexcept { return gain; }
    RBJFilter* getFilter() const noexcept { return filter.get(); }

private:
    void createButterworth(std::unique_ptr<NXAmpLHPFilter> made, Type t, float sampleRate, float f, int order);
    void createBiquad(Type t, float sampleRate, float f, float q, float gainDb);
    void install(std::unique_ptr<RBJFilter> made) noexcept;
    void designButterworth() noexcept;
    void designBandPass() noexcept;
    void designBiquad() noexcept;

    std::unique_ptr<RBJFilter> filter;
    Dsp::Filter* smoothed = nullptr;
    BiquadFilter* biquad = nullptr;
    int type = highPass;
    float frequency = 100.0f;
    float upperFrequency = 0.0f;
    float q = 1.0f;
    float gain = 0.0f;
    int order = 2;
    float baseFrequency = 100.0f, baseGain = 0.0f, baseQ = 1.0f;
    ControlLinks freqLinks, gainLinks, qLinks;
};
