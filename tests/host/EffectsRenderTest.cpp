// What a musician hears of the effects rack through the built plug-in: a state that turns the
// delay on echoes a played note once, half a second later at 120 bpm (a quarter note); a state with
// the hall reverb leaves a tail that lasts about as long as the hall's response and then ends; an
// instance left idle rests (exact silence) and wakes for the next note with the same note and tail.

#include "HostLibrary.h"
#include "HostParameters.h"
#include "SongFiles.h"
#include "SoundMeasures.h"
#include "TestEnvironment.h"
#include "tools/zorv-render/OfflineHost.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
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

    /** Starts the plug-in with a default preset holding these parameter values (and other rows). */
    void loadWithState(const Rows& rows, const juce::String& otherRows = {})
    {
        juce::String state("<QEF_STATE Name=\"Default\"><DBName Value=\"ZORVNk\"/>" + otherRows);
        for (const auto& [name, value] : rows)
            state << "<Parameter Name=\"" << name << "\" Value=\"" << juce::String(value) << "\"/>";
        presets.getChildFile("Default.zorvstate").replaceWithText(state + "</QEF_STATE>");
        host = std::make_unique<OfflineHost>(rate, 256);
        host->setSettleSeconds(1.0);
        ASSERT_TRUE(host->load(juce::File(ZORV_VST3_PATH)).wasOk());
    }

    /** A new instance with the default sound, then a host's saved session restored into it. */
    void reopenWith(const juce::MemoryBlock& session)
    {
        host.reset();
        presets.getChildFile("Default.zorvstate").deleteFile();
        host = std::make_unique<OfflineHost>(rate, 256);
        host->setSettleSeconds(1.0);
        ASSERT_TRUE(host->load(juce::File(ZORV_VST3_PATH)).wasOk());
        host->getPlugin().setStateInformation(session.getData(), static_cast<int>(session.getSize()));
    }

    /** One key held for holdSeconds (a tenth of a second) at noteAt (and again at each later time), at
        120 bpm, with the host's parameters moved as the automation says; the left channel of the render
        (or the right). */
    std::vector<float> renderNote(double tailSeconds, std::vector<double> againAt = {}, int channel = 0,
                                  const std::vector<OfflineHost::AutomationPoint>& automation = {},
                                  double holdSeconds = 0.1)
    {
        juce::MidiMessageSequence track;
        track.addEvent(zorvtest::tempoAt(0, 120));
        againAt.insert(againAt.begin(), noteAt);
        for (double t : againAt)
        {
            track.addEvent(
                zorvtest::at(t * ticksPerSecond, juce::MidiMessage::noteOn(1, 52, static_cast<juce::uint8>(110))));
            track.addEvent(zorvtest::at((t + holdSeconds) * ticksPerSecond, juce::MidiMessage::noteOff(1, 52)));
        }
        RenderResult result;
        EXPECT_TRUE(host->render(zorvtest::songFrom(track), tailSeconds, result, automation).wasOk());
        const float* audio = result.audio.getReadPointer(channel);
        return { audio, audio + result.audio.getNumSamples() };
    }

    /** Peak, in dBFS, of what lies above 10 kHz in frames from to to: where a click shows. */
    static double highFrequencyPeakDb(const std::vector<float>& x, size_t from, size_t to)
    {
        juce::IIRFilter first, second;
        first.setCoefficients(juce::IIRCoefficients::makeHighPass(rate, 10000.0));
        second.setCoefficients(juce::IIRCoefficients::makeHighPass(rate, 10000.0));
        float peak = 0.0f;
        for (size_t i = from > 2000 ? from - 2000 : 0; i < std::min(to, x.size()); ++i)
        {
            const float y = second.processSingleSampleRaw(first.processSingleSampleRaw(x[i]));
            if (i >= from)
                peak = std::max(peak, std::abs(y));
        }
        return 20.0 * std::log10(std::max(peak, 1e-10f));
    }

    /** Peak, in dBFS, of the difference of two renders of one length over frames from to to. */
    static double differencePeakDb(const std::vector<float>& a, const std::vector<float>& b, size_t from = 0,
                                   size_t to = SIZE_MAX)
    {
        to = std::min(to, a.size());
        std::vector<float> difference(to - from);
        for (size_t i = 0; i < difference.size(); ++i)
            difference[i] = a[from + i] - b[from + i];
        return zorvtest::peakDb(difference.data(), difference.size());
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

    // The session reopened: the restored tap has its lines again and echoes as before.
    reopenWith(host->saveState());
    const auto reopened = renderNote(1.5);
    ASSERT_EQ(reopened.size(), x.size());
    const size_t echoAt = onsetOf(x) + best;
    const auto echo = static_cast<size_t>(0.2 * rate);
    EXPECT_GT(zorvtest::rmsDb(reopened.data() + echoAt, echo), -60.0) << "the reopened session echoes";
    EXPECT_LT(differencePeakDb(reopened, x), -100.0) << "and plays as the session did";
}

