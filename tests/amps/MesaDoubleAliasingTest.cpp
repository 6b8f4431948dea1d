// The Mesa Double's distortion heard on a high held note: the harmonics it makes above half the
// sample rate must not fold back into the audible band as tones that are no harmonic of the note.

#include "../dsp/AmpRenderRig.h"
#include "dsp/amps/NXGuitarAmpDouble.h"
#include "dsp/amps/NXGuitarPedalModule.h"
#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr int fftOrder = 13;
constexpr int fftSize = 1 << fftOrder;

/** Energy in the audible band (30 Hz to 20 kHz) that lies off every harmonic of f0, over the energy
    of the fundamental, in dB, from one Blackman-Harris-windowed transform of fftSize frames. (The
    last octave's tail above 20 kHz holds the harmonic just above half the rate, which any 4x
    oversampler's half-band filter lets through at its edge: inaudible, and the same in every head.) */
double foldedDb(const float* audio, double rate, double f0)
{
    std::vector<float> data(2 * fftSize, 0.0f);
    for (int n = 0; n < fftSize; ++n)
    {
        const double w = 2.0 * M_PI * n / (fftSize - 1);
        const double window = 0.35875 - 0.48829 * std::cos(w) + 0.14128 * std::cos(2 * w) - 0.01168 * std::cos(3 * w);
        data[static_cast<size_t>(n)] = static_cast<float>(audio[n] * window);
    }
    juce::dsp::FFT fft(fftOrder);
    fft.performFrequencyOnlyForwardTransform(data.data());
    const double binHz = rate / fftSize;
    constexpr int lobe = 5; // the window's main lobe is four bins wide on each side
    double fundamental = 0.0, folded = 0.0;
    for (int k = static_cast<int>(30.0 / binHz); k * binHz < 20000.0; ++k)
    {
        const double hz = k * binHz;
        const double harmonic = std::round(hz / f0);
        const double power = static_cast<double>(data[static_cast<size_t>(k)]) * data[static_cast<size_t>(k)];
        if (harmonic >= 1.0 && std::abs(hz - harmonic * f0) <= lobe * binHz)
            fundamental += harmonic == 1.0 ? power : 0.0;
        else
            folded += power;
    }
    return 10.0 * std::log10(folded / fundamental);
}
} // namespace

TEST(MesaDoubleAliasing, AHeldHighNoteCarriesNoFoldedHarmonics)
{
    // A held note 85 at a soft and a hard picked guitar level through the head at its defaults
    // (channel 3, Modern). With the tube stages at the host rate the softer level gave -31 dB.
    constexpr double rate = 44100.0;
    const double f0 = 440.0 * std::pow(2.0, (85 - 69) / 12.0);
    for (const float level : { 0.1f, 0.3f })
    {
        NXGuitarAmpDouble amp;
        AmpRenderRig rig(amp, rate, 256);
        const int settle = 4096;
        const auto out = rig.render(AmpRenderRig::sine(rate, f0, settle + fftSize, level), {});
        EXPECT_LE(foldedDb(out.getReadPointer(0) + settle, rate, f0), -45.0) << "level " << level;
    }
}

TEST(MesaDoubleAliasing, ThePedalItsDefaultChannelSwitchesOnAddsNoFoldedHarmonics)
{
    // The head's default channel switches on the three-band hard-clip pedal at full distortion: its
    // harmonics reach far past the 4x rate. A held note 86 through pedal and head (a plain hard
    // clip there gave -44.8 dB at the harder level).
    constexpr double rate = 44100.0;
    const double f0 = 440.0 * std::pow(2.0, (86 - 69) / 12.0);
    for (const float level : { 0.1f, 0.3f })
    {
        NXGuitarPedalModule pedal;
        pedal.selectPedal(3);
        pedal.boss.distortion.setValue(10.0f);
        pedal.setEnabled(true);
        NXGuitarAmpDouble amp;
        AmpProcessor chain;
        chain.addSubProcessor(&pedal);
        chain.addSubProcessor(&amp);
        AmpRenderRig rig(chain, rate, 256);
        const int settle = 44100;
        const auto out = rig.render(AmpRenderRig::sine(rate, f0, settle + fftSize, level), {});
        EXPECT_LE(foldedDb(out.getReadPointer(0) + settle, rate, f0), -45.0) << "level " << level;
    }
}
