// A riff heard through the built plug-in: the riff file the plug-in loads at start-up plays once
// the riff key (A#6) starts it, its notes falling on the frames its own tempo implies whatever the
// host's, each with the string and fret the riff asks for. A start-up riff whose bend curves no editor
// makes renders in bounded time in every format, and the host's next note sounds.

#include "Builds.h"
#include "HostLibrary.h"
#include "HostStates.h"
#include "SongFiles.h"
#include "TestEnvironment.h"
#include "tools/zorv-render/OfflineHost.h"
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 256;
// Must equal the 480 that songFrom writes into the file, or every tick worked out from beats here
// would land at another time.
constexpr double ticksPerQuarter = 480.0;
constexpr int riffKey = 106;
// Equals the Tempo attribute in both riff texts below. The expected note times are worked out from
// it, so they must change together.
constexpr double riffBpm = 120.0;
/** Steps and pitches of the riff: 1/16 steps on the high E string (open 64). */
constexpr int riffSteps[] = { 0, 4, 8, 12 };
constexpr int riffPitches[] = { 64, 66, 67, 69 };
constexpr double toleranceSeconds = 0.001;

/** A riff of two notes on the high E string, the first bent along the given points. */
juce::String riffText(const juce::String& bendPoints)
{
    // The attributes both notes share. The tag stays open, so that each note can add its own
    // steps, fret and bend and then close it, the first one round its bend points.
    const juce::String note = "<Note FX=\"0\" Velocity=\"100\" Off-Velocity=\"65\" Articulation=\"Sus\" "
                              "Legato=\"No Legato\" Vibrato-Type=\"NV\" Vibrato-Percentage=\"100\" "
                              "Duration-Percentage=\"100\" ";
    return "<Riff Author=\"Test\" Category=\"Rock\" Measures=\"1\" Time-Signature=\"4/4\" Quantize=\"1/16\" "
           "Tempo=\"120\" Key=\"E\" Type=\"Riff\" Chord=\"\" Rating=\"0\"><String ID=\"1\">" +
           note + "Begin=\"1\" End=\"8\" Fret=\"0\" Bend-Type=\"Bend\">" + bendPoints + "</Note>" + note +
           "Begin=\"9\" End=\"12\" Fret=\"2\" Bend-Type=\"No Bend\"/></String></Riff>";
}

// Both riff fixtures overwrite this one file, so a host loaded later gets the riff written last.
juce::File defaultRiffFile()
{
    const auto folder = zorvtest::makerFolder().getChildFile("Riffs/Guitar");
    folder.createDirectory();
    return folder.getChildFile("Default.griff");
}

void writeDefaultRiff()
{
    juce::String text = "<Riff Author=\"Test\" Category=\"Rock\" Measures=\"1\" Time-Signature=\"4/4\" "
                        "Quantize=\"1/16\" Tempo=\"120\" Key=\"E\" Type=\"Riff\" Chord=\"\" Rating=\"0\">"
                        "<String ID=\"1\">";
    // The file counts steps from one and riffSteps from zero: step 4 with pitch 66 becomes Begin
    // 5, End 6, Fret 2.
    for (int k = 0; k < 4; ++k)
        text << "<Note FX=\"0\" Velocity=\"100\" Off-Velocity=\"65\" Begin=\"" << riffSteps[k] + 1 << "\" End=\""
             << riffSteps[k] + 2 << "\" Articulation=\"Sus\" Fret=\"" << riffPitches[k] - 64
             << "\" Legato=\"No Legato\" Bend-Type=\"No Bend\" Vibrato-Type=\"NV\" Vibrato-Percentage=\"100\" "
                "Duration-Percentage=\"100\"/>";
    text << "</String></Riff>";
    ASSERT_TRUE(defaultRiffFile().replaceWithText(text));
}
} // namespace

// One loaded host serves all tests of the suite, so a test that changes a parameter or the session
// puts it back before it ends.
class RiffHostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Settings and riff go in before the load, because the plug-in reads the riff file at
        // start-up.
        zorvtest::installMidiOutSettings("ZORVNk");
        writeDefaultRiff();
        host = new OfflineHost(rate, blockSize);
        host->setSettleSeconds(3.0);
        ASSERT_TRUE(host->load(juce::File(ZORV_VST3_PATH)).wasOk());
        RenderResult settled;
        ASSERT_TRUE(host->render(zorvtest::songFrom({}), 0.0, settled).wasOk());
    }

    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
        zorvtest::removeSettings();
    }

    static OfflineHost* host;
};

OfflineHost* RiffHostTest::host = nullptr;