TEST_F(EffectsRenderTest, TheDefaultTapsEchoOnTheBeatOnTheLeftAndTheirRightInputSevenMillisecondsLater)
{
    // The default delay: two taps a quarter note long. With two or more taps sounding, the right
    // input of every tap is 7 ms late by design, widening the echoes; the left lands on the beat.
    loadWithState(
        { { "FX-Bypassed", 1 }, { "FX-Reverb-Toggle", -1 }, { "FX-Delay-Toggle", 1 }, { "FX-Delay-Send", 0 } });
    const auto left = renderNote(1.5, {}, 0);
    host.reset();
    loadWithState(
        { { "FX-Bypassed", 1 }, { "FX-Reverb-Toggle", -1 }, { "FX-Delay-Toggle", 1 }, { "FX-Delay-Send", 0 } });
    const auto right = renderNote(1.5, {}, 1);
    // The taps' default low and high cuts delay the echo's attack by a frame or so.
    const size_t onset = onsetOf(left);
    constexpr double cutsDelay = 2.0;
    EXPECT_NEAR(double(echoLag(left, onset)), 0.5 * rate, cutsDelay);
    EXPECT_NEAR(double(echoLag(right, onset)), (0.5 + 0.007) * rate, cutsDelay);
}

TEST_F(EffectsRenderTest, ATapSwitchedOnBeforeANoteEchoesItAsATapThatWasAlwaysOn)
{
    // The default delay with its second tap off until the host switches it on, a quarter of a
    // second before the note: from then on the render is that of both taps on all along, but for
    // what the second tap missed of the idle instrument's floor (far below -200 dB).
    const Rows on {
        { "FX-Bypassed", 1 }, { "FX-Reverb-Toggle", -1 }, { "FX-Delay-Toggle", 1 }, { "FX-Delay-Send", 0 }
    };
    Rows off = on;
    off.push_back({ "FX-Delay-Enabled2", -1 });
    loadWithState(on);
    const auto always = renderNote(1.5);
    host.reset();
    loadWithState(off);
    const int index = zorvtest::parameterNamed(host->getPlugin(), "FX-Delay-Enabled2").getParameterIndex();
    constexpr double switchedAt = noteAt - 0.25;
    const auto switched = renderNote(1.5, {}, 0, { { switchedAt, index, 1.0f } });
    ASSERT_EQ(switched.size(), always.size());
    const auto from = static_cast<size_t>(switchedAt * rate);
    EXPECT_LT(differencePeakDb(switched, always, from), -200.0);
    EXPECT_NEAR(double(echoLag(switched, onsetOf(switched))), 0.5 * rate, 2.0);
}

