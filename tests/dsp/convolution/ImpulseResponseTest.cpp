// The embedded, generated impulse responses: their format, and that they sound like what they stand
// for (a cabinet rolls off steeply above 5 kHz and has no deep bass, a dynamic microphone has a
// presence peak over a condenser, a ribbon is darker, the cabinets differ, the room is a decaying
// stereo tail).

#include "dsp/stage/AmpCabinet.h"
#include <ZorvImpulseResponses.h>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
// The zeros stay in place when the data cannot be read as a WAV, so the format checks then fail on
// 0 channels.
struct Decoded
{
    int channels = 0, bits = 0, frames = 0;
    double rate = 0;
    juce::AudioBuffer<float> audio;
};

Decoded decode(const void* data, int size)
{
    juce::WavAudioFormat wav;
    // The stream refers to the embedded bytes without copying them, which works because they
    // outlive the reader. The reader owns the stream, and the final true has it deleted if opening
    // fails.
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(new juce::MemoryInputStream(data, static_cast<size_t>(size), false), true));
    Decoded d;
    if (reader == nullptr)
        return d;
    d.channels = static_cast<int>(reader->numChannels);
    d.bits = static_cast<int>(reader->bitsPerSample);
    d.frames = static_cast<int>(reader->lengthInSamples);
    d.rate = reader->sampleRate;
    d.audio.setSize(d.channels, d.frames);
    reader->read(&d.audio, 0, d.frames, 0, true, true);
    return d;
}

/** Energy in dB of a third of an octave around f. */
class Spectrum
{
public:
    // The transform works in place and needs twice its size as room. A response shorter than 16384
    // samples is padded with zeros, a longer one is cut there.
    explicit Spectrum(const float* x, int n) : power(size / 2 + 1)
    {
        std::vector<float> data(size * 2, 0.0f);
        std::copy(x, x + std::min(n, size), data.begin());
        juce::dsp::FFT(order).performFrequencyOnlyForwardTransform(data.data());
        for (size_t k = 0; k < power.size(); ++k)
            power[k] = static_cast<double>(data[k]) * data[k];
    }

    double bandDb(double f) const
    {
        double sum = 0;
        int count = 0;
        for (size_t k = 0; k < power.size(); ++k)
        {
            // Bins lie 44100 / 16384, about 2.69 Hz, apart. The band around 40 Hz, from 35.6 to
            // 44.9, therefore still holds three of them; a band too low to hold one would divide
            // by zero.
            const double fk = static_cast<double>(k) * 44100.0 / size;
            if (fk > f / std::pow(2.0, 1.0 / 6) && fk < f * std::pow(2.0, 1.0 / 6))
            {
                sum += power[k];
                ++count;
            }
        }
        // The mean, not the sum, so that a high band with its many more bins is not louder for its
        // width. The tiny addend keeps the logarithm finite at -300 dB for a band without energy.
        return 10.0 * std::log10(sum / count + 1e-30);
    }

private:
    static constexpr int order = 14, size = 1 << order;
    std::vector<double> power;
};

Spectrum cabinetSpectrum(int c, int m)
{
    // The table holds eight microphones per cabinet, one cabinet after another: c = 2, m = 4 is
    // entry 20.
    const auto entry = AmpCabinet::cabinetTable()[static_cast<size_t>(c * 8 + m)];
    const auto d = decode(entry.data, entry.size);
    return Spectrum(d.audio.getReadPointer(0), d.frames);
}

// Positions of three microphones within each cabinet's run of eight, used as m above.
constexpr int dyn57 = 0, con87 = 2, rib121 = 6;
} // namespace

TEST(ImpulseResponses, EveryCabinetEntryIsMono24Bit44kWithTheLengthItsNameGives)
{
    const auto table = AmpCabinet::cabinetTable();
    // Stops the test here on a wrong count, since the loop and the last lines index up to 55.
    ASSERT_EQ(table.size(), 56u);
    int size = 0;
    ASSERT_NE(ZorvIR::getNamedResource("JC120414s2_wav", size), nullptr);
    for (int i = 0; i < 56; ++i)
    {
        const auto d = decode(table[static_cast<size_t>(i)].data, table[static_cast<size_t>(i)].size);
        EXPECT_EQ(d.channels, 1) << i;
        EXPECT_EQ(d.bits, 24) << i;
        EXPECT_EQ(d.rate, 44100.0) << i;
        // Entry 20 alone is longer, 2866 frames or about 65 ms; the others last 2205 frames, 50
        // ms.
        EXPECT_EQ(d.frames, i == 2 * 8 + 4 ? 2866 : 2205) << i;
        EXPECT_GT(d.audio.getMagnitude(0, d.frames), 0.5f) << i;
    }
    // Pins the order at both ends: a reordered table could pass every format check above and still
    // give the wrong cabinet for an index.
    EXPECT_EQ(table[0].data, ZorvIR::_57Deluxe572_wav);
    EXPECT_EQ(table[1].data, ZorvIR::_57Deluxe4212_wav);
    EXPECT_EQ(table[55].data, ZorvIR::Rectifier1602_wav);
}

