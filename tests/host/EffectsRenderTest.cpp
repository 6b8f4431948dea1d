// What a musician hears of the effects rack through the built plug-in: a state that turns the
// delay on echoes a played note once, half a second later at 120 bpm (a quarter note); a state with
// the hall reverb leaves a tail that lasts about as long as the hall's response and then ends.

#include "HostLibrary.h"
#include "SongFiles.h"
#include "SoundMeasures.h"
#include "TestEnvironment.h"
#include "tools/zorv-render/OfflineHost.h"
#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
constexpr double ticksPerSecond = 960.0; // 480 ticks a quarter note at 120 bpm
constexpr double noteAt = 0.5;

using Rows = std::vector<std::pair<const char*, float>>;

class EffectsRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zorvtest::removeSettings();
        zorvtest::writeSettings("info", {});
        zorvtest::installLibraryFolder(zorvtest::hostLibraryOf("ZORVNk"));
        presets = zorvtest::productFolder().getChildFile("Presets");
        presets.createDirectory();
    }

    void TearDown() override
    {
        host.reset();
        presets.getChildFile("Default.zorvstate").deleteFile();
        zorvtest::removeSettings();
    }

    /** Starts the plug-in with a default preset holding these parameter values. */
    void loadWithState(const Rows& rows)
    {
        juce::String state("<QEF_STATE Name=\"Default\"><DBName Value=\"ZORVNk\"/>");
        for (const auto& [name, value] : rows)
            state << "<Parameter Name=\"" << name << "\" Value=\"" << juce::String(value) << "\"/>";
        presets.getChildFile("Default.zorvstate").replaceWithText(state + "</QEF_STATE>");
        host = std::make_unique<OfflineHost>(rate, 256);
        host->setSettleSeconds(1.0);
        ASSERT_TRUE(host->load(juce::File(ZORV_VST3_PATH)).wasOk());
    }

    /** One key held for a tenth of a second at noteAt, at 120 bpm; the left channel of the render
        (or the right). */
    std::vector<float> renderNote(double tailSeconds, int channel = 0)
    {
        juce::MidiMessageSequence track;
        track.addEvent(zorvtest::tempoAt(0, 120));
        track.addEvent(zorvtest::at(noteAt * ticksPerSecond, juce::MidiMessage::noteOn(1, 52, static_cast<juce::uint8>(110))));
        track.addEvent(zorvtest::at((noteAt + 0.1) * ticksPerSecond, juce::MidiMessage::noteOff(1, 52)));
        RenderResult result;
        EXPECT_TRUE(host->render(zorvtest::songFrom(track), tailSeconds, result).wasOk());
        const float* audio = result.audio.getReadPointer(channel);
        return { audio, audio + result.audio.getNumSamples() };
    }

    /** The first sample louder than −60 dBFS. */
    static size_t onsetOf(const std::vector<float>& x)
    {
        for (size_t i = 0; i < x.size(); ++i)
            if (std::abs(x[i]) > 0.001f)
                return i;
        return x.size();
    }

    /** The echo is the played attack again: the lag (0.3 to 0.7 s) at which the attack from start
        correlates best. */
    static size_t echoLag(const std::vector<float>& x, size_t start)
    {
        EXPECT_LT(start + static_cast<size_t>(0.75 * rate), x.size());
        const auto window = static_cast<size_t>(0.05 * rate);
        size_t best = 0;
        double bestScore = -1.0;
        for (auto lag = static_cast<size_t>(0.3 * rate); lag < static_cast<size_t>(0.7 * rate); ++lag)
        {
            double dot = 0.0, energy = 0.0;
            for (size_t i = 0; i < window; ++i)
            {
                dot += static_cast<double>(x[start + i]) * x[start + lag + i];
                energy += static_cast<double>(x[start + lag + i]) * x[start + lag + i];
            }
            const double score = energy > 0.0 ? dot / std::sqrt(energy) : 0.0;
            if (score > bestScore)
            {
                bestScore = score;
                best = lag;
            }
        }
        return best;
    }

    static double windowDb(const std::vector<float>& x, double fromSeconds, double seconds)
    {
        const auto from = static_cast<size_t>(fromSeconds * rate);
        const auto n = static_cast<size_t>(seconds * rate);
        return from + n <= x.size() ? zorvtest::rmsDb(x.data() + from, n) : -200.0;
    }

    juce::File presets;
    std::unique_ptr<OfflineHost> host;
};
} // namespace

