#include "ImpulseResponseDesign.h"
#include <cmath>
#include <complex>
#include <cstdint>
#include <juce_dsp/juce_dsp.h>

namespace ImpulseResponseDesign
{
namespace
{
constexpr int fftOrder = 14;
constexpr int fftSize = 1 << fftOrder;
using Complex = std::complex<float>;

/** A platform-independent generator (the standard distributions differ between libraries). */
class Noise
{
public:
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    /** Uniform in [-1, 1). */
    float next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }

private:
    uint32_t state;
};

double peakDb(double f, double centre, double gainDb, double q)
{
    const double x = std::log2(f / centre) * q * 2.0;
    return gainDb / (1.0 + x * x);
}

double highPassDb(double f, double corner, int order)
{
    const double r = std::pow(corner / f, 2.0 * order);
    return -10.0 * std::log10(1.0 + r);
}

double lowPassDb(double f, double corner, int order)
{
    return highPassDb(corner * corner / f, corner, order);
}

double shelfDb(double f, double from, double gainDb)
{
    // A smooth step of gainDb over about an octave around `from`.
    return gainDb / (1.0 + std::pow(from / f, 4.0));
}

double cabinetDb(const Cabinet& cab, int c, double f)
{
    double db = highPassDb(f, cab.highPassHz, 2) + peakDb(f, cab.resonanceHz, cab.resonanceDb, 1.5) +
                peakDb(f, cab.presenceHz, cab.presenceDb, 0.8) + lowPassDb(f, cab.rollOffHz, 6);
    // Cone break-up: a few narrow bumps and notches between 1 and 5 kHz, different for each cabinet.
    Noise noise(static_cast<uint32_t>(c) + 100u);
    for (int k = 0; k < 6; ++k)
    {
        const double centre = 1000.0 * std::pow(5.0, 0.5 * (noise.next() + 1.0));
        db += peakDb(f, centre, 2.5 * noise.next(), 4.0);
    }
    return db;
}

double microphoneDb(const Microphone& mic, double f)
{
    return shelfDb(150.0, f, mic.lowShelfDb) + peakDb(f, mic.peakHz, mic.peakDb, mic.peakQ) +
           shelfDb(f, mic.darkFromHz, mic.darkDb);
}

/** Minimum-phase response of a magnitude given in dB per frequency, through the real cepstrum. */
template <class MagnitudeDb> std::vector<float> minimumPhase(MagnitudeDb&& magnitudeDb, int length)
{
    juce::dsp::FFT fft(fftOrder);
    std::vector<Complex> spectrum(fftSize), cepstrum(fftSize);
    for (int k = 0; k <= fftSize / 2; ++k)
    {
        const double f = std::max(1.0, k * sampleRate / fftSize);
        const double logMagnitude = std::max(-12.0, magnitudeDb(f) / 20.0 * std::log(10.0));
        spectrum[static_cast<size_t>(k)] = static_cast<float>(logMagnitude);
        if (k > 0 && k < fftSize / 2)
            spectrum[static_cast<size_t>(fftSize - k)] = static_cast<float>(logMagnitude);
    }
    fft.perform(spectrum.data(), cepstrum.data(), true);
    for (int n = 1; n < fftSize / 2; ++n)
    {
        cepstrum[static_cast<size_t>(n)] *= 2.0f;
        cepstrum[static_cast<size_t>(fftSize - n)] = 0.0f;
    }
    fft.perform(cepstrum.data(), spectrum.data(), false);
    for (auto& bin : spectrum)
        bin = std::exp(bin);
    std::vector<Complex> response(fftSize);
    fft.perform(spectrum.data(), response.data(), true);

    std::vector<float> out(static_cast<size_t>(length));
    const int taper = length / 8;
    for (int n = 0; n < length; ++n)
    {
        const float fade = n < length - taper
                               ? 1.0f
                               : 0.5f + 0.5f * std::cos(juce::MathConstants<float>::pi *
                                                        static_cast<float>(n - (length - taper)) / taper);
        out[static_cast<size_t>(n)] = response[static_cast<size_t>(n)].real() * fade;
    }
    return out;
}

void normalise(std::vector<float>& x, float peak)
{
    float largest = 0.0f;
    for (float v : x)
        largest = std::max(largest, std::abs(v));
    if (largest > 0.0f)
        for (float& v : x)
            v *= peak / largest;
}
} // namespace