TEST_F(RiffHostTest, RiffNotesFallOnTheGridOfTheRiffsTempo)
{
    // At 120 bpm host and riff agree; at 90 a riff that followed the host would put step 4 at 0.67
    // s instead of 0.5 s.
    for (double hostBpm : { 120.0, 90.0 })
    {
        juce::MidiMessageSequence track;
        track.addEvent(zorvtest::tempoAt(0, hostBpm));
        track.addEvent(zorvtest::at(0, juce::MidiMessage::noteOn(1, riffKey, static_cast<juce::uint8>(100))));
        track.addEvent(zorvtest::at(10, juce::MidiMessage::noteOff(1, riffKey)));
        // Just under two loops of the one-measure riff at its own tempo.
        const double seconds = 2 * 16 * 0.25 * 60.0 / riffBpm - 0.1;
        // The stop is a second press of the riff key, at velocity 1. It is timed in seconds of the
        // riff but written in host ticks: 3.9 s is tick 3744 at 120 bpm and 2808 at 90.
        track.addEvent(zorvtest::at(seconds * hostBpm / 60.0 * ticksPerQuarter,
                                    juce::MidiMessage::noteOn(1, riffKey, static_cast<juce::uint8>(1))));
        RenderResult result;
        ASSERT_TRUE(host->render(zorvtest::songFrom(track), 0.3, result).wasOk());

        std::vector<std::pair<double, int>> played;
        // The riff key, 106, would pass this filter too, so a count of exactly eight also shows
        // that neither press is sent on.
        for (const auto& event : result.midiOut)
            if (event.message.isNoteOn() && event.message.getNoteNumber() >= 40)
                played.emplace_back(event.samplePosition / rate, event.message.getNoteNumber());
        ASSERT_EQ(played.size(), 8u) << "host at " << hostBpm << " bpm";
        for (size_t k = 0; k < played.size(); ++k)
        {
            // Note 5 is step 4 of the second loop: 16 + 4 sixteenths of 0.125 s make 2.5 s. The
            // division k / 4 is a whole-number one and gives the loop.
            const double expected = (16 * (k / 4) + riffSteps[k % 4]) * 0.25 * 60.0 / riffBpm;
            EXPECT_NEAR(played[k].first, expected, toleranceSeconds) << "note " << k << " at " << hostBpm << " bpm";
            EXPECT_EQ(played[k].second, riffPitches[k % 4]) << "note " << k;
            const int start = static_cast<int>(played[k].first * rate);
            EXPECT_GT(result.audio.getMagnitude(0, start, static_cast<int>(0.02 * rate)), 0.01f) << "heard " << k;
        }
    }
}

TEST_F(RiffHostTest, ARiffWithUnsavedEditsComesBackFromTheSessionWithItsNameAndMark)
{
    const auto session = zorvtest::ownState(*host);
    ASSERT_NE(session, nullptr);
    // The edits go into a copy, since the untouched session is loaded again at the end.
    auto edited = std::make_unique<juce::XmlElement>(*session);
    auto* riff = edited->getChildByName("Riff");
    ASSERT_NE(riff, nullptr);
    ASSERT_NE(riff->getChildByName("String"), nullptr);
    riff->setAttribute("Name", "Verse*");
    // The riff file has fret 0 here, so a 7 in the reopened state can only come from the session,
    // not from a fresh read of the file.
    riff->getChildByName("String")->getChildElement(0)->setAttribute("Fret", 7);
    ASSERT_TRUE(zorvtest::loadOwnState(*host, *edited).wasOk());

    const auto reopened = zorvtest::ownState(*host);
    ASSERT_NE(reopened, nullptr);
    const auto* back = reopened->getChildByName("Riff");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getStringAttribute("Name"), "Verse*");
    EXPECT_EQ(back->getStringAttribute("Path"), riff->getStringAttribute("Path"));
    // With false the order of attributes counts too, so a note or attribute that is lost, added or
    // moved fails.
    EXPECT_TRUE(back->isEquivalentTo(riff, false)) << back->toString() << "\n" << riff->toString();

    // A saved riff comes back saved.
    ASSERT_TRUE(zorvtest::loadOwnState(*host, *session).wasOk());
    EXPECT_EQ(zorvtest::ownState(*host)->getChildByName("Riff")->getStringAttribute("Name"), "Default");
}

