// The reverb's four generated responses sound like the rooms and halls they stand for: stereo at
// 44.1 kHz with their lengths, each octave band decaying by 60 dB in its room's reverberation time,
// and left and right decorrelated, as two microphones apart in a diffuse field are.

#include <ZorvImpulseResponses.h>
#include <cmath>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
// One embedded WAV and the figures it is checked against. The bytes are borrowed, not owned, and
// are decoded in place.
struct Room
{
    const char* data;
    int size;
    double seconds;
    /** Reverberation time per octave, 125 Hz to 8 kHz, of a room of its kind. */
    std::array<double, 7> rt60;
};

// In each row the length exceeds the longest reverberation time, as with 4.2 s against 3.50 s, so
// the decay reaches −25 dB before the data ends.
const Room rooms[] = {
    { ZorvIR::SmallHall01SMS_wav, ZorvIR::SmallHall01SMS_wavSize, 0.95, { 0.75, 0.70, 0.62, 0.58, 0.52, 0.44, 0.34 } },
    { ZorvIR::Room01F_wav, ZorvIR::Room01F_wavSize, 1.6, { 1.30, 1.20, 1.05, 1.00, 0.90, 0.76, 0.58 } },
    { ZorvIR::Hall01NXS_wav, ZorvIR::Hall01NXS_wavSize, 2.0, { 1.70, 1.55, 1.40, 1.30, 1.18, 1.00, 0.78 } },
    { ZorvIR::LargeHall01L_wav, ZorvIR::LargeHall01L_wavSize, 4.2, { 3.50, 3.20, 2.90, 2.70, 2.40, 2.00, 1.50 } },
};

// On unreadable data the buffer comes back empty and rate keeps the caller's value, which is why
// callers start it at 0.
juce::AudioBuffer<float> decode(const Room& room, double& rate)
{
    juce::WavAudioFormat wav;
    // The stream reads the static bytes without copying them. The reader takes ownership of the
    // stream, and the final true deletes it if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(new juce::MemoryInputStream(room.data, static_cast<size_t>(room.size), false), true));
    juce::AudioBuffer<float> audio;
    if (reader == nullptr)
        return audio;
    rate = reader->sampleRate;
    audio.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

/** Reverberation time of one octave band from the Schroeder decay: T20 (−5 to −25 dB) times 3. */
double rt60Of(const float* x, int n, double rate, double centre)
{
    using C = juce::dsp::IIR::Coefficients<float>;
    // Two identical sections in series steepen the skirts, so a slower neighbouring octave leaks
    // less into the tail. A Q of 1.414 makes each about one octave wide.
    juce::dsp::IIR::Filter<float> a, b;
    a.coefficients = C::makeBandPass(rate, static_cast<float>(centre), 1.414f);
    b.coefficients = C::makeBandPass(rate, static_cast<float>(centre), 1.414f);
    std::vector<double> energy(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double y = b.processSample(a.processSample(x[i]));
        energy[static_cast<size_t>(i)] = y * y;
    }
    // Summing backwards leaves in each entry the energy from there to the end: squares 4, 2, 1
    // become 7, 3, 1. The curve cannot rise, which the forward search below relies on.
    for (int i = n - 2; i >= 0; --i)
        energy[static_cast<size_t>(i)] += energy[static_cast<size_t>(i) + 1];
    const auto timeAt = [&](double dB)
    {
        const double level = energy[0] * std::pow(10.0, dB / 10.0);
        int i = 0;
        while (i < n - 1 && energy[static_cast<size_t>(i)] > level)
            ++i;
        return i / rate;
    };
    // For a 0.6 s decay the crossings at 0.05 s and 0.25 s give 3 × 0.2 = 0.6.
    return 3.0 * (timeAt(-25.0) - timeAt(-5.0));
}
} // namespace

TEST(ReverbImpulseResponses, StereoAt44kHzWithTheirLengths)
{
    for (const auto& room : rooms)
    {
        double rate = 0;
        const auto audio = decode(room, rate);
        EXPECT_EQ(audio.getNumChannels(), 2);
        EXPECT_EQ(rate, 44100.0);
        // The count must match exactly: 0.95 s means 41895 samples.
        EXPECT_EQ(audio.getNumSamples(), static_cast<int>(room.seconds * 44100.0)) << room.seconds;
    }
}

TEST(ReverbImpulseResponses, EachOctaveDecaysInItsRoomsReverberationTime)
{
    // Must keep the order of rt60, since band indexes both.
    const double centres[] = { 125, 250, 500, 1000, 2000, 4000, 8000 };
    for (const auto& room : rooms)
    {
        double rate = 0;
        const auto audio = decode(room, rate);
        for (size_t band = 0; band < 7; ++band)
        {
            const double measured = rt60Of(audio.getReadPointer(0), audio.getNumSamples(), rate, centres[band]);
            // The tolerance is relative, so an expected 0.75 s accepts about 0.64 to 0.86 s.
            EXPECT_NEAR(measured, room.rt60[band], 0.15 * room.rt60[band])
                << room.seconds << " s response, " << centres[band] << " Hz";
        }
    }
}

TEST(ReverbImpulseResponses, LeftAndRightAreDecorrelated)
{
    for (const auto& room : rooms)
    {
        double rate = 0;
        const auto audio = decode(room, rate);
        double lr = 0, ll = 0, rr = 0;
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double l = audio.getSample(0, i), r = audio.getSample(1, i);
            lr += l * r;
            ll += l * l;
            rr += r * r;
        }
        // Dividing by both energies removes the level: identical channels give 1 and inverted ones
        // −1, and the absolute value rejects both.
        EXPECT_LT(std::abs(lr / std::sqrt(ll * rr)), 0.1) << room.seconds;
    }
}