TEST_F(EffectsRenderTest, AQuarterNoteDelayEchoesThePlayedNoteHalfASecondLater)
{
    loadWithState({ { "FX-Bypassed", 1 },
                    { "FX-Reverb-Toggle", -1 },
                    { "FX-Delay-Toggle", 1 },
                    { "FX-Delay-Grid", 2 }, // "4"
                    { "FX-Delay-Send", 0 },
                    { "FX-Delay-Activated2", -1 },
                    { "FX-Delay-Time1", 1 },
                    { "FX-Delay-Feedback1", 0 },
                    { "FX-Delay-Pan1", 0 },
                    { "FX-Delay-Highcut-Enabled1", -1 },
                    { "FX-Delay-Lowcut-Enabled1", -1 } });
    const auto x = renderNote(1.5);
    const size_t best = echoLag(x, onsetOf(x));
    EXPECT_EQ(best, static_cast<size_t>(0.5 * rate)); // 24000 frames at 48 kHz
}

TEST_F(EffectsRenderTest, TheDefaultTapsEchoOnTheBeatOnTheLeftAndTheirRightInputSevenMillisecondsLater)
{
    // The default delay: two taps a quarter note long. With two or more taps sounding, the right
    // input of every tap is 7 ms late by design, widening the echoes; the left lands on the beat.
    loadWithState({ { "FX-Bypassed", 1 }, { "FX-Reverb-Toggle", -1 }, { "FX-Delay-Toggle", 1 }, { "FX-Delay-Send", 0 } });
    const auto left = renderNote(1.5, 0);
    host.reset();
    loadWithState({ { "FX-Bypassed", 1 }, { "FX-Reverb-Toggle", -1 }, { "FX-Delay-Toggle", 1 }, { "FX-Delay-Send", 0 } });
    const auto right = renderNote(1.5, 1);
    // The taps' default low and high cuts delay the echo's attack by a frame or so.
    const size_t onset = onsetOf(left);
    constexpr double cutsDelay = 2.0;
    EXPECT_NEAR(double(echoLag(left, onset)), 0.5 * rate, cutsDelay);
    EXPECT_NEAR(double(echoLag(right, onset)), (0.5 + 0.007) * rate, cutsDelay);
}

TEST_F(EffectsRenderTest, TheHallReverbLeavesATailAsLongAsTheHall)
{
    loadWithState({ { "FX-Bypassed", 1 }, { "FX-Reverb-Toggle", 1 }, { "FX-Reverb-IRType", 2 }, { "FX-Delay-Toggle", -1 } });
    const auto wet = renderNote(3.0);
    const double start = static_cast<double>(onsetOf(wet)) / rate;
    // The note has died away after a second while the hall still rings; 2.7 s after the note's
    // onset (its 2 s response plus the note) everything has ended.
    const double ringing = windowDb(wet, start + 1.0, 0.2);
    EXPECT_GT(ringing, -120.0);
    EXPECT_LT(windowDb(wet, start + 2.7, 0.2), ringing - 60.0);

    host.reset();
    loadWithState({ { "FX-Bypassed", 1 }, { "FX-Reverb-Toggle", -1 }, { "FX-Delay-Toggle", -1 } });
    const auto dry = renderNote(3.0);
    EXPECT_LT(windowDb(dry, start + 1.0, 0.2), ringing - 30.0) << "without the reverb the note has ended";
}
