/*
 * Runs the amp stage in frames. processFrame applies posted parameter changes, cleans and meters
 * the input and lowers it to the dry level, then leaves the bypass crossfade to the base class.
 * processChain undoes that level, gives the signal to the DI channel and a copy to the pre-amp,
 * heads and microphone channels, and doMix sums the channels back into the caller's buffers.
 */
#include "dsp/stage/NXAmpModule.h"
#include "dsp/circuits/TriodeTableCache.h"
#include "dsp/framework/NonFinite.h"
#include "engine/NXInstrument.h"

// Same order as the models NXGuitarAmpModule passes to the selector, so a name's index is also its
// head's node index.
const juce::StringArray NXAmpModule::ampTypeStrings_ { "57 Tweed", "65 Twang",     "Jazz 120",
                                                       "Lead 800", "Metal Treble", "Mesa Double" };

NXAmpModule::NXAmpModule(NXInstrument* instrument, const std::vector<AmpProcessor*>& models, AmpProcessor* preAmp,
                         Build build)
    : ampSelector_(models), micChannel1_(0, 0, build), micChannel2_(0, 1, build), roomChannel_(build),
      instrument_(instrument), workLeft_(static_cast<size_t>(frameSize)), workRight_(static_cast<size_t>(frameSize)),
      preAmp_(preAmp)
{
    if (preAmp_ != nullptr)
        addSubProcessor(preAmp_);
    for (AmpProcessor* p : std::initializer_list<AmpProcessor*> { &ampSelector_, &diChannel_, &micChannel1_,
                                                                  &micChannel2_, &roomChannel_ })
        addSubProcessor(p);
    micChannel1_.setOn(true);
    bypassCrossfade().setFadeTime(0.4f);
}

void NXAmpModule::setSampleRate(float rate) noexcept
{
    if (preAmp_ != nullptr)
        preAmp_->setSampleRate(rate);
    diChannel_.setSampleRate(rate);
    ampSelector_.setSampleRate(rate);
    for (MixableChannel* channel :
         std::initializer_list<MixableChannel*> { &micChannel1_, &micChannel2_, &roomChannel_ })
        channel->setSampleRate(rate);
    setMeterSampleRate(rate);
    // Compared before sampleRate is overwritten below: a repeated rate leaves the crossfade alone,
    // while the channels are still told and the module is still reset.
    if (rate != sampleRate)
        bypassCrossfade().setSampleRate(rate);
    setPanSampleRate(rate);
    sampleRate = rate;
    reset();
}

void NXAmpModule::setMaximumBlockSize(int hostMaximum)
{
    micChannel1_.setMaximumBlockSize(hostMaximum);
    micChannel2_.setMaximumBlockSize(hostMaximum);
    roomChannel_.setMaximumBlockSize(hostMaximum);
}

void NXAmpModule::processFrame(int numSamples, float* const* io) noexcept
{
    // Runs before any sample is touched, so ramps and fades do not change hands in the middle of a
    // frame.
    parameterChanges.applyPending();
    // Waiting is acceptable only when rendering offline, where no deadline applies; in real time
    // it would stall the audio thread.
    if (instrument_ != nullptr && instrument_->rendersOffline())
    {
        for (ConvolutionProcessor* response :
             { &micChannel1_.cabinet.response(), &micChannel2_.cabinet.response(), &roomChannel_.convolution })
            response->awaitRequestOffline();
        // A head chosen just now asked for its tables: it plays with them from its first sample.
        TriodeTableCache::instance().awaitLoadsOffline();
    }
    // Cleaned before metering and processing, since a single NaN would stay in any recursive
    // filter it reached.
    NonFinite::scrub(io, 2, numSamples);
    if (meteringOn && numSamples > 0)
        meterBoth(inputLeft, inputRight, numSamples, io);
    // Applied even when bypassed, which gives the amp-off level. An input of 0.5 becomes 0.334
    // here, and processChain divides it back to 0.5.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::multiply(io[c], dryLevel, numSamples);
    // Read before processing, because this frame may complete a fade; such a frame is still
    // metered at the output.
    const bool bypassedAndIdle = !isEnabled() && !isFading();
    SwitchableAmpProcessor::processFrame(numSamples, io);
    // A state that blew up inside the chain would poison every later frame.
    if (NonFinite::scrub(io, 2, numSamples))
        reset();
    if (meteringOn && numSamples > 0 && !bypassedAndIdle)
        meterBoth(outputLeft, outputRight, numSamples, io);
}

void NXAmpModule::processChain(int numSamples, float* const* io) noexcept
{
    // Two copies from here on: io feeds the DI channel, work runs through the pre-amp, the head
    // and the other channels.
    float* work[2] = { workLeft_.data(), workRight_.data() };
    for (int c = 0; c < 2; ++c)
    {
        juce::FloatVectorOperations::multiply(io[c], 1.0f / dryLevel, numSamples);
        juce::FloatVectorOperations::copy(work[c], io[c], numSamples);
    }
    // Must come before doMix, which clears io; the DI channel later mixes from its own buffers.
    diChannel_.preprocess(numSamples, io);
    if (preAmp_ != nullptr)
        preAmp_->process(numSamples, work);
    ampSelector_.process(numSamples, work);
    for (MixableChannel* channel :
         { static_cast<MixableChannel*>(&micChannel1_), static_cast<MixableChannel*>(&micChannel2_),
           static_cast<MixableChannel*>(&roomChannel_) })
        channel->preprocess(numSamples, work);
    doMix(numSamples, io);
}

void NXAmpModule::doMix(int numSamples, float* const* out) noexcept
{
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::clear(out[c], numSamples);
    micChannel1_.process(numSamples, out);
    micChannel2_.process(numSamples, out);
    roomChannel_.process(numSamples, out);
    diChannel_.process(numSamples, out);
    // If one ramp moves, all three are advanced sample by sample, so they stay in step; gain is
    // read once per sample because both sides share it.
    if (leftGain.isSmoothing() || rightGain.isSmoothing() || gain.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float output = gain.getNextValue();
            out[0][i] *= leftGain.getNextValue() * output;
            out[1][i] *= output * rightGain.getNextValue();
        }
        return;
    }
    // With settled ramps each side is one constant: an output gain of 0.5 and a left gain of 0.8
    // give 0.4. A product of exactly 1 needs no pass over the samples.
    const float sides[2] = { gain.getTargetValue() * leftGain.getTargetValue(),
                             gain.getTargetValue() * rightGain.getTargetValue() };
    for (int c = 0; c < 2; ++c)
        if (sides[c] != 1.0f)
            juce::FloatVectorOperations::multiply(out[c], sides[c], numSamples);
}

void NXAmpModule::meterBoth(Meter leftMeter, Meter rightMeter, int numSamples, float* const* channels) noexcept
{
    meter(leftMeter, channels[0], numSamples);
    meter(rightMeter, channels[1], numSamples);
}