TEST(ImpulseResponses, CabinetsRollOffAboveFiveKilohertzAndCutTheDeepBass)
{
    for (int c = 0; c < 7; ++c)
        for (int m = 0; m < 8; ++m)
        {
            const auto s = cabinetSpectrum(c, m);
            // Both bands come from the same spectrum, so the overall level of a response cancels
            // out.
            EXPECT_LT(s.bandDb(10000), s.bandDb(2000) - 20.0) << c << "/" << m;
            EXPECT_LT(s.bandDb(40), s.bandDb(1000) - 6.0) << c << "/" << m;
        }
}

TEST(ImpulseResponses, MicrophonesColourTheCabinetAsTheirKindDoes)
{
    for (int c = 0; c < 7; ++c)
    {
        const auto dynamic = cabinetSpectrum(c, dyn57), condenser = cabinetSpectrum(c, con87),
                   ribbon = cabinetSpectrum(c, rib121);
        // Levels are taken against the response's own 1 kHz band, so microphones recorded louder
        // or softer compare by tone alone.
        const auto relative = [](const Spectrum& s, double f) { return s.bandDb(f) - s.bandDb(1000); };
        EXPECT_GT(relative(dynamic, 5000), relative(condenser, 5000) + 3.0) << "presence peak, cabinet " << c;
        EXPECT_LT(relative(ribbon, 7000), relative(condenser, 7000) - 4.0) << "dark top, cabinet " << c;
    }
}

TEST(ImpulseResponses, CabinetsSoundDifferent)
{
    for (int c = 1; c < 7; ++c)
    {
        const auto a = cabinetSpectrum(c - 1, con87), b = cabinetSpectrum(c, con87);
        double largest = 0;
        // One band that differs by more than 2 dB is enough. Only neighbours in the table are
        // compared, so cabinets 0 and 2, say, are not held against each other.
        for (double f : { 100.0, 200.0, 1500.0, 3000.0, 5000.0, 7000.0 })
            largest = std::max(largest, std::abs((a.bandDb(f) - a.bandDb(1000)) - (b.bandDb(f) - b.bandDb(1000))));
        EXPECT_GT(largest, 2.0) << "cabinets " << c - 1 << " and " << c;
    }
}

TEST(ImpulseResponses, CabinetResponsesStartAtOnceAsMinimumPhaseResponsesDo)
{
    for (const auto& entry : AmpCabinet::cabinetTable())
    {
        const auto d = decode(entry.data, entry.size);
        const auto* x = d.audio.getReadPointer(0);
        double early = 0, total = 0;
        // The first 441 samples are 10 ms. Until the loop ends, total holds just the later energy;
        // adding early afterwards makes it the whole, so 95 early and 5 late give 0.95.
        for (int i = 0; i < d.frames; ++i)
            (i < 441 ? early : total) += static_cast<double>(x[i]) * x[i];
        total += early;
        EXPECT_GT(early / total, 0.9);
    }
}

TEST(ImpulseResponses, TheRoomIsAHalfSecondDecayingStereoTail)
{
    const auto d = decode(ZorvIR::RoomRecto87_wav, ZorvIR::RoomRecto87_wavSize);
    ASSERT_EQ(d.channels, 2);
    EXPECT_EQ(d.bits, 24);
    EXPECT_EQ(d.rate, 44100.0);
    EXPECT_EQ(d.frames, 22050);
    // The floor of -200 dB keeps a silent stretch finite, so that the subtraction below still
    // works.
    const auto rmsDb = [&](int ch, int start, int n)
    { return juce::Decibels::gainToDecibels(d.audio.getRMSLevel(ch, start, n), -200.0f); };
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT(rmsDb(ch, 17640, 2205), rmsDb(ch, 0, 4410) - 30.0f) << ch;
    double lr = 0, ll = 0, rr = 0;
    // Skips the first 45 ms, so the opening of the response does not weigh in. The quotient below
    // is the correlation of the two sides: identical channels would give 1, unrelated ones a value
    // near 0.
    for (int i = 2000; i < 22050; ++i)
    {
        const double l = d.audio.getSample(0, i), r = d.audio.getSample(1, i);
        lr += l * r;
        ll += l * l;
        rr += r * r;
    }
    EXPECT_LT(std::abs(lr / std::sqrt(ll * rr)), 0.3) << "left and right tails are decorrelated";
}
