/*
 * Runs a block through parallel bands and leaves their sum in the caller's buffer. Bands are added
 * first; a band's clipper may then be raised to the doubled rate. Blocks are cut into frames of at
 * most 512 samples because the band buffers hold no more. Within a frame the input is copied for
 * the upper bands before band 0 overwrites it, and the upper bands are added only once band 0 is
 * finished. A band's model, filter and raiser share one index.
 */
#include "dsp/shapers/MultiBandDist.h"

MultiBandDist::~MultiBandDist()
{
    while (!bandFilters.empty())
        bandFilters.pop_back();
}

void MultiBandDist::addBandCompressor(NXAmpCompressorBasic* model, float lowHz, float highHz)
{
    bands.push_back(model);
    // The first band gets no buffer, so band b finds its own at index b - 1. The test works
    // because this band's filter is pushed only at the end.
    if (!bandFilters.empty())
    {
        leftBuffers.emplace_back(static_cast<size_t>(frameSize), 0.0f);
        rightBuffers.emplace_back(static_cast<size_t>(frameSize), 0.0f);
    }
    auto filter = std::make_unique<NXAmpFilter>();
    filter->createBPF(44100.0f, lowHz, highHz, 6);
    addSubProcessor(filter.get());
    addSubProcessor(model);
    bandFilters.push_back(std::move(filter));
}

void MultiBandDist::raiseClipperRate(size_t band)
{
    raisers.resize(bands.size());
    raisers[band] = std::make_unique<PolyphaseHalfBand>(0.10f, -80.0f, 0.12f, -65.0f);
    for (auto& side : raised)
        side.assign(2 * frameSize, 0.0f);
    // With the old rate left in place, setSampleRate would return early and the clipper would miss
    // its doubled rate.
    const float rate = sampleRate;
    sampleRate = 0.0f; // the clippers' rate is set again below
    setSampleRate(rate);
}

void MultiBandDist::setSampleRate(float rate) noexcept
{
    if (rate == sampleRate) // as AmpProcessor: the same rate again changes nothing
        return;
    // The base call must come first: a raised model is set again after it, so the doubled rate is
    // the one that stays.
    AmpProcessor::setSampleRate(rate);
    for (size_t band = 0; band < raisers.size(); ++band)
        if (raisers[band] != nullptr)
            bands[band]->setSampleRate(2.0f * rate);
}

void MultiBandDist::reset() noexcept
{
    AmpProcessor::reset();
    for (auto& raiser : raisers)
        if (raiser != nullptr)
            raiser->reset();
}

void MultiBandDist::clip(size_t band, int n, float* const* channels, int numChannels) noexcept
{
    auto& model = *bands[band];
    // raisers is empty until a band is raised and shorter than bands if more are added later,
    // hence the size check.
    const bool raise = band < raisers.size() && raisers[band] != nullptr;
    float* up[2] = { raised[0].data(), raised[1].data() };
    float* const* x = raise ? up : channels;
    if (raise)
        raisers[band]->up(channels, up, numChannels, n);
    if (numChannels == 2)
        model.process(raise ? 2 * n : n, x);
    else
        model.process(raise ? 2 * n : n, x[0]);
    if (raise)
        raisers[band]->down(up, channels, numChannels, n);
}

void MultiBandDist::process(int numSamples, float* channel) noexcept
{
    forEachFrame(numSamples, frameSize, &channel, 1, [this](int n, float** frame) { processFrame(n, frame, 1); });
}

void MultiBandDist::process(int numSamples, float* const* channels) noexcept
{
    forEachFrame(numSamples, frameSize, channels, 2, [this](int n, float** frame) { processFrame(n, frame, 2); });
}

void MultiBandDist::processFrame(int n, float* const* channels, int numChannels) noexcept
{
    if (bands.empty())
        return;
    auto bandBuffers = [&](size_t band, float** out)
    {
        out[0] = band == 0 ? channels[0] : leftBuffers[band - 1].data();
        out[1] = band == 0 ? channels[numChannels - 1] : rightBuffers[band - 1].data();
    };
    auto run = [&](AmpProcessor& p, float** s)
    {
        if (numChannels == 2)
            p.process(n, s);
        else
            p.process(n, s[0]);
    };
    for (size_t band = 1; band < bands.size(); ++band)
    {
        float* s[2];
        bandBuffers(band, s);
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::copy(s[c], channels[c], n);
    }
    for (size_t band = 0; band < bands.size(); ++band)
    {
        float* s[2];
        bandBuffers(band, s);
        if (band >= 1 || bands.size() >= 2)
            run(*bandFilters[band], s);
        auto& model = *bands[band];
        run(model.inputGain, s);
        clip(band, n, s, numChannels);
        // Read once, before the gain runs: if the ramp ended in this frame, a later reading would
        // apply the gain a second time in the sum. A steady gain is folded into the addition
        // instead, except for band 0, which is not added.
        const bool ramping = model.outputGain.isSmoothing();
        if (band == 0 || ramping)
            run(model.outputGain, s);
        if (band == 0)
            continue;
        const float g = ramping ? 1.0f : model.outputGain.getTargetValue();
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::addWithMultiply(channels[c], s[c], g, n);
    }
}
