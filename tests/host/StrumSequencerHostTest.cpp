// A strum pattern heard through the built plug-in: a pattern key starts the sequencer, whose steps
// strum the bank's chord in time with the host. The strums must fall on the frames the host's tempo
// implies, also across a tempo change and a loop jump.

#include "HostLibrary.h"
#include "SongFiles.h"
#include "TestEnvironment.h"
#include "tools/zorv-render/OfflineHost.h"
#include "tools/zorv-render/TempoMap.h"
#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 256;
constexpr double ticksPerQuarter = 480.0; // of the songs below
constexpr int strumToggleKey = 97;
constexpr int firstPatternKey = 60;
/** A strum every two 1/16 steps: down, up, down, up... */
constexpr double quartersPerStrum = 0.5;
constexpr double toleranceSeconds = 0.001;

/** Pattern slot 1 at start-up: 4/4, 1/16, a one-step strum on every second step, down and up. */
void writeDefaultPattern()
{
    juce::String text =
        "<Pattern Author=\"Test\" Category=\"Rock\" Time-Signature=\"4/4\" Quantize=\"1/16\" BPM=\"120\">";
    for (int step = 0; step < 16; step += 2)
        text << "<Note Note=\"" << (step % 4 == 0 ? 72 : 76) << "\" Velocity=\"100\" Begin=\"" << step + 1
             << "\" End=\"" << step + 1 << "\"/>";
    text << "</Pattern>";
    const auto folder = zorvtest::makerFolder().getChildFile("Strum Patterns");
    folder.createDirectory();
    ASSERT_TRUE(folder.getChildFile("Default1.strumseq").replaceWithText(text));
}

/** Seconds of the first note-on of each strum the plug-in sent to MIDI out. */
std::vector<double> strumStarts(const std::vector<RenderResult::MidiOutEvent>& midiOut)
{
    std::vector<double> starts;
    for (const auto& event : midiOut)
    {
        if (!event.message.isNoteOn())
            continue;
        const double seconds = static_cast<double>(event.samplePosition) / rate;
        // The strings of one strum follow within the 29 ms strum time.
        if (starts.empty() || seconds - starts.back() > 0.08)
            starts.push_back(seconds);
    }
    return starts;
}

/** Loud enough just after a time: the strum is heard, not only sent. */
bool soundsAfter(const juce::AudioBuffer<float>& audio, double seconds)
{
    const int start = static_cast<int>(seconds * rate);
    const int frames = static_cast<int>(0.02 * rate);
    if (start + frames > audio.getNumSamples())
        return false;
    return audio.getMagnitude(0, start, frames) > 0.01f;
}

class StrumSequencerHostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        zorvtest::installMidiOutSettings("ZORVNk");
        writeDefaultPattern();
        host = new OfflineHost(rate, blockSize);
        host->setSettleSeconds(3.0);
        ASSERT_TRUE(host->load(juce::File(ZORV_VST3_PATH)).wasOk());
        // A render waits until the plug-in has loaded its sample set; the loop below renders itself.
        RenderResult settled;
        ASSERT_TRUE(host->render(zorvtest::songFrom({}), 0.0, settled).wasOk());
    }

    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
        zorvtest::removeSettings();
    }

    /** Strum mode on, then the first pattern key held for the whole song. */
    static juce::MidiMessageSequence patternKeyHeld(double quarters)
    {
        juce::MidiMessageSequence track;
        track.addEvent(zorvtest::at(0, juce::MidiMessage::noteOn(1, strumToggleKey, static_cast<juce::uint8>(100))));
        track.addEvent(zorvtest::at(0, juce::MidiMessage::noteOn(1, firstPatternKey, static_cast<juce::uint8>(100))));
        track.addEvent(zorvtest::at(10, juce::MidiMessage::noteOff(1, strumToggleKey)));
        // Let go just before the last quarter's end: no step falls on the key-off.
        track.addEvent(
            zorvtest::at((quarters - 0.1) * ticksPerQuarter, juce::MidiMessage::noteOff(1, firstPatternKey)));
        return track;
    }

    /** Every strum is heard, and lies within 1 ms of its expected time. */
    static void expectStrumsAt(const std::vector<double>& starts, const std::vector<double>& expected,
                               const juce::AudioBuffer<float>& audio)
    {
        ASSERT_EQ(starts.size(), expected.size());
        double largest = 0.0;
        for (size_t k = 0; k < expected.size(); ++k)
        {
            EXPECT_NEAR(starts[k], expected[k], toleranceSeconds) << "strum " << k;
            EXPECT_TRUE(soundsAfter(audio, starts[k])) << "strum " << k;
            largest = std::max(largest, std::abs(starts[k] - expected[k]));
        }
        RecordProperty("largestStrumDeviationMs", juce::String(largest * 1000.0, 3).toStdString());
    }

    static OfflineHost* host;
};