const std::vector<Cabinet>& cabinets()
{
    static const std::vector<Cabinet> table {
        { "57Deluxe", 95.0f, 115.0f, 4.0f, 2500.0f, 4.0f, 5000.0f }, // 1x12 open back, small
        { "65Twin", 75.0f, 95.0f, 3.0f, 3000.0f, 3.0f, 6000.0f },    // 2x12 open back, bright
        { "JC120", 80.0f, 100.0f, 3.5f, 3500.0f, 5.0f, 6500.0f },    // 2x12 closed, clean and bright
        { "1960A", 70.0f, 85.0f, 6.0f, 2200.0f, 4.0f, 4800.0f },     // 4x12 angled, closed
        { "1960B", 72.0f, 90.0f, 5.5f, 2600.0f, 4.0f, 5200.0f },     // 4x12 straight, closed
        { "Recto", 70.0f, 80.0f, 6.0f, 3200.0f, 5.0f, 5500.0f },     // 4x12 oversized, closed
        { "Rectifier", 75.0f, 88.0f, 5.0f, 3800.0f, 4.0f, 4500.0f }, // 4x12 slanted, closed
    };
    return table;
}

const std::vector<Microphone>& microphones()
{
    static const std::vector<Microphone> table {
        { "57", 2.0f, 5500.0f, 5.0f, 1.2f, 12000.0f, -6.0f },  // dynamic: proximity bump, presence peak
        { "421", 1.5f, 4000.0f, 3.0f, 1.0f, 12000.0f, -4.0f }, // dynamic: broad presence
        { "87", 0.5f, 10000.0f, 1.0f, 0.5f, 16000.0f, 0.0f },  // condenser: flat
        { "414", 0.5f, 8000.0f, 1.5f, 0.6f, 16000.0f, 0.0f },  // condenser: flat, a little air
        { "414s", 0.5f, 3000.0f, 1.0f, 0.6f, 16000.0f, 0.0f }, // condenser: flat
        { "609", 1.0f, 3500.0f, 5.0f, 1.5f, 9000.0f, -6.0f },  // dynamic: strong mid presence
        { "121", 2.5f, 1000.0f, 0.5f, 0.5f, 6000.0f, -8.0f },  // ribbon: dark top
        { "160", 2.0f, 1000.0f, 0.5f, 0.5f, 4000.0f, -10.0f }, // ribbon: darker still
    };
    return table;
}

std::string cabinetFileName(int c, int m)
{
    return cabinets()[static_cast<size_t>(c)].prefix + microphones()[static_cast<size_t>(m)].code + "2.wav";
}

int cabinetLength(int c, int m)
{
    return c == 2 && m == 4 ? 2866 : 2205;
}

std::vector<float> cabinetResponse(int c, int m)
{
    const auto& cab = cabinets()[static_cast<size_t>(c)];
    const auto& mic = microphones()[static_cast<size_t>(m)];
    auto h = minimumPhase([&](double f) { return cabinetDb(cab, c, f) + microphoneDb(mic, f); }, cabinetLength(c, m));
    normalise(h, 0.9f);
    return h;
}

std::vector<std::vector<float>> roomResponse()
{
    // A room a few metres wide: sparse early reflections over the first 30 ms, then a dense tail
    // decaying by 60 dB in about 0.45 s that grows darker as it decays; left and right decorrelated.
    std::vector<std::vector<float>> room(2, std::vector<float>(roomLength, 0.0f));
    for (int ch = 0; ch < 2; ++ch)
    {
        Noise noise(static_cast<uint32_t>(ch) + 7u);
        auto& out = room[static_cast<size_t>(ch)];
        out[static_cast<size_t>(40 + 9 * ch)] = 0.6f;
        for (int r = 0; r < 12; ++r)
        {
            const int at = 200 + static_cast<int>(650.0f * (noise.next() + 1.0f));
            out[static_cast<size_t>(at)] += 0.35f * noise.next();
        }
        const double decayPerSample = std::log(1000.0) / (0.45 * sampleRate);
        float low = 0.0f;
        for (int n = 600; n < roomLength; ++n)
        {
            const double t = (n - 600) / sampleRate;
            const float smoothing = static_cast<float>(0.35 + 0.6 * std::min(1.0, t / 0.3));
            low += (1.0f - smoothing) * (noise.next() - low);
            const double onset = std::min(1.0, (n - 600) / 400.0);
            out[static_cast<size_t>(n)] +=
                static_cast<float>(0.25 * onset * std::exp(-decayPerSample * (n - 600))) * low;
        }
        const int taper = 2000;
        for (int n = roomLength - taper; n < roomLength; ++n)
            out[static_cast<size_t>(n)] *= static_cast<float>(roomLength - n) / taper;
    }
    float largest = 0.0f;
    for (const auto& ch : room)
        for (float v : ch)
            largest = std::max(largest, std::abs(v));
    for (auto& ch : room)
        for (float& v : ch)
            v *= 0.9f / largest;
    return room;
}

