#pragma once
// What a listener hears, measured on rendered or generated audio: the pitch of a partial, the level
// of a stretch of sound, and the energy of a band of frequencies. Compiled once at the build's own
// optimisation (tests/support/SoundMeasures.cpp), as the product is: the test code that calls it is
// not optimised, and these loops run over seconds of audio.

#include <cstddef>
#include <vector>

namespace zorvtest
{
double noteHz(double note);

double centsBetween(double hz, double referenceHz);

/** The magnitude of the windowed spectrum of audio at one frequency. The four-term Blackman-Harris
    window keeps the neighbouring partials' leakage about 90 dB down, so the peak of one partial is
    not pulled by the others. */
double magnitudeAt(const std::vector<double>& windowed, double hz, double rate);

std::vector<double> blackmanHarris(const float* audio, size_t frames);

/** The frequency of the strongest partial of audio within cents of expectedHz: the spectrum is
    scanned in quarter-bin steps and the peak found by a golden-section search around the best step.
    A steady or exponentially decaying partial gives its frequency to a small fraction of a cent. */
double partialHz(const float* audio, size_t frames, double rate, double expectedHz, double cents = 150.0);

/** Root-mean-square level of frames, in decibels relative to full scale. */
double rmsDb(const float* audio, size_t frames);

/** Peak level of frames, in decibels relative to full scale. */
double peakDb(const float* audio, size_t frames);

/** Energy of frames between two frequencies (a plain DFT: meant for short stretches of a few
    thousand frames). The window is flat but for short raised-cosine tapers at both ends (a tenth of
    the frames each), so that a transient near the start counts in full. */
double bandEnergy(const float* audio, size_t frames, double rate, double lowHz, double highHz);
} // namespace zorvtest
