// Every head at the rates hosts run at, through the built plug-in: a played note sounds at its pitch,
// stays finite and dies away once it ends, also where half the rate lies below the heads' fixed
// corners (22.05 and 32 kHz) or just above them (38 kHz).

#include "HostLibrary.h"
#include "HostParameters.h"
#include "RenderedAudio.h"
#include "SongFiles.h"
#include "SoundMeasures.h"
#include "TestEnvironment.h"
#include "tools/zorv-render/OfflineHost.h"
#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr double ticksPerSecond = 960.0; // 480 ticks a quarter note at 120 bpm
constexpr double noteAt = 0.5;           // after the amp's crossfade from the plug-in's start
constexpr double held = 0.4;
constexpr double decaySeconds = 3.0;
constexpr int note = 52;
constexpr int numHeads = 6;

MidiSong noteSong()
{
    juce::MidiMessageSequence track;
    track.addEvent(zorvtest::tempoAt(0, 120));
    track.addEvent(zorvtest::at(noteAt * ticksPerSecond, juce::MidiMessage::noteOn(1, note, juce::uint8(100))));
    track.addEvent(zorvtest::at((noteAt + held) * ticksPerSecond, juce::MidiMessage::noteOff(1, note)));
    return zorvtest::songFrom(track);
}

bool allFinite(const RenderResult& result)
{
    for (int c = 0; c < result.audio.getNumChannels(); ++c)
        for (int i = 0; i < result.audio.getNumSamples(); ++i)
            if (!std::isfinite(result.audio.getSample(c, i)))
                return false;
    return true;
}

class HeadRatesHostTest : public ::testing::TestWithParam<double>
{
protected:
    static void TearDownTestSuite() { zorvtest::removeSettings(); }
};
} // namespace

TEST_P(HeadRatesHostTest, EveryHeadPlaysANoteAtItsPitchAndLetsItDieAway)
{
    const double rate = GetParam();
    const auto host = zorvtest::hostWithLibrary(zorvtest::musicalHostLibrary(), juce::File(ZORV_VST3_PATH), rate);
    auto& parameters = host->getPlugin().getParameters();
    // The head alone: the effects rack's echoes and hall would outlast the note on purpose.
    parameters[zorvtest::effectsOnParameter]->setValueNotifyingHost(0.0f);
    parameters[zorvtest::ampEnabledParameter]->setValueNotifyingHost(1.0f);
    const auto song = noteSong();
    for (int head = 0; head < numHeads; ++head)
    {
        parameters[zorvtest::ampTypeParameter]->setValueNotifyingHost(float(head) / float(numHeads - 1));
        RenderResult result;
        ASSERT_TRUE(host->render(song, decaySeconds, result).wasOk());
        ASSERT_TRUE(allFinite(result)) << "head " << head << " at " << rate << " Hz";
        const auto sounding = zorvtest::monoOf(result, rate, noteAt + 0.1, 0.25);
        ASSERT_GT(zorvtest::rmsDb(sounding.data(), sounding.size()), -50.0) << "head " << head << " is silent";
        const double expected = zorvtest::noteHz(note);
        const double hz = zorvtest::partialHz(sounding.data(), sounding.size(), rate, expected, 100.0);
        EXPECT_NEAR(zorvtest::centsBetween(hz, expected), 0.0, 5.0) << "head " << head << " at " << rate << " Hz";
        const auto end = zorvtest::monoOf(result, rate, noteAt + held + decaySeconds - 0.1, 0.1);
        EXPECT_LT(zorvtest::peakDb(end.data(), end.size()), -90.0)
            << "head " << head << " at " << rate << " Hz still sounds " << decaySeconds << " s after the note";
    }
}

INSTANTIATE_TEST_SUITE_P(HostRates, HeadRatesHostTest, ::testing::Values(22050.0, 32000.0, 38000.0, 44100.0, 96000.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });
