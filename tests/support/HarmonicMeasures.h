#pragma once
// How much of a held note's sound lies off its harmonics: distortion that folds harmonics above half
// a sample rate back into the audible band makes tones that belong to no note. Shared by the unit
// tests of the heads and the host tests that hear them through the plug-in.

#include <cmath>
#include <juce_dsp/juce_dsp.h>
#include <vector>

namespace zorvtest
{
/** Energy in the audible band (30 Hz to 20 kHz) that lies off every harmonic of f0, over the energy
    of the fundamental, in dB, from one Blackman-Harris-windowed transform of the first 8192 frames.
    (The last octave's tail above 20 kHz holds the harmonic just above half the rate, which any 4x
    oversampler's half-band filter lets through at its edge: inaudible, and the same in every head.) */
inline double offHarmonicDb(const float* audio, double rate, double f0)
{
    constexpr int fftOrder = 13;
    constexpr int fftSize = 1 << fftOrder;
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

/** The frames offHarmonicDb reads. */
constexpr int offHarmonicFrames = 8192;

/** Energy off the harmonics of f0 over the energy on them between lowHz and highHz, in dB, from one
    Blackman-Harris-windowed transform of all the frames (zero-padded to a power of two): over a long
    held note, the folded tones stand apart from the partials even where they lie close to one. Each
    harmonic owns the window's main lobe around it (four bins of the window's own length each side). */
inline double inharmonicDb(const float* audio, int frames, double rate, double f0, double lowHz, double highHz)
{
    const int fftOrder = static_cast<int>(std::ceil(std::log2(static_cast<double>(frames))));
    const int fftSize = 1 << fftOrder;
    std::vector<float> data(2 * static_cast<size_t>(fftSize), 0.0f);
    for (int n = 0; n < frames; ++n)
    {
        const double w = 2.0 * M_PI * n / (frames - 1);
        const double window = 0.35875 - 0.48829 * std::cos(w) + 0.14128 * std::cos(2 * w) - 0.01168 * std::cos(3 * w);
        data[static_cast<size_t>(n)] = static_cast<float>(audio[n] * window);
    }
    juce::dsp::FFT fft(fftOrder);
    fft.performFrequencyOnlyForwardTransform(data.data());
    const double binHz = rate / fftSize;
    const double lobeHz = 4.5 * rate / frames;
    double harmonic = 0.0, off = 0.0;
    for (int k = static_cast<int>(std::ceil(lowHz / binHz)); k * binHz <= highHz && k < fftSize / 2; ++k)
    {
        const double hz = k * binHz;
        const double power = static_cast<double>(data[static_cast<size_t>(k)]) * data[static_cast<size_t>(k)];
        const double nearest = std::max(1.0, std::round(hz / f0)) * f0;
        (std::abs(hz - nearest) <= lobeHz ? harmonic : off) += power;
    }
    return 10.0 * std::log10(off / harmonic);
}
} // namespace zorvtest