TEST_F(EffectsRenderTest, TheHallReverbLeavesATailAsLongAsTheHall)
{
    loadWithState(
        { { "FX-Bypassed", 1 }, { "FX-Reverb-Toggle", 1 }, { "FX-Reverb-IRType", 2 }, { "FX-Delay-Toggle", -1 } });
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

TEST_F(EffectsRenderTest, AUserImpulseResponseReopensWithTheSessionAndAMissingOneFallsBackToTheRoom)
{
    // A response of our own, unlike the built-in ones: a second of noise decaying by 60 dB.
    const auto plate = presets.getChildFile("Plate.wav");
    {
        juce::AudioBuffer<float> response(2, static_cast<int>(rate));
        juce::Random noise(7);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < response.getNumSamples(); ++i)
                response.setSample(c, i,
                                   0.5f * (noise.nextFloat() * 2.0f - 1.0f) *
                                       std::pow(10.0f, -3.0f * static_cast<float>(i) / static_cast<float>(rate)));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(plate.createOutputStream().release(), rate, 2, 24, {}, 0));
        ASSERT_NE(writer, nullptr);
        writer->writeFromAudioSampleBuffer(response, 0, response.getNumSamples());
    }
    const Rows reverb { { "FX-Bypassed", 1 }, { "FX-Reverb-Toggle", 1 }, { "FX-Delay-Toggle", -1 } };
    const auto tailOf = [this](const std::vector<float>& x)
    {
        const double start = static_cast<double>(onsetOf(x)) / rate;
        return windowDb(x, start + 0.4, 0.3);
    };
    Rows own = reverb;
    own.push_back({ "FX-Reverb-IRType", 4 });
    loadWithState(own, "<third_IR path=\"" + plate.getFullPathName() + "\"/>");
    const double heard = tailOf(renderNote(2.0));
    const auto session = host->saveState();

    reopenWith(session);
    const double reopened = tailOf(renderNote(2.0));
    EXPECT_GT(heard, -100.0);
    EXPECT_NEAR(reopened, heard, 1.0) << "the reopened session plays the same reverb tail";

    // The file gone: the room stands in, as loud as the room plays.
    Rows room = reverb;
    room.push_back({ "FX-Reverb-IRType", 0 });
    loadWithState(room);
    const double roomTail = tailOf(renderNote(2.0));
    ASSERT_TRUE(plate.deleteFile());
    reopenWith(session);
    EXPECT_NEAR(tailOf(renderNote(2.0)), roomTail, 1.5) << "a missing response falls back to the built-in room";
}

TEST_F(EffectsRenderTest, SwitchingTheSoftKneeFromTheHostChangesTheCompressedChordAtOnce)
{
    // The compressor alone, at its default threshold and ratio.
    loadWithState(
        { { "FX-Bypassed", 1 }, { "FX-Comp-Toggle", 1 }, { "FX-Reverb-Toggle", -1 }, { "FX-Delay-Toggle", -1 } });
    // The same chord struck hard twice, two seconds apart; the host switches the knee on between them,
    // or not.
    const auto render = [this](const std::vector<OfflineHost::AutomationPoint>& automation)
    {
        juce::MidiMessageSequence track;
        track.addEvent(zorvtest::tempoAt(0, 120));
        for (const double at : { noteAt, noteAt + 2.0 })
            for (const int key : { 45, 52, 57 })
            {
                track.addEvent(zorvtest::at(at * ticksPerSecond,
                                            juce::MidiMessage::noteOn(1, key, static_cast<juce::uint8>(110))));
                track.addEvent(zorvtest::at((at + 1.5) * ticksPerSecond, juce::MidiMessage::noteOff(1, key)));
            }
        RenderResult result;
        EXPECT_TRUE(host->render(zorvtest::songFrom(track), 0.5, result, automation).wasOk());
        const float* left = result.audio.getReadPointer(0);
        return std::vector<float>(left, left + result.audio.getNumSamples());
    };
    const auto secondOverFirst = [](const std::vector<float>& x)
    { return windowDb(x, noteAt + 2.05, 1.0) - windowDb(x, noteAt + 0.05, 1.0); };
    const double unchanged = secondOverFirst(render({}));
    const double switched = secondOverFirst(render({ { noteAt + 1.8, zorvtest::compressorSoftKneeParameter, 1.0f } }));
    // This library plays every take of a chord alike: what differs is the knee.
    EXPECT_NEAR(unchanged, 0.0, 0.05) << "two takes of the chord with one knee";
    EXPECT_LT(switched, unchanged - 0.1) << "the soft knee compresses the second chord more";
}

