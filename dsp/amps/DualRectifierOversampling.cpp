/*
 * Runs a circuit inside the shared oversampler while keeping its resting level out of the
 * resampling filters: the inner wrapper subtracts the level after the circuit has run, and the
 * outer one adds the same level back afterwards.
 */
#include "dsp/amps/DualRectifierOversampling.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace MesaDouble3CH
{
OversampledCircuit::Swing::Swing(AmpProcessor& c, float quietOutput) : circuit(c), quiet(quietOutput)
{
    addSubProcessor(&circuit);
}

void OversampledCircuit::Swing::process(int n, float* x) noexcept
{
    circuit.process(n, x);
    // This must happen before the block returns to the oversampler, whose filters would otherwise
    // settle on the offset.
    juce::FloatVectorOperations::add(x, -quiet, n);
}

void OversampledCircuit::Swing::process(int n, float* const* x) noexcept
{
    circuit.process(n, x);
    for (int side = 0; side < 2; ++side)
        juce::FloatVectorOperations::add(x[side], -quiet, n);
}

OversampledCircuit::OversampledCircuit(AmpProcessor& circuit, float quietOutput)
    : quiet(quietOutput), swing(circuit, quietOutput)
{
    addSubProcessor(&oversampler);
}

void OversampledCircuit::process(int n, float* x) noexcept
{
    oversampler.process(n, x);
    juce::FloatVectorOperations::add(x, quiet, n);
}

void OversampledCircuit::process(int n, float* const* x) noexcept
{
    oversampler.process(n, x);
    for (int side = 0; side < 2; ++side)
        juce::FloatVectorOperations::add(x[side], quiet, n);
}
} // namespace MesaDouble3CH
