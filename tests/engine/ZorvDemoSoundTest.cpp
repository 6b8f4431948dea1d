// How the generated demo library sounds, measured on the samples it writes: every pitched sample in
// tune with its note, low strings that ring, and pick attacks without a bright click.

#include "GeneratedLibrary.h"
#include "SoundMeasures.h"
#include "ZorvGuitarSynth.h"

#include <gtest/gtest.h>

#include <map>

// These measurements run on one thread over the whole generated library: the release build runs them.
// Under a sanitizer they would cost many minutes of CI time for nothing new: the thread sanitizer has no
// threads to watch here, and the generator's memory use is checked under the address sanitizer by the
// library generator's own tests.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define ZORV_DEMO_SOUND_UNDER_SANITIZER 1
#endif
#endif

namespace
{
constexpr double rate = 44100.0;

size_t frames(double seconds)
{
    return static_cast<size_t>(seconds * rate);
}

// Where each pitched sound holds its note, in seconds after the cue frames: past the attack and any
// glide into the note, before a glide away or the slide guitar's vibrato; a palm mute while its
// fundamental still stands well above the 16-bit noise.
struct Hold
{
    const char* groupPrefix;
    double from;
    double to;
    int octaves;     // harmonics sound an octave above their sample note
    bool pickAttack; // starts with a pick (the attack table lists it)
};

const Hold holds[] = {
    { "Sustain", 0.1, 0.6, 0, true },     { "PalmMute", 0.06, 0.18, 0, true }, { "Harmonic", 0.1, 0.6, 1, true },
    { "ArtHarmonic", 0.1, 0.6, 1, true }, { "Pop", 0.1, 0.6, 0, true },        { "HammerOn", 0.1, 0.6, 0, false },
    { "PullOff", 0.1, 0.6, 0, false },    { "SlideUp", 0.15, 0.65, 0, false }, { "SlideDown", 0.15, 0.65, 0, false },
    { "SlideIn", 0.25, 0.75, 0, true },   { "SlideOut", 0.01, 0.1, 0, false }, { "SlideGuitar", 0.15, 0.3, 0, true },
};

const Hold* holdOf(const juce::String& groupName)
{
    const auto name = groupName.trimCharactersAtEnd("0123456789");
    for (const auto& hold : holds)
        if (name == hold.groupPrefix)
            return &hold;
    return nullptr;
}

class ZorvDemoSoundTest : public ::testing::Test
{
protected:
    // The whole musical library, written once for the suite.
    static void SetUpTestSuite()
    {
#if !defined(ZORV_DEMO_SOUND_UNDER_SANITIZER)
        library = new zorvtest::GeneratedLibrary({});
#endif
    }
    void SetUp() override
    {
#if defined(ZORV_DEMO_SOUND_UNDER_SANITIZER)
        GTEST_SKIP() << "measured in the release build";
#endif
    }
    static void TearDownTestSuite()
    {
        delete library;
        library = nullptr;
    }

    /** Calls check on every sample of every set. */
    template <typename Check> static void forEachSample(Check&& check)
    {
        for (const auto& report : library->reports)
        {
            ASSERT_TRUE(report.ok) << report.setName;
            const auto root = library->config(report.setName);
            ASSERT_NE(root, nullptr);
            for (auto* sample : root->getChildByName("SampleConfigs")->getChildIterator())
                check(report.setName, *sample);
        }
    }

    /** Mono frames of a sample from a time after its cue frames. */
    static std::vector<float> audioOf(const juce::XmlElement& sample, double fromSeconds, double seconds)
    {
        int channels = 0;
        auto audio = library->read(sample, frames(fromSeconds), frames(seconds), channels);
        EXPECT_EQ(channels, 1);
        return audio;
    }

    static std::string nameOf(const std::string& set, const juce::XmlElement& sample)
    {
        return set + " " + sample.getStringAttribute("GroupName").toStdString() + " note " +
               std::to_string(sample.getIntAttribute("RootNote")) + " layer " +
               std::to_string(sample.getIntAttribute("VelLayer")) + " cycle " +
               std::to_string(sample.getIntAttribute("Cycle"));
    }

