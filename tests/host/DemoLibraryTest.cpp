// The generated demo library as a musician hears it through the built plug-in with default
// parameters: every note across the neck in tune, full-velocity chords loud enough for a mix with
// headroom left, no head clipping at its defaults, and headroom for the demo song.

#include "HostLibrary.h"
#include "HostParameters.h"
#include "SongFiles.h"
#include "SoundMeasures.h"
#include "TestEnvironment.h"
#include "ZorvLibraryMaker.h"
#include "tools/zorv-render/OfflineHost.h"
#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0; // not the library's rate: the voices resample

/** Keys pressed together at a time for a while (seconds). */
struct Keys
{
    double on;
    double seconds;
    std::vector<int> notes;
    int velocity;
};

MidiSong songOf(const std::vector<Keys>& played)
{
    constexpr double ticksPerSecond = 960.0; // 480 ticks a quarter note at 120 bpm
    juce::MidiMessageSequence track;
    track.addEvent(zorvtest::tempoAt(0, 120));
    for (const auto& keys : played)
        for (int note : keys.notes)
        {
            const auto velocity = static_cast<juce::uint8>(keys.velocity);
            track.addEvent(zorvtest::at(keys.on * ticksPerSecond, juce::MidiMessage::noteOn(1, note, velocity)));
            track.addEvent(
                zorvtest::at((keys.on + keys.seconds) * ticksPerSecond, juce::MidiMessage::noteOff(1, note)));
        }
    return zorvtest::songFrom(track);
}

/** Both channels summed, from a time on. */
std::vector<float> monoOf(const RenderResult& result, double from, double seconds)
{
    const int start = static_cast<int>(from * rate);
    const int frames = std::min(static_cast<int>(seconds * rate), result.audio.getNumSamples() - start);
    std::vector<float> mono(static_cast<size_t>(std::max(frames, 0)));
    for (int channel = 0; channel < result.audio.getNumChannels(); ++channel)
        for (int i = 0; i < frames; ++i)
            mono[static_cast<size_t>(i)] += result.audio.getSample(channel, start + i);
    return mono;
}

/** The peak of both channels from a time on, in dBFS. */
double peakDb(const RenderResult& result, double from, double seconds)
{
    const int start = static_cast<int>(from * rate);
    const int frames = std::min(static_cast<int>(seconds * rate), result.audio.getNumSamples() - start);
    float peak = 0.0f;
    for (int channel = 0; channel < result.audio.getNumChannels(); ++channel)
        peak = std::max(peak, result.audio.getMagnitude(channel, start, frames));
    return juce::Decibels::gainToDecibels(peak, -300.0f);
}

class DemoLibraryTest : public ::testing::Test
{
protected:
    // One plug-in (the LV2 build, as run.sh renders) with default parameters for the suite.
    static void SetUpTestSuite()
    {
        zorvtest::removeSettings();
        zorvtest::writeSettings("info", {});
        zorvtest::installLibraryFolder(zorvtest::demoLibrary());
        host = new OfflineHost(rate, 256);
        host->setSettleSeconds(3.0); // the set loads on the plug-in's own thread; a busy machine is slow
        ASSERT_TRUE(host->load(juce::File(ZORV_LV2_PATH)).wasOk());
    }

    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
        zorvtest::removeSettings();
    }

    static RenderResult render(const MidiSong& song, double tail)
    {
        RenderResult result;
        EXPECT_TRUE(host->render(song, tail, result).wasOk());
        return result;
    }

    static OfflineHost* host;
};

OfflineHost* DemoLibraryTest::host = nullptr;

TEST_F(DemoLibraryTest, NotesAcrossTheNeckSoundInTune)
{
    constexpr int lowest = 40, highest = 86; // the top of the neck: 87 and 88 lie above its last fret
    constexpr double spacing = 1.0;
    // The samples' tuning, measured dry: a cabinet's steep low end pulls the estimate of a low E's
    // fundamental by 12 cents, though no filter moves a pitch. The notes start once the amp's
    // 0.4 s crossfade has run out.
    zorvtest::setAmpOn(host->getPlugin(), false);
    constexpr double first = 0.5;
    std::vector<Keys> keys;
    for (int note = lowest; note <= highest; ++note)
        keys.push_back({ first + (note - lowest) * spacing, 0.8, { note }, 100 });
    const auto result = render(songOf(keys), 0.5);
    double worst = 0.0;
    for (int note = lowest; note <= highest; ++note)
    {
        // Past the pick attack, before the key is released.
        const auto audio = monoOf(result, first + (note - lowest) * spacing + 0.15, 0.5);
        ASSERT_GT(zorvtest::peakDb(audio.data(), audio.size()), -60.0) << "note " << note << " is silent";
        const double hz = zorvtest::partialHz(audio.data(), audio.size(), rate, zorvtest::noteHz(note));
        const double cents = zorvtest::centsBetween(hz, zorvtest::noteHz(note));
        worst = std::max(worst, std::abs(cents));
        EXPECT_LT(std::abs(cents), 5.0) << "note " << note << " sounds at " << hz << " Hz, " << cents << " cents";
    }
    std::cout << "notes " << lowest << " to " << highest << " within " << worst << " cents\n";
}

