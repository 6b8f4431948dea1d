#pragma once
// The Mesa Double's tube circuits run at four times the host rate, as every other head's
// distortion does: their harmonics reach far above half the host rate, and at the host rate they
// fold back as tones that belong to no note. The stages are built for circuitRate(host rate) and
// run inside the shared oversampler.
//
// What leaves a circuit is taken about its quiet output (the plate voltage at rest, for the preamp
// of channels 2 and 3), so the oversampler's filters rest at zero: a reset of them, or a circuit
// that starts at its operating point, makes no thump. The quiet level is added back at the host
// rate.
//
// Threads: built off the audio thread; processed on the audio thread; allocates nothing there.

#include "dsp/amps/DualRectifierTubeStages.h"
#include "dsp/framework/NXOverSamplingProcessor.h"

namespace MesaDouble3CH
{
static_assert(circuitOversampling == NXOverSamplingProcessor::factor, "the circuits run inside the oversampler");

class OversampledCircuit : public AmpProcessor
{
public:
    /** circuit was built for circuitRate(host rate); it stays owned by the caller. */
    OversampledCircuit(AmpProcessor& circuit, float quietOutput);

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;

private:
    /** The circuit, less its quiet output. */
    class Swing : public AmpProcessor
    {
    public:
        Swing(AmpProcessor& circuit, float quietOutput);
        void process(int numSamples, float* channel) noexcept override;
        void process(int numSamples, float* const* channels) noexcept override;

    private:
        AmpProcessor& circuit;
        float quiet;
    };

    float quiet;
    Swing swing;
    NXOverSamplingProcessor oversampler { &swing };
};
} // namespace MesaDouble3CH
