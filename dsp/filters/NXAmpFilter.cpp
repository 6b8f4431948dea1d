/*
 * Builds one filter, keeps the settings it was built from and designs it again whenever a knob, a
 * base value or the rate changes. The create methods fill the settings, install the filter and run
 * the matching design method. Later changes add the linked knobs' offsets to a base value, store
 * the sum and choose the design method by whether biquad is set and by type. A create call must
 * come before changes can reach a filter.
 */
#include "dsp/filters/NXAmpFilter.h"
#include <juce_core/juce_core.h>

void NXAmpFilter::install(std::unique_ptr<RBJFilter> made) noexcept
{
    filter = std::move(made);
}

void NXAmpFilter::createButterworth(std::unique_ptr<NXAmpLHPFilter> made, Type t, float rate, float f, int n)
{
    sampleRate = rate;
    order = n;
    baseFrequency = frequency = f;
    baseQ = q = 1.0f;
    gain = 0.0f;
    type = t;
    // Taken before the move below hands over ownership; the object itself stays where it is, so
    // the pointer holds for as long as the filter is installed. Exactly one of smoothed and biquad
    // is non-null after a create call, and the later design choices rest on that.
    smoothed = &made->getObject();
    biquad = nullptr;
    install(std::move(made));
    designButterworth();
}

void NXAmpFilter::createLPF(float rate, float f, float, int n)
{
    createButterworth(std::make_unique<NXAmpLPF>(), lowPass, rate, f, n);
}

void NXAmpFilter::createHPF(float rate, float f, float, int n)
{
    createButterworth(std::make_unique<NXAmpHPF>(), highPass, rate, f, n);
}

void NXAmpFilter::createBPF(float rate, float lowerEdge, float upperEdge, int n)
{
    auto made = std::make_unique<NXAmpBPF>();
    sampleRate = rate;
    order = n;
    // For a band-pass, frequency holds the lower edge, not the centre.
    frequency = lowerEdge;
    upperFrequency = upperEdge;
    q = 1.0f;
    gain = 0.0f;
    type = bandPass;
    smoothed = &made->getObject();
    biquad = nullptr;
    install(std::move(made));
    designBandPass();
}

void NXAmpFilter::createBiquad(Type t, float rate, float f, float qValue, float gainDb)
{
    auto made = std::make_unique<BiquadFilter>();
    sampleRate = rate;
    order = 2;
    baseFrequency = frequency = f;
    baseQ = q = qValue;
    baseGain = gain = gainDb;
    type = t;
    biquad = made.get();
    smoothed = nullptr;
    install(std::move(made));
    designBiquad();
}

void NXAmpFilter::createPeakFilter(float rate, float f, float qValue, float gainDb)
{
    createBiquad(peak, rate, f, qValue, gainDb);
}

void NXAmpFilter::createLSF(float rate, float f, float qValue, float gainDb)
{
    createBiquad(lowShelf, rate, f, qValue, gainDb);
}

void NXAmpFilter::createHSF(float rate, float f, float qValue, float gainDb)
{
    createBiquad(highShelf, rate, f, qValue, gainDb);
}

void NXAmpFilter::designButterworth() noexcept
{
    auto p = smoothed->getDefaultParams();
    p[smoothed->findParamId(Dsp::idSampleRate)] = sampleRate;
    p[smoothed->findParamId(Dsp::idFrequency)] = frequency;
    p[smoothed->findParamId(Dsp::idQ)] = q;
    p[smoothed->findParamId(Dsp::idOrder)] = order;
    smoothed->setParams(p);
}

void NXAmpFilter::designBandPass() noexcept
{
    auto p = smoothed->getDefaultParams();
    p[smoothed->findParamId(Dsp::idOrder)] = order;
    p[smoothed->findParamId(Dsp::idSampleRate)] = sampleRate;
    // Edges of 100 and 300 Hz become a centre of 200 Hz and a bandwidth of 200 Hz.
    p[smoothed->findParamId(Dsp::idFrequency)] = (frequency + upperFrequency) / 2.0f;
    p[smoothed->findParamId(Dsp::idBandwidthHz)] = upperFrequency - frequency;
    smoothed->setParams(p);
}

void NXAmpFilter::designBiquad() noexcept
{
    // The cast relies on both enums using the same codes for the same shapes. bandPass (5) has no
    // counterpart there, and createBiquad is called only with the two shelves and the peak.
    biquad->prepare(static_cast<RBJFilterType>(type), sampleRate, frequency, q, gain);
}

void NXAmpFilter::addFreqControl(SingleValueControl* control, const GainHelperV2& curve)
{
    linkControl(freqLinks, this, control, curve);
    updateFreqFromControls();
}

void NXAmpFilter::addQControl(SingleValueControl* control, const GainHelperV2& curve)
{
    linkControl(qLinks, this, control, curve);
    changeQ(baseQ + sumDecibelOffsets(qLinks));
}

void NXAmpFilter::addGainControl(SingleValueControl* control, const GainHelperV2& curve)
{
    linkControl(gainLinks, this, control, curve.centred());
    updateGainFromControls();
}

void NXAmpFilter::setInitFreq(float f) noexcept
{
    baseFrequency = f;
    updateFreqFromControls();
}

void NXAmpFilter::setInitGain(float dB) noexcept
{
    baseGain = dB;
    updateGainFromControls();
}

void NXAmpFilter::setInitQ(float qValue) noexcept
{
    baseQ = qValue;
    changeQ(baseQ + sumDecibelOffsets(qLinks));
}

void NXAmpFilter::updateFreqFromControls() noexcept
{
    // The base stays as it was set and only the sum is clamped: 15000 plus offsets of 8000 is held
    // at 20000, and when the offsets drop to 2000 the result is 17000.
    changeFreq(baseFrequency + sumDecibelOffsets(freqLinks));
}

void NXAmpFilter::updateGainFromControls() noexcept
{
    // The gain is stored for each filter type, but only a biquad has a use for it in its design.
    gain = baseGain + sumLinearReadings(gainLinks);
    if (biquad != nullptr)
        designBiquad();
}

void NXAmpFilter::updateFromControls() noexcept
{
    updateFreqFromControls();
    updateGainFromControls();
    changeQ(baseQ + sumDecibelOffsets(qLinks));
}

void NXAmpFilter::changeFreq(float f) noexcept
{
    frequency = juce::jlimit(20.0f, 20000.0f, f);
    if (biquad != nullptr)
        designBiquad();
    else if (type == lowPass || type == highPass)
        designButterworth();
}

void NXAmpFilter::changeQ(float qValue) noexcept
{
    q = qValue;
    if (biquad != nullptr)
        designBiquad();
    else if (type == lowPass || type == highPass)
        designButterworth();
}

void NXAmpFilter::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    // Without a filter only the rate is stored, and a later create call replaces it with its own.
    if (filter == nullptr)
        return;
    if (biquad != nullptr)
        designBiquad();
    else if (type == bandPass)
        designBandPass();
    else
        designButterworth();
    filter->reset();
}
