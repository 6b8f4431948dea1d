// What a musician hears and a host records, through the built plug-in: key switches, the capo on
// MIDI out, the scratch effect and a legato run. The tagged library tells from the rendered audio
// which sample group sounds (ZorvTag).

#include "HostParameters.h"
#include "HostStates.h"
#include "SongFiles.h"
#include "TestEnvironment.h"
#include "ZorvLibraryMaker.h"
#include "ZorvTag.h"
#include "shell/NXStateFraming.h"
#include "tools/zorv-render/OfflineHost.h"
#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;         // the rate of the tagged samples: their tones decode unscaled
constexpr double ticksPerSecond = 960.0; // 480 ticks a quarter note at 120 bpm

/** Sustain, palm mute, hammer-on and pull-off groups and the two scratches; no release or fret
    noises, so that one voice sounds at a time. */
juce::File endToEndLibrary()
{
    auto folder = zorvtest::makerFolder().getChildFile("end-to-end-library");
    if (!folder.getChildFile("ZORVNk_DBConfig.cf").existsAsFile())
    {
        ZorvMakeOptions options;
        options.tagged = true;
        options.sets = { "ZORVNk" };
        options.onlyGroups = { 7,  8,  9,  10, 11, 12, 25, 26, 27, 28, 29, 30, 31,
                               32, 33, 34, 35, 36, 50, 52, 83, 84, 85, 86, 87, 88 };
        EXPECT_TRUE(ZorvLibraryMaker::make(folder, options).at(0).ok);
    }
    return folder;
}

/** One key of the song: pressed at a time, released at another (seconds). */
struct Key
{
    double on;
    double off;
    int note;
    int velocity = 100;
};

MidiSong songOf(std::initializer_list<Key> keys)
{
    juce::MidiMessageSequence track;
    track.addEvent(zorvtest::tempoAt(0, 120));
    for (const auto& key : keys)
    {
        track.addEvent(zorvtest::at(key.on * ticksPerSecond,
                                    juce::MidiMessage::noteOn(1, key.note, static_cast<juce::uint8>(key.velocity))));
        track.addEvent(zorvtest::at(key.off * ticksPerSecond, juce::MidiMessage::noteOff(1, key.note)));
    }
    return zorvtest::songFrom(track);
}

/** The group sounding 60 ms to 110 ms after a time, or -1 when no single tagged sample sounds. */
int groupAfter(const RenderResult& result, double seconds)
{
    const int start = static_cast<int>((seconds + 0.06) * rate);
    const int frames = 2205;
    if (start + frames > result.audio.getNumSamples())
        return -1;
    std::vector<float> mono(static_cast<size_t>(frames));
    for (int channel = 0; channel < result.audio.getNumChannels(); ++channel)
        for (int i = 0; i < frames; ++i)
            mono[static_cast<size_t>(i)] += result.audio.getSample(channel, start + i);
    const auto tag = ZorvTag::decode(mono.data(), mono.size(), 1);
    return tag ? tag->group : -1;
}

class GuitarEndToEndTest : public ::testing::Test
{
protected:
    // One plug-in for the suite: it loads its sample set once, and the songs play in turn.
    static void SetUpTestSuite()
    {
        zorvtest::removeSettings();
        juce::StringPairArray info;
        info.set("midiOut", "true");
        zorvtest::writeSettings("info", info);
        juce::StringPairArray inst;
        inst.set("InstDir", endToEndLibrary().getFullPathName());
        zorvtest::writeSettings("inst", inst);

        host = new OfflineHost(rate, 256);
        host->setSettleSeconds(3.0); // the set loads on the plug-in's own thread; a busy machine is slow
        ASSERT_TRUE(host->load(juce::File(ZORV_VST3_PATH)).wasOk());
        // The tags are read from the samples as recorded: the amp's cabinet would colour them. The
        // first render lets the amp's crossfade run out.
        zorvtest::setAmpOn(host->getPlugin(), false);
        render(songOf({}));
        // The states loaded below name no sample set: the set in use stays, nothing loads again.
        host->setSettleSeconds(0.0);
    }

    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
        zorvtest::removeSettings();
    }

    static RenderResult render(const MidiSong& song)
    {
        RenderResult result;
        EXPECT_TRUE(host->render(song, 0.5, result).wasOk());
        return result;
    }

    /** The plug-in's own state, out of the wrapper in which JUCE's VST3 hosting keeps it. */
    static std::unique_ptr<juce::XmlElement> savedState() { return zorvtest::ownState(*host); }

    /** Loads a state of the given rows as a host restores a project: the plug-in's own state inside
        the VST3 wrapper that JUCE's hosting saves. */
    static void loadState(const juce::String& rows)
    {
        const auto state = juce::parseXML("<QEF_STATE>" + rows + "</QEF_STATE>");
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(zorvtest::loadOwnState(*host, *state).wasOk());
    }

    static OfflineHost* host;
};