TEST_F(EffectsRenderTest, AnIdleInstanceRestsInSilenceAndWakesWithTheSameNoteAndTail)
{
    loadWithState(
        { { "FX-Bypassed", 1 }, { "FX-Reverb-Toggle", 1 }, { "FX-Reverb-IRType", 2 }, { "FX-Delay-Toggle", -1 } });
    constexpr double secondAt = noteAt + 10.0;
    const auto x = renderNote(2.0, { secondAt });
    // The note and the hall have died after 3 s; five seconds later amp and effects rest, up to
    // the block that holds the next note.
    const auto restFrom = static_cast<size_t>((secondAt - 1.0) * rate), restTo = static_cast<size_t>(secondAt * rate);
    ASSERT_LT(restTo, x.size());
    for (size_t i = restFrom; i + 256 < restTo; ++i)
        ASSERT_EQ(x[i], 0.0f) << "resting at " << static_cast<double>(i) / rate << " s";
    const double first = static_cast<double>(onsetOf(x)) / rate;
    const std::vector<float> rest(x.begin() + static_cast<std::ptrdiff_t>(restTo), x.end());
    const double second = secondAt + static_cast<double>(onsetOf(rest)) / rate;
    EXPECT_NEAR(second - secondAt, first - noteAt, 0.002) << "the note starts as promptly";
    // The same attack through the amp (no click on waking), and the same hall behind it.
    EXPECT_NEAR(windowDb(x, second, 0.3), windowDb(x, first, 0.3), 0.5);
    EXPECT_NEAR(windowDb(x, second + 1.0, 0.2), windowDb(x, first + 1.0, 0.2), 1.0);
    float firstJump = 0.0f, secondJump = 0.0f;
    for (size_t i = 1; i < static_cast<size_t>(0.005 * rate); ++i)
    {
        const auto a = static_cast<size_t>(first * rate) + i, b = static_cast<size_t>(second * rate) + i;
        firstJump = std::max(firstJump, std::abs(x[a] - x[a - 1]));
        secondJump = std::max(secondJump, std::abs(x[b] - x[b - 1]));
    }
    EXPECT_LT(secondJump, 1.25f * firstJump + 1e-4f) << "the first 5 ms move no faster than the first note's";
}

TEST_F(EffectsRenderTest, AutomatingTheDelayTimeOrGridMakesNoClick)
{
    // The default delay with its high-cuts off, so that nothing smooths a click away. While the
    // first echo sounds, the host moves the first tap's time (4 to 3 sixteenths) or the grid (to
    // "8", or to "4": a bar, past the lines the taps have): the echoes stop, but above 10 kHz the
    // render stays as quiet as it is without the move.
    const Rows state { { "FX-Bypassed", 1 },
                       { "FX-Reverb-Toggle", -1 },
                       { "FX-Delay-Toggle", 1 },
                       { "FX-Delay-Highcut-Enabled1", -1 },
                       { "FX-Delay-Highcut-Enabled2", -1 } };
    constexpr double movedAt = 1.1; // the echo of the held note sounds from 1.0 s on
    constexpr double held = 0.5;
    const auto indexOf = [this](const char* name)
    { return zorvtest::parameterNamed(host->getPlugin(), name).getParameterIndex(); };
    const auto from = static_cast<size_t>((movedAt - 0.01) * rate), to = static_cast<size_t>((movedAt + 0.03) * rate);
    for (int c = 0; c < 2; ++c)
    {
        host.reset();
        loadWithState(state);
        const auto reference = renderNote(1.0, {}, c, {}, held);
        const std::vector<OfflineHost::AutomationPoint> moves { { movedAt, indexOf("FX-Delay-Time1"), 2.0f / 7.0f },
                                                                { movedAt, indexOf("FX-Delay-Grid"), 3.0f / 17.0f },
                                                                { movedAt, indexOf("FX-Delay-Grid"), 2.0f / 17.0f } };
        for (const auto& move : moves)
        {
            host.reset();
            loadWithState(state);
            const auto moved = renderNote(1.0, {}, c, { move }, held);
            EXPECT_GT(differencePeakDb(moved, reference, from, to), -50.0) << "the move stops the echoes";
            EXPECT_LT(highFrequencyPeakDb(moved, from, to), highFrequencyPeakDb(reference, from, to) + 1.0)
                << "parameter " << move.parameterIndex << ", channel " << c;
        }
    }
}
