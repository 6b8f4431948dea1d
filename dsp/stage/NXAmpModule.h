#pragma once
// The amp stage of an instrument. Per frame of at most 512 samples:
//
//   input ──┬──────────────────────────────────────────── DI ─────┐
//           └─ pre-amp ─ amp selector ─┬─ Mic1 (cabinet) ──────────┤
//                                      ├─ Mic2 (cabinet) ──────────┼─ sum ─ balance ─ output gain ─ out
//                                      └─ Room ────────────────────┘
//
// with input and output peak meters beside it; the whole module is bypassed (0.4 s crossfade)
// until the parameter list enables it. Setters of the module and its channels that write ramps or
// fade positions are posted (post<...>) from the parameter thread and applied by the audio thread
// at the next frame boundary; cabinet selections go straight to the convolution, which hands new
// responses over itself.

#include "dsp/framework/AmpHistory.h"
#include "dsp/framework/AmpParameterQueue.h"
#include "dsp/framework/Panning.h"
#include "dsp/framework/SwitchableAmpProcessor.h"
#include "dsp/framework/SwitchableNodes.h"
#include "dsp/framework/VolCtrl.h"
#include "dsp/stage/NXDI.h"
#include "dsp/stage/NXMicCab.h"
#include "dsp/stage/NXRoomEffect.h"

class NXInstrument;

class NXAmpModule : public SwitchableAmpProcessor, public Panning, public MixableChannelGain, public AmpHistory
{
public:
    static const juce::StringArray ampTypeStrings_;

    /** The instrument's level where the amp is off (about -3.5 dB): a hard chord or a strum of all six
        strings then leaves the host 3 dB of headroom. The amp takes it back at its input, so that the
        pedals and heads hear the level they were voiced for. */
    static constexpr float dryLevel = 0.668f;

    /** models: the amp selector's nodes (none yet: the amp slot passes sound through); preAmp may be null.
        Built at preparation, the convolutions wait for setMaximumBlockSize. */
    NXAmpModule(NXInstrument* instrument, const std::vector<AmpProcessor*>& models, AmpProcessor* preAmp,
                Build build = Build::now);

    void setSampleRate(float rate) noexcept override;
    /** Where the host prepares: sizes the convolutions' partitions for its largest block (and
        builds them, built at preparation). */
    void setMaximumBlockSize(int hostMaximum);

    /** Parameter thread: target.*Setter(value) at the audio thread's next frame. */
    template <auto Setter, class Target> bool post(Target& target, float value) noexcept
    {
        return parameterChanges.post<Setter>(target, value);
    }

    NXDI diChannel_;
    SwitchableNodes ampSelector_;
    NXMicCab micChannel1_;
    NXMicCab micChannel2_;
    NXRoomEffect roomChannel_;
    int ampTypeIndex_ = -1;
    NXInstrument* instrument_;

protected:
    using SwitchableAmpProcessor::processFrame;
    void processFrame(int numSamples, float* const* channels) noexcept override;
    using SwitchableAmpProcessor::processChain;
    void processChain(int numSamples, float* const* channels) noexcept override;

private:
    void doMix(int numSamples, float* const* out) noexcept;
    void meterBoth(Meter leftMeter, Meter rightMeter, int numSamples, float* const* channels) noexcept;

    std::vector<float> workLeft_, workRight_;
    AmpProcessor* preAmp_;
    AmpParameterQueue parameterChanges;
};