OfflineHost* StrumSequencerHostTest::host = nullptr;

TEST_F(StrumSequencerHostTest, StrumsFallOnTheHostsGridAtItsTempo)
{
    for (double bpm : { 120.0, 97.0 })
    {
        auto track = patternKeyHeld(8.0);
        track.addEvent(zorvtest::tempoAt(0, bpm));
        RenderResult result;
        ASSERT_TRUE(host->render(zorvtest::songFrom(track), 0.2, result).wasOk());
        std::vector<double> expected;
        for (int k = 0; k < 16; ++k)
            expected.push_back(k * quartersPerStrum * 60.0 / bpm);
        expectStrumsAt(strumStarts(result.midiOut), expected, result.audio);
    }
}

TEST_F(StrumSequencerHostTest, StrumsFollowATempoChange)
{
    auto track = patternKeyHeld(8.0);
    track.addEvent(zorvtest::tempoAt(0, 120));
    track.addEvent(zorvtest::tempoAt(3 * ticksPerQuarter, 75));
    TempoMap tempo(120.0);
    tempo.addChange(3.0, 75.0);
    RenderResult result;
    ASSERT_TRUE(host->render(zorvtest::songFrom(track), 0.2, result).wasOk());
    std::vector<double> expected;
    for (int k = 0; k < 16; ++k)
        expected.push_back(tempo.secondsAtPpq(k * quartersPerStrum));
    expectStrumsAt(strumStarts(result.midiOut), expected, result.audio);
}

/** A host transport that plays a loop of some quarter notes over and over at one tempo. */
class LoopingPlayHead : public juce::AudioPlayHead
{
public:
    LoopingPlayHead(double bpmToUse, double loopQuarters) : bpm(bpmToUse), loop(loopQuarters) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const double quarters = static_cast<double>(samples) / rate * bpm / 60.0;
        info.setIsPlaying(true);
        info.setIsLooping(true);
        info.setBpm(bpm);
        info.setTimeSignature(TimeSignature { 4, 4 });
        info.setTimeInSamples(samples);
        info.setPpqPosition(std::fmod(quarters, loop));
        info.setLoopPoints(LoopPoints { 0.0, loop });
        return info;
    }

    juce::int64 samples = 0;

private:
    const double bpm;
    const double loop;
};

TEST_F(StrumSequencerHostTest, StrumsKeepTheirPaceAcrossALoopJump)
{
    // Two bars looped three times at 120 bpm: the loop jump lands on a block boundary, as hosts
    // split blocks at the loop point.
    constexpr double bpm = 120.0, loopQuarters = 8.0;
    constexpr int loopBlocks = static_cast<int>(loopQuarters * 60.0 / bpm * rate) / 441;
    auto& plugin = host->getPlugin();
    LoopingPlayHead playHead(bpm, loopQuarters);
    plugin.setPlayHead(&playHead);
    plugin.setNonRealtime(true);
    plugin.setRateAndBufferSizeDetails(rate, 441);
    plugin.prepareToPlay(rate, 441);

    // Nearly three loops: the render ends between two strums.
    const int totalBlocks = 3 * loopBlocks - 20;
    juce::AudioBuffer<float> audio(2, totalBlocks * 441);
    std::vector<RenderResult::MidiOutEvent> midiOut;
    juce::AudioBuffer<float> block(std::max(plugin.getTotalNumInputChannels(), 2), 441);
    juce::MidiBuffer midi;
    for (int b = 0; b < totalBlocks; ++b)
    {
        midi.clear();
        if (b == 0)
        {
            midi.addEvent(juce::MidiMessage::noteOn(1, strumToggleKey, static_cast<juce::uint8>(100)), 0);
            midi.addEvent(juce::MidiMessage::noteOn(1, firstPatternKey, static_cast<juce::uint8>(100)), 0);
        }
        block.clear();
        playHead.samples = static_cast<juce::int64>(b) * 441;
        plugin.processBlock(block, midi);
        for (int c = 0; c < 2; ++c)
            audio.copyFrom(c, b * 441, block, c, 0, 441);
        for (const auto metadata : midi)
            midiOut.push_back({ playHead.samples + metadata.samplePosition, metadata.getMessage() });
    }
    // Let go of the pattern: the next render starts from a stopped sequencer.
    midi.clear();
    midi.addEvent(juce::MidiMessage::noteOff(1, firstPatternKey), 0);
    plugin.processBlock(block, midi);
    plugin.releaseResources();
    plugin.setPlayHead(nullptr);

    std::vector<double> expected;
    const double totalSeconds = totalBlocks * 441 / rate;
    for (int k = 0; k * quartersPerStrum * 60.0 / bpm < totalSeconds - 0.03; ++k)
        expected.push_back(k * quartersPerStrum * 60.0 / bpm);
    expectStrumsAt(strumStarts(midiOut), expected, audio);
}
} // namespace