OfflineHost* GuitarEndToEndTest::host = nullptr;

TEST_F(GuitarEndToEndTest, SustainAndPalmMuteKeysTogetherPlayBothByVelocityAndAreSaved)
{
    const auto result =
        render(songOf({ { 0.0, 0.4, 24 }, { 0.1, 0.4, 26 }, { 0.5, 0.9, 52, 40 }, { 1.0, 1.4, 52, 100 } }));
    const int soft = groupAfter(result, 0.5);
    const int hard = groupAfter(result, 1.0);
    EXPECT_TRUE(soft >= 25 && soft <= 30) << "a soft note is palm muted: group " << soft;
    EXPECT_EQ(hard, soft + 58) << "a hard one sustains on the same string";

    const auto state = savedState();
    ASSERT_NE(state, nullptr);
    const auto text = state->toString();
    EXPECT_TRUE(text.contains("<Articulation Value=\"Sus&amp;PM\"/>")) << text.substring(0, 300);

    render(songOf({ { 0.0, 0.1, 24 } })); // back to sustain for the songs that follow
}

TEST_F(GuitarEndToEndTest, TheCapoOfALoadedStateRaisesTheNotesSentToMidiOut)
{
    loadState("<Parameter Name=\"M-Capo\" Value=\"2\"/>");
    const auto result = render(songOf({ { 0.0, 0.3, 60 } }));
    loadState("<Parameter Name=\"M-Capo\" Value=\"0\"/>");

    std::vector<int> sent;
    for (const auto& event : result.midiOut)
        if (event.message.isNoteOnOrOff())
            sent.push_back(event.message.isNoteOn() ? event.message.getNoteNumber() : -event.message.getNoteNumber());
    EXPECT_EQ(sent, (std::vector<int> { 62, -62 }));
}

TEST_F(GuitarEndToEndTest, TheScratchKeyAlternatesItsTwoScratches)
{
    // Scratches play to their end (half a second in this library): each one sounds on its own.
    const auto result = render(songOf({ { 0.0, 0.1, 89 }, { 0.7, 0.8, 89 }, { 1.4, 1.5, 89 } }));
    EXPECT_EQ((std::vector<int> { groupAfter(result, 0.0), groupAfter(result, 0.7), groupAfter(result, 1.4) }),
              (std::vector<int> { 52, 50, 52 }));
}

TEST_F(GuitarEndToEndTest, AHammerOnRunPullsOffNoteByNoteAsItsKeysAreLetGo)
{
    // The hammer-on and pull-off key; then key 52 is picked on string 2 at fret 2, and every later
    // key hammers the string higher while the earlier ones are held.
    const auto result = render(songOf({ { 0.0, 0.05, 29, 40 }, { 0.1, 1.6, 52 }, { 0.4, 1.3, 54 }, { 0.7, 1.0, 55 } }));
    std::vector<int> groups;
    for (const double t : { 0.1, 0.4, 0.7, 1.0, 1.3 })
        groups.push_back(groupAfter(result, t));
    EXPECT_EQ(groups, (std::vector<int> { 88 - 2, 12 - 2, 12 - 2, 36 - 2, 36 - 2 }))
        << "picked, two hammer-ons, then a pull-off as each finger lifts";
}
} // namespace
