// Headroom as a guitarist hears it through the built plug-in: a hard chord and a strum leave room
// below full scale, dry and through the default amp chain, and switching heads at their defaults
// does not jump in loudness.

#include "HostLibrary.h"
#include "HostParameters.h"
#include "SongFiles.h"
#include "SoundMeasures.h"
#include "TestEnvironment.h"
#include "tools/zorv-render/OfflineHost.h"
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>

namespace
{
constexpr double rate = 48000.0;
constexpr double ticksPerSecond = 960.0; // 480 ticks a quarter note at 120 bpm
constexpr double playAt = 0.5;           // after the amp's crossfade from the plug-in's start
constexpr double headroomDb = -3.0;
constexpr int numHeads = 6;
const std::vector<int> openE { 40, 47, 52, 56, 59, 64 };
constexpr int strumToggleParameter = 18, firstStrumKey = 72;

MidiSong songOf(const std::vector<std::pair<double, juce::MidiMessage>>& events)
{
    juce::MidiMessageSequence track;
    track.addEvent(zorvtest::tempoAt(0, 120));
    for (const auto& [seconds, message] : events)
        track.addEvent(zorvtest::at(seconds * ticksPerSecond, message));
    return zorvtest::songFrom(track);
}

/** All six open strings struck at once, held for a second and a half. */
MidiSong chord(int velocity)
{
    std::vector<std::pair<double, juce::MidiMessage>> events;
    for (int note : openE)
    {
        events.emplace_back(playAt, juce::MidiMessage::noteOn(1, note, juce::uint8(velocity)));
        events.emplace_back(playAt + 1.5, juce::MidiMessage::noteOff(1, note));
    }
    return songOf(events);
}

/** A downstroke of the chord that strum mode holds. */
MidiSong strum(int velocity)
{
    return songOf({ { playAt, juce::MidiMessage::noteOn(1, firstStrumKey, juce::uint8(velocity)) },
                    { playAt + 1.5, juce::MidiMessage::noteOff(1, firstStrumKey) } });
}

/** The loudness of the ringing chord: its level over the first second, both channels. */
double loudnessDb(const RenderResult& result)
{
    const int start = static_cast<int>(playAt * rate);
    std::vector<float> mono(static_cast<size_t>(rate));
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (result.audio.getSample(0, start + static_cast<int>(i)) +
                          result.audio.getSample(1, start + static_cast<int>(i)));
    return zorvtest::rmsDb(mono.data(), mono.size());
}

class HeadroomHostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        host = zorvtest::hostWithLibrary(zorvtest::demoLibrary(), juce::File(ZORV_VST3_PATH), rate);
        // A render waits until the plug-in has loaded its sample set.
        RenderResult settled;
        ASSERT_TRUE(host->render(songOf({}), 0.0, settled).wasOk());
    }

    static void TearDownTestSuite()
    {
        host.reset();
        zorvtest::removeSettings();
    }

    /** Sets parameters (normalised), lets the changes and the cabinet's loader land, then renders. */
    static RenderResult renderWith(const std::vector<std::pair<int, float>>& normalised, const MidiSong& song)
    {
        for (const auto& [index, value] : normalised)
            host->getPlugin().getParameters()[index]->setValueNotifyingHost(value);
        RenderResult result;
        for (int round = 0; round < 2; ++round)
        {
            EXPECT_TRUE(host->render(songOf({}), 0.5, result).wasOk());
            juce::Thread::sleep(100);
        }
        EXPECT_TRUE(host->render(song, 0.5, result).wasOk());
        return result;
    }

    static std::unique_ptr<OfflineHost> host;
};

std::unique_ptr<OfflineHost> HeadroomHostTest::host;
} // namespace

TEST_F(HeadroomHostTest, AHardChordAndAStrumLeaveHeadroomDryAndThroughTheDefaultChain)
{
    const float ampOff = 0.0f, ampOn = 1.0f;
    struct Case
    {
        const char* name;
        float amp, strumMode;
        MidiSong song;
    };
    const float off = 0.0f, on = 1.0f;
    const Case cases[] = { { "dry chord at velocity 127", ampOff, off, chord(127) },
                           { "dry strum at velocity 110", ampOff, on, strum(110) },
                           { "default chain, chord at velocity 127", ampOn, off, chord(127) } };
    for (const auto& c : cases)
    {
        const auto result = renderWith({ { zorvtest::ampEnabledParameter, c.amp },
                                         { zorvtest::ampTypeParameter, 0.0f },
                                         { strumToggleParameter, c.strumMode } },
                                       c.song);
        std::cout << c.name << ": peak " << result.peakDb() << " dBFS\n";
        EXPECT_GT(result.peakDb(), -30.0) << c.name << " is silent";
        EXPECT_LE(result.peakDb(), headroomDb) << c.name;
    }
}

TEST_F(HeadroomHostTest, TheHeadsAtTheirDefaultsSoundAboutEquallyLoud)
{
    std::vector<double> loudness;
    for (int head = 0; head < numHeads; ++head)
    {
        const auto result = renderWith({ { zorvtest::ampEnabledParameter, 1.0f },
                                         { zorvtest::ampTypeParameter, float(head) / float(numHeads - 1) } },
                                       chord(100));
        loudness.push_back(loudnessDb(result));
        std::cout << "head " << head << ": " << loudness.back() << " dB, peak " << result.peakDb() << " dBFS\n";
    }
    const auto [quietest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
    const double middle = 0.5 * (*quietest + *loudest);
    for (int head = 0; head < numHeads; ++head)
        EXPECT_NEAR(loudness[static_cast<size_t>(head)], middle, 4.0) << "head " << head;
    renderWith({ { zorvtest::ampTypeParameter, 0.0f } }, songOf({}));
}