TEST_F(DemoLibraryTest, SixStringChordsAtFullVelocitySitInAMixWithHeadroom)
{
    // Open E, A, G, C and D, and an F barre chord, each held for two seconds, once the amp's
    // crossfade at the start has run out.
    const std::vector<std::vector<int>> chords { { 40, 47, 52, 56, 59, 64 }, { 40, 45, 52, 57, 61, 64 },
                                                 { 43, 47, 50, 55, 59, 67 }, { 40, 48, 52, 55, 60, 64 },
                                                 { 45, 50, 57, 62, 66, 69 }, { 41, 48, 53, 57, 60, 65 } };
    constexpr double first = 1.0;
    std::vector<Keys> keys;
    for (size_t i = 0; i < chords.size(); ++i)
        keys.push_back({ first + 3.0 * static_cast<double>(i), 2.0, chords[i], 127 });
    const auto result = render(songOf(keys), 1.0);
    for (size_t i = 0; i < chords.size(); ++i)
    {
        const double peak = peakDb(result, first + 3.0 * static_cast<double>(i), 3.0);
        // Loud enough for a mix without gain of its own, quiet enough to leave headroom.
        EXPECT_GE(peak, -9.0) << "chord " << i << " peaks at " << peak << " dBFS";
        EXPECT_LE(peak, -3.0) << "chord " << i << " peaks at " << peak << " dBFS";
        std::cout << "chord " << i << " peaks at " << peak << " dBFS\n";
    }
}

TEST_F(DemoLibraryTest, NoHeadNorTheBypassClipsAHardChordAtDefaultKnobs)
{
    auto& head = zorvtest::parameterNamed(host->getPlugin(), "AMP-Type-Index");
    auto& amp = zorvtest::parameterNamed(host->getPlugin(), "AMP-Enabled");
    // Six heads, then the amp switched off; the open E chord once the switch's crossfade has run out.
    for (int index = 0; index <= 6; ++index)
    {
        if (index < 6)
            head.setValueNotifyingHost(static_cast<float>(index) / 5.0f);
        else
            amp.setValueNotifyingHost(0.0f);
        const auto result = render(songOf({ { 0.5, 0.5, { 40, 47, 52, 56, 59, 64 }, 127 } }), 0.1);
        const double peak = peakDb(result, 0.0, 1.1);
        EXPECT_LT(peak, -0.5) << (index < 6 ? "head " : "the bypass ") << index << " peaks at " << peak << " dBFS";
        EXPECT_EQ(result.clippedSamples(), 0) << index;
        std::cout << (index < 6 ? "head " : "bypass ") << index << " peaks at " << peak << " dBFS\n";
    }
    head.setValueNotifyingHost(0.0f);
    amp.setValueNotifyingHost(1.0f);
}

TEST_F(DemoLibraryTest, TheDemoSongLeavesHeadroom)
{
    MidiSong song;
    ASSERT_TRUE(song.load(juce::File(ZORV_DEMO_MIDI_PATH), std::nullopt).wasOk());
    const auto result = render(song, 2.0);
    ASSERT_GT(result.audio.getNumSamples(), static_cast<int>(5.0 * rate));
    // It plays through the amp as a new instance sets it up: the 57 Tweed, a miked cabinet, reverb.
    for (int channel = 0; channel < result.audio.getNumChannels(); ++channel)
        for (int i = 0; i < result.audio.getNumSamples(); ++i)
            ASSERT_TRUE(std::isfinite(result.audio.getSample(channel, i))) << "sample " << i;
    const double peak = result.peakDb();
    EXPECT_GT(peak, -12.0) << "the song is loud enough for a mix";
    EXPECT_LE(peak, -1.0) << "the demo song peaks at " << peak << " dBFS";
    EXPECT_EQ(result.clippedSamples(), 0);
    std::cout << "the demo song peaks at " << peak << " dBFS\n";
}

TEST(RenderResultTest, ReportsThePeakAndWarnsWhenTheOutputClipped)
{
    RenderResult result;
    result.audio.setSize(2, 100);
    result.audio.clear();
    result.audio.setSample(1, 10, -0.5f);
    EXPECT_NEAR(result.peakDb(), -6.02, 0.01);
    EXPECT_EQ(result.clippedSamples(), 0);
    EXPECT_EQ(result.levelReport(), "Peak -6.0 dBFS");

    result.audio.setSample(0, 20, 1.0f);
    result.audio.setSample(1, 30, -1.4f);
    EXPECT_EQ(result.clippedSamples(), 2);
    EXPECT_EQ(result.levelReport(),
              "Peak +2.9 dBFS\nWarning: the output clipped (2 samples at or beyond full scale); the WAV file holds "
              "them clamped");

    // Silence and the residue of a render that played nothing (a damaged library): a warning.
    result.audio.clear();
    const juce::String warning = "\nWarning: the output stays below -120 dBFS: nothing was played (is the plug-in's "
                                 "sample library loaded? see its message above)";
    EXPECT_EQ(result.levelReport(), "Peak -inf dBFS (silence)" + warning);
    result.audio.setSample(0, 5, 7.0e-15f); // -283 dBFS
    EXPECT_TRUE(result.isInaudible());
    EXPECT_EQ(result.levelReport(), "Peak -283.1 dBFS" + warning);
    result.audio.setSample(0, 6, 1.0e-5f); // -100 dBFS: quiet, but played
    EXPECT_FALSE(result.isInaudible());
    EXPECT_EQ(result.levelReport(), "Peak -100.0 dBFS");
}
} // namespace