TEST_F(RiffHostTest, WithRiffSyncTheStepsFallOnTheHostsGridWhenTheKeyComesMidBlock)
{
    // At 120 bpm a sixteenth is 5512.5 frames: the key on the second sixteenth falls inside a block.
    constexpr int riffSyncParameter = 41;
    host->getPlugin().getParameters()[riffSyncParameter]->setValueNotifyingHost(1.0f);
    constexpr double hostBpm = 120.0, keyQuarters = 0.25;
    const double sixteenth = 0.25 * 60.0 / hostBpm;
    // Guards the premise: the key falls on frame 5512, 136 frames into its block. On a block's
    // start the test would prove nothing about mid-block keys.
    ASSERT_NE(static_cast<int>(keyQuarters * 60.0 / hostBpm * rate) % blockSize, 0);
    juce::MidiMessageSequence track;
    track.addEvent(zorvtest::tempoAt(0, hostBpm));
    track.addEvent(
        zorvtest::at(keyQuarters * ticksPerQuarter, juce::MidiMessage::noteOn(1, riffKey, juce::uint8(100))));
    track.addEvent(zorvtest::at(keyQuarters * ticksPerQuarter + 10, juce::MidiMessage::noteOff(1, riffKey)));
    // The stop comes at 1.875 s, between the last step (1.625 s) and the next loop's first (2.125
    // s), so four notes are due.
    const double stopQuarters = keyQuarters + 14 * 0.25;
    track.addEvent(zorvtest::at(stopQuarters * ticksPerQuarter, juce::MidiMessage::noteOn(1, riffKey, juce::uint8(1))));
    RenderResult result;
    ASSERT_TRUE(host->render(zorvtest::songFrom(track), 0.3, result).wasOk());
    // Put back before the note checks, since a failed ASSERT there returns at once and other tests
    // share this host.
    host->getPlugin().getParameters()[riffSyncParameter]->setValueNotifyingHost(0.0f);

    std::vector<double> played;
    for (const auto& event : result.midiOut)
        if (event.message.isNoteOn() && event.message.getNoteNumber() >= 40)
            played.push_back(event.samplePosition / rate);
    ASSERT_EQ(played.size(), 4u);
    // The notes are due at 0.125, 0.625, 1.125 and 1.625 s. The tolerance of half a millisecond is
    // 22 frames, less than the 136 from the block's start to the key, so steps counted from the
    // block's start would fail.
    const double keyAt = keyQuarters * 60.0 / hostBpm;
    for (size_t k = 0; k < played.size(); ++k)
        EXPECT_NEAR(played[k], keyAt + riffSteps[k] * sixteenth, 0.0005) << "step " << riffSteps[k];
}

class HostileDefaultRiffTest : public ::testing::TestWithParam<zorvtest::Build>
{
protected:
    void SetUp() override { zorvtest::installMidiOutSettings("ZORVNk"); }
    void TearDown() override { zorvtest::removeSettings(); }
};

TEST_P(HostileDefaultRiffTest, RendersInBoundedTimeAndTheNextNoteSounds)
{
    // A bend of 3000 quarter tones, then a place of no number: each once stopped a host or silenced it.
    for (const char* points : { "<Bend-Point Position=\"0\" Value=\"0\"/><Bend-Point Position=\"0.5\" Value=\"3000\"/>",
                                "<Bend-Point Position=\"0\" Value=\"0\"/><Bend-Point Position=\"nan\" Value=\"4\"/>" })
    {
        SCOPED_TRACE(points);
        ASSERT_TRUE(defaultRiffFile().replaceWithText(riffText(points)));
        OfflineHost host(rate, blockSize);
        ASSERT_TRUE(host.load(juce::File(GetParam().path)).wasOk());
        constexpr double laterNoteSeconds = 2.5;
        juce::MidiMessageSequence track;
        track.addEvent(zorvtest::tempoAt(0, riffBpm));
        track.addEvent(zorvtest::at(0, juce::MidiMessage::noteOn(1, riffKey, static_cast<juce::uint8>(100))));
        track.addEvent(zorvtest::at(10, juce::MidiMessage::noteOff(1, riffKey)));
        track.addEvent(zorvtest::at(2 * 2 * ticksPerQuarter, juce::MidiMessage::noteOn(1, riffKey, juce::uint8(1))));
        // At 120 bpm two quarters pass each second: 2.5 s is tick 2400, half a second after the
        // stop press at tick 1920. The note ends at 3.5 s, and the 0.5 s tail makes the four
        // seconds.
        const double laterTick = laterNoteSeconds * 2 * ticksPerQuarter;
        track.addEvent(zorvtest::at(laterTick, juce::MidiMessage::noteOn(1, 64, static_cast<juce::uint8>(100))));
        track.addEvent(zorvtest::at(laterTick + 2 * ticksPerQuarter, juce::MidiMessage::noteOff(1, 64)));
        RenderResult result;
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(host.render(zorvtest::songFrom(track), 0.5, result).wasOk());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(took.count(), 30.0) << "four seconds of audio";

        // ASSERT ends the test at the first NaN or infinity, rather than reporting every later
        // frame as well.
        const auto& audio = result.audio;
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE(std::isfinite(audio.getSample(channel, i))) << "frame " << i;
        // The window runs from 2.55 to 2.85 s, inside the held note. It takes the RMS, not the
        // peak, so that a lone click cannot pass for a note.
        const int later = static_cast<int>((laterNoteSeconds + 0.05) * rate);
        EXPECT_GT(audio.getRMSLevel(0, later, static_cast<int>(0.3 * rate)), 0.01f) << "the next note sounds";
    }
}

// One test for each build, named after its format; gtest needs these names unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(Builds, HostileDefaultRiffTest, ::testing::ValuesIn(zorvtest::builds),
                         [](const auto& info) { return std::string(info.param.format); });