    static zorvtest::GeneratedLibrary* library;
};

zorvtest::GeneratedLibrary* ZorvDemoSoundTest::library = nullptr;

TEST(SoundMeasuresTest, FindsThePitchOfKnownPartials)
{
    // Steady and decaying tones, alone and with the strong upper partials of a plucked string.
    for (double hz : { 82.41, 92.5, 261.6, 440.0, 1046.5, 1318.5 })
        for (double decay : { 0.0, 4.0 })
        {
            std::vector<float> tone(frames(0.2));
            for (size_t n = 0; n < tone.size(); ++n)
            {
                const double t = static_cast<double>(n) / rate;
                double value = 0.0;
                for (int k = 1; k <= 6; ++k)
                    value += (decay > 0.0 ? 2.0 / k : 0.0) * std::sin(2.0 * M_PI * k * hz * t + k);
                tone[n] = static_cast<float>((0.5 * std::sin(2.0 * M_PI * hz * t) + value) * std::exp(-decay * t));
            }
            const double found = zorvtest::partialHz(tone.data(), tone.size(), rate, hz * 1.01);
            EXPECT_NEAR(zorvtest::centsBetween(found, hz), 0.0, 0.1) << hz << " Hz, decay " << decay;
        }
}

TEST_F(ZorvDemoSoundTest, EveryPitchedSampleSoundsAtItsNote)
{
    std::map<std::string, double> measured; // a take shared by several samples is measured once
    int checked = 0;
    double worst = 0.0;
    forEachSample(
        [&](const std::string& set, const juce::XmlElement& sample)
        {
            const auto* hold = holdOf(sample.getStringAttribute("GroupName"));
            if (hold == nullptr)
                return;
            const auto take = (sample.getStringAttribute("CompactFileName") + "@" + sample.getStringAttribute("Offset"))
                                  .toStdString();
            const double tune = sample.getIntAttribute("Tune");
            const double note = sample.getIntAttribute("RootNote") + 12.0 * hold->octaves;
            // The take itself sounds at the note less its detune.
            const double takeHz = zorvtest::noteHz(note - tune / 100.0);
            if (measured.count(take) == 0)
            {
                const auto audio = audioOf(sample, hold->from, hold->to - hold->from);
                measured[take] = zorvtest::partialHz(audio.data(), audio.size(), rate, takeHz);
            }
            const double cents = zorvtest::centsBetween(measured[take], takeHz);
            worst = std::max(worst, std::abs(cents));
            EXPECT_LT(std::abs(cents), 3.0) << nameOf(set, sample) << " tune " << tune << ": " << cents << " cents";
            ++checked;
        });
    EXPECT_GT(checked, 3000);
    std::cout << checked << " pitched samples from " << measured.size() << " takes, worst " << worst << " cents\n";
}

TEST_F(ZorvDemoSoundTest, LowStringsRingForSecondsWhenHeld)
{
    double shortest = 100.0;
    forEachSample(
        [&](const std::string& set, const juce::XmlElement& sample)
        {
            // The first five frets of the two lowest strings (E and A).
            const auto group = sample.getStringAttribute("GroupName");
            const int open = group == "Sustain6" ? 40 : group == "Sustain5" ? 45 : -1;
            if (open < 0 || sample.getIntAttribute("RootNote") >= open + 5)
                return;
            // Read past the end: a held voice plays silence there.
            const auto audio = audioOf(sample, 0.0, 8.0);
            const size_t window = frames(0.05);
            double loudest = -300.0, rings = 0.0;
            for (size_t at = 0; at + window <= audio.size(); at += window)
            {
                const double level = zorvtest::rmsDb(audio.data() + at, window);
                loudest = std::max(loudest, level);
                if (level < loudest - 40.0)
                    break;
                rings = static_cast<double>(at + window) / rate - ZorvGuitarSynth::pickOnsetFrames / rate;
            }
            shortest = std::min(shortest, rings);
            EXPECT_GE(rings, 4.0) << nameOf(set, sample) << " falls by 40 dB after " << rings << " s";
        });
    std::cout << "the low strings ring at least " << shortest << " s to -40 dB\n";
}

TEST_F(ZorvDemoSoundTest, PickAttacksHaveNoBrightClick)
{
    std::map<std::string, bool> measured;
    double closest = 300.0;
    const double pickOnset = ZorvGuitarSynth::pickOnsetFrames / rate;
    forEachSample(
        [&](const std::string& set, const juce::XmlElement& sample)
        {
            const auto* hold = holdOf(sample.getStringAttribute("GroupName"));
            if (hold == nullptr || !hold->pickAttack)
                return;
            const auto take = (sample.getStringAttribute("CompactFileName") + "@" + sample.getStringAttribute("Offset"))
                                  .toStdString();
            if (!measured.emplace(take, true).second)
                return;
            const auto audio = audioOf(sample, pickOnset, 0.02);
            const double low = zorvtest::bandEnergy(audio.data(), audio.size(), rate, 0.0, 4000.0);
            const double high = zorvtest::bandEnergy(audio.data(), audio.size(), rate, 12000.0, rate / 2.0);
            const double below = 10.0 * std::log10(low / std::max(high, 1e-30));
            closest = std::min(closest, below);
            EXPECT_GE(below, 30.0) << nameOf(set, sample) << ": above 12 kHz only " << below << " dB down";
        });
    std::cout << "the pick attacks' energy above 12 kHz is at least " << closest << " dB below that under 4 kHz\n";
}
} // namespace
