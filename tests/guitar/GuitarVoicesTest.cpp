/*
 * Sends MIDI keys through the instrument and checks which samples end up sounding. The generated
 * set is loaded into the shared pool once for the whole suite, while each test builds its own rig
 * and selects the set by name. A key passes through the guitar logic, which picks string and fret,
 * then starts a voice whose settings the configurator shapes. The tests read the result from the
 * list of active voices, without rendering audio.
 */
#include "GuitarRig.h"
#include "TestEnvironment.h"
#include "ZorvDBConfig.h"
#include "engine/NXSample.h"
#include "engine/NXVoice.h"
#include "params/QOMParamIds.h"
#include <gtest/gtest.h>

namespace
{
namespace id = QOMParamId;

/** Played keys reach sampled voices of the generated library through the guitar logic. */
class GuitarVoicesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Sustain and palm mute on every string.
        ASSERT_TRUE(zorvtest::makeTaggedSet(library(), { 83, 84, 85, 86, 87, 88, 25, 26, 27, 28, 29, 30 }));
        const auto config = library().getChildFile(ZorvDBConfig::fileNameFor("ZORVNk"));
        // No instrument is passed because the rigs do not exist yet at this point; they belong to
        // the single tests.
        ASSERT_EQ(NXSamplePool::getInstance()->addDB(config.getFullPathName().toStdString(), "ZORVNk", 4096, nullptr),
                  0);
    }

    static void TearDownTestSuite()
    {
        // The set is unloaded before its files are deleted.
        NXSamplePool::getInstance()->removeDB("ZORVNk");
        library().deleteRecursively();
        zorvtest::removeSettings();
    }

    static juce::File library() { return zorvtest::productFolder().getChildFile("guitar-voices-library"); }

    GuitarVoicesTest()
    {
        rig.instrument.name = "ZORVNk";
        rig.instrument.configurator = &rig.configurator;
        rig.params.setParameter(id::capoLogic, 1.0f);
        // Together with the capo logic, this fixes where a key is played. At position 0, note 52
        // falls on string 2, whose open note is 50, at fret 2.
        rig.control.setPosition(0);
    }

    // Enters through the instrument, so voices really start; the rig's playKey stops at the
    // control module. Velocity 0 sends a note-off.
    void key(int note, int velocity = 100)
    {
        NXMidiEvent event;
        const uint8_t bytes[] = { static_cast<uint8_t>(velocity > 0 ? 0x90 : 0x80), static_cast<uint8_t>(note),
                                  static_cast<uint8_t>(velocity) };
        event.setFromBytes(bytes, 3, -1);
        rig.instrument.processMidiEvent(event);
    }

    std::vector<NXVoice*> sounding() const
    {
        std::vector<NXVoice*> voices;
        // A voice that is fading out counts as ended. The order of the list is kept, and tests
        // rely on the newest voice being last.
        for (NXVoice* v : rig.instrument.voiceModule.activeVoices)
            if (v->isActive() && !v->isReleasing())
                voices.push_back(v);
        return voices;
    }

    zorvtest::GuitarRig rig { false };
};

TEST_F(GuitarVoicesTest, APlayedKeySoundsTheSampleOfItsStringAndFret)
{
    key(52); // string 2, fret 2
    auto voices = sounding();
    ASSERT_EQ(voices.size(), 1u);
    const NXSample* sample = voices[0]->getSample();
    // Strings count from 0 at the lowest. The sustain groups run downwards from 88, so string 2
    // gives 88 - 2 = 86.
    EXPECT_EQ(sample->groupID, 86);
    EXPECT_LE(sample->noteLow, 52);
    EXPECT_GE(sample->noteHigh, 52);

    // Affects the next key, while the ringing voice keeps its sample. The palm mute groups run
    // down from 30, so string 3 gives 27.
    rig.params.articulation = 94;
    key(57); // string 3, fret 2, palm muted
    voices = sounding();
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[1]->getSample()->groupID, 27);

    key(52, 0);
    voices = sounding();
    ASSERT_EQ(voices.size(), 1u) << "the key's release ends its own voice";
    EXPECT_EQ(voices[0]->getSample()->groupID, 27);
}

TEST_F(GuitarVoicesTest, ANewNoteOnTheSameStringEndsTheRingingOne)
{
    key(52);
    key(53); // string 2 again, fret 3
    const auto voices = sounding();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0]->getSample()->groupID, 86);
}

TEST_F(GuitarVoicesTest, TheConfiguratorShapesEveryStartedVoice)
{
    // Start time and sample rate are set before the key, since the voice takes its start position
    // when it begins.
    rig.params.setParameter(id::startTime, 20.0f);
    rig.instrument.setSampleRate(48000.0f);
    key(64);
    const auto voices = sounding();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0]->getSample()->groupID, 83);
    EXPECT_EQ(voices[0]->getConfig().startPosition, 960.0) << "20 ms at 48 kHz";
}

TEST_F(GuitarVoicesTest, AtEveryHostRateAVoiceStartsWhereItDoesAt44Or48kHz)
{
    // The voice reads its recording's own frames: the start does not grow with the host's rate.
    rig.params.setParameter(id::startTime, 20.0f);
    // The expected frames are 20 ms at 44100 or 48000 Hz, whichever the host rate belongs to: 0.02
    // * 44100 = 882 for 22050 Hz, and 0.02 * 48000 = 960 for 192000 Hz.
    for (const auto& [rate, frames] :
         { std::pair { 22050.0f, 882.0 }, { 44100.0f, 882.0 }, { 96000.0f, 960.0 }, { 192000.0f, 960.0 } })
    {
        rig.instrument.setSampleRate(rate);
        key(64);
        const auto voices = sounding();
        ASSERT_FALSE(voices.empty());
        EXPECT_EQ(voices.back()->getConfig().startPosition, frames) << rate << " Hz";
        // Clears the voices so that the next round looks at a voice started at its own rate.
        rig.instrument.voiceModule.stopAllVoices();
    }
}
} // namespace