const std::vector<Reverb>& reverbs()
{
    // The resource names are those the reverb asks for; the lengths and decay times make a small
    // room, a small hall, a concert hall and a large hall.
    static const std::vector<Reverb> list = {
        { "Room", "SmallHall01SMS.wav", 0.95, { 0.75, 0.70, 0.62, 0.58, 0.52, 0.44, 0.34 } },
        { "Small Hall", "Room01F.wav", 1.6, { 1.30, 1.20, 1.05, 1.00, 0.90, 0.76, 0.58 } },
        { "Hall", "Hall01NXS.wav", 2.0, { 1.70, 1.55, 1.40, 1.30, 1.18, 1.00, 0.78 } },
        { "Large Hall", "LargeHall01L.wav", 4.2, { 3.50, 3.20, 2.90, 2.70, 2.40, 2.00, 1.50 } },
    };
    return list;
}

namespace
{
/** Noise limited to the octave around centre (the outer bands reach to the ends of the spectrum). */
std::vector<float> octaveNoise(Noise& noise, int frames, size_t band)
{
    using C = juce::dsp::IIR::Coefficients<float>;
    const double fc = octaveCentres[band];
    const size_t last = std::size(octaveCentres) - 1;
    // Fourth-order edges, so that a band's neighbours leak little of their own decay into it.
    std::array<juce::dsp::IIR::Filter<float>, 4> stages;
    const auto edgeLow = static_cast<float>(fc / std::sqrt(2.0));
    const auto edgeHigh = static_cast<float>(fc * std::sqrt(2.0));
    for (size_t k = 0; k < 2; ++k)
    {
        stages[k].coefficients =
            band == 0 ? C::makeLowPass(sampleRate, edgeHigh) : C::makeHighPass(sampleRate, edgeLow);
        stages[k + 2].coefficients =
            band == last ? C::makeHighPass(sampleRate, edgeLow) : C::makeLowPass(sampleRate, edgeHigh);
    }
    std::vector<float> x(static_cast<size_t>(frames));
    for (auto& v : x)
    {
        v = noise.next();
        for (auto& stage : stages)
            v = stage.processSample(v);
    }
    return x;
}
} // namespace

std::vector<std::vector<float>> reverbResponse(int r)
{
    const auto& reverb = reverbs()[static_cast<size_t>(r)];
    const int frames = static_cast<int>(reverb.seconds * sampleRate);
    std::vector<std::vector<float>> out(2, std::vector<float>(static_cast<size_t>(frames), 0.0f));
    const int onset = static_cast<int>(0.012 * sampleRate); // the first reflections arrive after ~4 m
    for (int ch = 0; ch < 2; ++ch)
    {
        auto& y = out[static_cast<size_t>(ch)];
        Noise noise(static_cast<uint32_t>(101 + 31 * r + 17 * ch));
        for (size_t band = 0; band < reverb.rt60.size(); ++band)
        {
            const auto x = octaveNoise(noise, frames, band);
            const double decay = std::log(1000.0) / (reverb.rt60[band] * sampleRate);
            for (int n = onset; n < frames; ++n)
            {
                const double build = std::min(1.0, (n - onset) / (0.02 * sampleRate)); // diffusion builds up
                y[static_cast<size_t>(n)] +=
                    static_cast<float>(build * std::exp(-decay * (n - onset))) * x[static_cast<size_t>(n)];
            }
        }
        for (int k = 0; k < 8; ++k)
        {
            const int at = onset + static_cast<int>((0.5f * (noise.next() + 1.0f)) * 0.04f * sampleRate);
            y[static_cast<size_t>(at)] += 0.5f * noise.next();
        }
        const int taper = static_cast<int>(0.05 * sampleRate);
        for (int n = frames - taper; n < frames; ++n)
            y[static_cast<size_t>(n)] *= static_cast<float>(frames - n) / static_cast<float>(taper);
    }
    float largest = 0.0f;
    for (const auto& ch : out)
        for (float v : ch)
            largest = std::max(largest, std::abs(v));
    for (auto& ch : out)
        for (float& v : ch)
            v *= 0.9f / largest;
    return out;
}
} // namespace ImpulseResponseDesign
