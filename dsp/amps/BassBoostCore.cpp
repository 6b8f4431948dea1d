/*
 * Runs the bass path in place, block by block: delay, input gain, oversampled shaping, output
 * gain. Mono and stereo have separate delay lines but share the rest, so setSampleRate and reset
 * handle both lines.
 */
#include "dsp/amps/BassBoostCore.h"
#include "dsp/amps/ModelStages.h"

namespace
{
std::unique_ptr<NXAmpCompressorBasic> makeModel(float outputGainDb)
{
    auto model = std::make_unique<RovanModelADAA>();
    setFixedGains(*model, 0.0f, outputGainDb);
    return model;
}
} // namespace

// The cast relies on makeModel building a RovanModelADAA. The clipper owns the model, so it must
// stay declared before the reference and the oversampler that point into it.
BassBoostCore::BassBoostCore(float outputGainDb, float, float)
    : clipper(makeModel(outputGainDb)), model(static_cast<RovanModel&>(clipper.getModel())), oversampling(&model)
{
    addSubProcessor(&oversampling);
}

void BassBoostCore::process(int numSamples, float* channel) noexcept
{
    if (monoDelay.isResizePending())
        monoDelay.resize();
    for (int i = 0; i < numSamples; ++i)
        channel[i] = monoDelay.process(channel[i]);
    model.inputGain.process(numSamples, channel);
    oversampling.process(numSamples, channel);
    model.outputGain.process(numSamples, channel);
}

void BassBoostCore::process(int numSamples, float* const* channels) noexcept
{
    stereoDelay.process(numSamples, channels);
    model.inputGain.process(numSamples, channels);
    oversampling.process(numSamples, channels);
    model.outputGain.process(numSamples, channels);
}

void BassBoostCore::setSampleRate(float rate) noexcept
{
    // Resizing at once leaves no pending resize for the mono process to carry out.
    monoDelay.changeSampleRate(rate);
    monoDelay.resize();
    stereoDelay.changeSampleRate(rate);
    stereoDelay.resize();
    oversampling.setSampleRate(rate);
}

void BassBoostCore::reset() noexcept
{
    monoDelay.reset();
    stereoDelay.reset();
    oversampling.reset();
    model.reset();
}
