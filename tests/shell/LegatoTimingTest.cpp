// A hammer-on played by the tab player and by the riffer, heard through processBlock while the host
// plays: the note must sound its pick-attack wait (50 ms less the sample start time) after its beat,
// however far into a block the beat falls. Only the hammer-on and pull-off samples are in the
// library, so the first sound heard is the legato note.
#include "../guitar/GuitarRig.h"
#include "PlayingHost.h"
#include "TabTestSongs.h"
#include "TestEnvironment.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include "tab/NXTabPlayer.h"
#include <cmath>
#include <gtest/gtest.h>

namespace
{
namespace id = QOMParamId;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

enum class Player
{
    tab,
    riffer
};

struct Case
{
    const char* name;
    Player player;
    double bpm;
    int startTimeMs;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

/** One bar: a quarter at fret 5 on the third string marked as hammered, then fret 7 on it. */
NXTabSong hammerSong()
{
    NXTabSong song = makeGuitarSong(1, 4);
    const int standard[6] = { 64, 59, 55, 50, 45, 40 };
    for (size_t s = 0; s < 6; ++s)
        song.tracks[0].strings[s].value = standard[s];
    auto& beats = song.tracks[0].measures[0].beats;
    NXTabNote from, to;
    from.string = to.string = 3;
    from.value = 5;
    from.effect.hammer = true;
    to.value = 7;
    beats[0].firstVoice().notes = { from };
    beats[1].firstVoice().notes = { to };
    return song;
}

/** The same in a riff of 1/16 steps: steps 1-4 at fret 5 with a hammer-on, steps 5-8 at fret 7. */
std::unique_ptr<juce::XmlElement> hammerRiff()
{
    return juce::parseXML(
        "<Riff Author=\"Test\" Category=\"Rock\" Measures=\"1\" Time-Signature=\"4/4\" Quantize=\"1/16\" "
        "Tempo=\"120\" Key=\"E\" Type=\"Riff\" Chord=\"\" Rating=\"0\"><String ID=\"3\">"
        "<Note FX=\"0\" Velocity=\"100\" Off-Velocity=\"65\" Begin=\"1\" End=\"4\" Articulation=\"Sus\" Fret=\"5\" "
        "Legato=\"Hammer-On/Pull-Off\" Bend-Type=\"No Bend\" Vibrato-Type=\"NV\" Vibrato-Percentage=\"100\" "
        "Duration-Percentage=\"100\"/>"
        "<Note FX=\"0\" Velocity=\"100\" Off-Velocity=\"65\" Begin=\"5\" End=\"8\" Articulation=\"Sus\" Fret=\"7\" "
        "Legato=\"No Legato\" Bend-Type=\"No Bend\" Vibrato-Type=\"NV\" Vibrato-Percentage=\"100\" "
        "Duration-Percentage=\"100\"/></String></Riff>");
}

class LegatoTimingTest : public ::testing::TestWithParam<Case>
{
protected:
    static void SetUpTestSuite()
    {
        zorvtest::removeSettings();
        library = new juce::File(zorvtest::freshTempFolder("zorv-legato-timing"));
        std::vector<int> legatoGroups;
        for (int g = 7; g <= 12; ++g)
            legatoGroups.insert(legatoGroups.end(), { g, g + 24 });
        made = zorvtest::makeTaggedSet(*library, legatoGroups);
    }

    static void TearDownTestSuite()
    {
        zorvtest::removeSettings();
        library->deleteRecursively();
        delete library;
        library = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(made);
        juce::StringPairArray keys;
        keys.set("InstDir", library->getFullPathName());
        zorvtest::writeSettings("inst", keys);
        processor = std::make_unique<Zorv3AudioProcessor>();
        processor->waitUntilLoaded();
        processor->prepareToPlay(sampleRate, blockSize);
        host.ppq = 16.0;
        host.bpm = GetParam().bpm;
        processor->setPlayHead(&host);
    }

    void TearDown() override { processor.reset(); }

    /** Runs blocks covering the seconds given; the host moves on with each. Returns the output, mono. */
    std::vector<float> run(double seconds)
    {
        std::vector<float> mono;
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int done = 0; done < static_cast<int>(seconds * sampleRate); done += blockSize)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            processor->processBlock(buffer, midi);
            host.ppq += blockSize * host.bpm / 60.0 / sampleRate;
            for (int i = 0; i < blockSize; ++i)
                mono.push_back(buffer.getSample(0, i) + buffer.getSample(1, i));
        }
        return mono;
    }

    QOMParameterList& params() { return processor->getParameterList(); }

    static juce::File* library;
    static bool made;
    zorvtest::PlayingHost host;
    std::unique_ptr<Zorv3AudioProcessor> processor;
};

juce::File* LegatoTimingTest::library = nullptr;
bool LegatoTimingTest::made = false;
} // namespace

TEST_P(LegatoTimingTest, AHammerOnSoundsItsPickAttackWaitAfterItsBeat)
{
    const Case& c = GetParam();
    params().setParameter(id::startTime, static_cast<float>(c.startTimeMs));
    if (c.player == Player::tab)
    {
        ASSERT_TRUE(processor->getControlModule().getTabPlayer().setSong(hammerSong()));
        params().setParameter(id::tabSync, 1.0f);
    }
    else
    {
        const auto riff = hammerRiff();
        params().loadRiffFromXml(riff.get());
        params().setParameter(id::riffSync, 1.0f);
    }
    run(0.05);

    // Both players count their beats from the host position of the block before they start.
    const double origin = params().hostPosition;
    params().setParameter(c.player == Player::tab ? id::tabPlay : id::riffPlay, 1.0f);
    const double firstRendered = host.ppq;
    const double framesPerQuarter = sampleRate * 60.0 / c.bpm;
    const double secondBeat = (origin + 1.0 - firstRendered) * framesPerQuarter;
    const double wait = (50 - c.startTimeMs) * sampleRate / 1000.0;
    const auto heard = run((secondBeat + wait) / sampleRate + 0.02);

    const auto loud = std::find_if(heard.begin(), heard.end(), [](float v) { return std::abs(v) > 0.01f; });
    ASSERT_NE(loud, heard.end()) << "the hammer-on is heard";
    const double onset = static_cast<double>(loud - heard.begin());
    const double lateMs = (onset - secondBeat) * 1000.0 / sampleRate;
    RecordProperty("lateMs", juce::String(lateMs, 2).toStdString());
    EXPECT_NEAR(lateMs, 50.0 - c.startTimeMs, 1.0)
        << "the beat falls " << std::fmod(secondBeat, blockSize) << " frames into its block";
}

INSTANTIATE_TEST_SUITE_P(Players, LegatoTimingTest,
                         ::testing::Values(Case { "Tab120", Player::tab, 120.0, 35 },
                                           Case { "Tab90", Player::tab, 90.0, 35 },
                                           Case { "Riffer120", Player::riffer, 120.0, 35 },
                                           Case { "Riffer90", Player::riffer, 90.0, 35 },
                                           Case { "TabNoWait", Player::tab, 120.0, 50 }),
                         [](const auto& info) { return std::string(info.param.name); });
