/*
 * Measures pitch, level and band energy of raw sample buffers. The pitch search windows the audio
 * once, then evaluates a single-frequency transform again and again, first over a coarse grid and
 * then inside a narrowing bracket. Band energy instead takes one whole FFTW transform, whose
 * planner lock is the state that calls share. Magnitudes and energies are not scaled by length, so
 * compare them only between stretches of equal length.
 */
#include "SoundMeasures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <fftw3.h>
#include <mutex>

namespace zorvtest
{
// Equal temperament from note 69 at 440 Hz, fractions allowed: note 81 gives 440 * 2^(12/12) =
// 880.
double noteHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

double centsBetween(double hz, double referenceHz)
{
    return 1200.0 * std::log2(hz / referenceHz);
}

double magnitudeAt(const std::vector<double>& windowed, double hz, double rate)
{
    // One complex multiplication per sample turns the phasor, which spares a sine and cosine for
    // each.
    const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * hz / rate);
    std::complex<double> phasor = 1.0, sum = 0.0;
    for (size_t n = 0; n < windowed.size(); ++n)
    {
        sum += windowed[n] * phasor;
        phasor *= step;
        if (n % 1024 == 1023)
            phasor /= std::abs(phasor); // keep the rotation on the unit circle over long windows
    }
    return std::abs(sum);
}

std::vector<double> blackmanHarris(const float* audio, size_t frames)
{
    std::vector<double> out(frames);
    for (size_t n = 0; n < frames; ++n)
    {
        // Dividing by frames - 1 puts both window ends at the same weight, so at least two frames
        // are needed.
        const double x = 2.0 * M_PI * static_cast<double>(n) / static_cast<double>(frames - 1);
        const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
        out[n] = w * audio[n];
    }
    return out;
}

double partialHz(const float* audio, size_t frames, double rate, double expectedHz, double cents)
{
    const auto windowed = blackmanHarris(audio, frames);
    const double low = expectedHz * std::pow(2.0, -cents / 1200.0);
    const double high = expectedHz * std::pow(2.0, cents / 1200.0);
    // With 48000 frames at 48 kHz a bin is 1 Hz wide and the step 0.25 Hz, far narrower than the
    // window's main lobe, so the scan cannot step over a peak.
    const double step = 0.25 * rate / static_cast<double>(frames);
    double best = low, bestMagnitude = -1.0;
    for (double hz = low; hz <= high; hz += step)
    {
        const double m = magnitudeAt(windowed, hz, rate);
        if (m > bestMagnitude)
        {
            bestMagnitude = m;
            best = hz;
        }
    }
    const double golden = 0.5 * (std::sqrt(5.0) - 1.0);
    double a = best - step, b = best + step;
    // Each pass keeps about 0.618 of the bracket, down to 1e-5 of expectedHz, roughly 0.017 cents.
    while (b - a > 1e-5 * expectedHz)
    {
        const double c = b - golden * (b - a), d = a + golden * (b - a);
        if (magnitudeAt(windowed, c, rate) > magnitudeAt(windowed, d, rate))
            b = d;
        else
            a = c;
    }
    return 0.5 * (a + b);
}

double rmsDb(const float* audio, size_t frames)
{
    double sum = 0.0;
    for (size_t n = 0; n < frames; ++n)
        sum += static_cast<double>(audio[n]) * audio[n];
    // The floor turns silence or an empty stretch into -300 dB instead of minus infinity; peakDb's
    // floor gives the same figure.
    return 10.0 * std::log10(std::max(sum / static_cast<double>(std::max<size_t>(frames, 1)), 1e-30));
}

double peakDb(const float* audio, size_t frames)
{
    float peak = 0.0f;
    for (size_t n = 0; n < frames; ++n)
        peak = std::max(peak, std::abs(audio[n]));
    return 20.0 * std::log10(std::max(static_cast<double>(peak), 1e-15));
}

double bandEnergy(const float* audio, size_t frames, double rate, double lowHz, double highHz)
{
    const double taper = 0.1 * static_cast<double>(frames);
    std::vector<double> windowed(frames);
    for (size_t n = 0; n < frames; ++n)
    {
        const double edge = std::min(static_cast<double>(n), static_cast<double>(frames - 1 - n));
        windowed[n] = audio[n] * (edge >= taper ? 1.0 : 0.5 - 0.5 * std::cos(M_PI * edge / taper));
    }
    // Every bin of the window's own length at once (any length, in double precision): the same sums
    // as magnitudeAt at each bin's frequency, without a pass over the audio per bin.
    std::vector<std::complex<double>> bins(frames / 2 + 1);
    static std::mutex planning; // the planner is not reentrant; executing a plan is
    std::unique_lock<std::mutex> lock(planning);
    // FFTW_ESTIMATE plans without overwriting the arrays; a measuring flag would destroy the
    // samples already in windowed.
    const fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(frames), windowed.data(),
                                                reinterpret_cast<fftw_complex*>(bins.data()), FFTW_ESTIMATE);
    lock.unlock();
    fftw_execute(plan);
    // Destroying a plan touches the planner's shared state too, so it needs the lock again.
    lock.lock();
    fftw_destroy_plan(plan);
    double energy = 0.0;
    for (size_t k = 1; k < frames / 2; ++k)
    {
        const double hz = static_cast<double>(k) * rate / static_cast<double>(frames);
        // The half-open range keeps adjoining bands from counting a bin twice.
        if (hz >= lowHz && hz < highHz)
            energy += std::norm(bins[k]);
    }
    return energy;
}
} // namespace zorvtest
