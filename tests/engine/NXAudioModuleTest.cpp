/*
 * Checks how the voice module turns note messages into voices: which sample a note-on picks, which
 * voice gives way when the pool is full, and how note-off, cut, hold and release messages end
 * voices. A VoiceTestRig loads generated sample sets, note-ons start voices, and the tests read
 * the active voices and their samples, rendering frames where a fade or release has to run. Order
 * counts: activeVoice(0) is expected to be the earliest note-on. A recording configurator counts
 * callbacks, and the last test plays on a second thread while the shared sample pool changes.
 */
#include "VoiceTestRig.h"
#include "engine/NXConfigurator.h"
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using zorvtest::SampleSetSpec;
using zorvtest::VoiceTestRig;

namespace
{
// With the defaults the set holds groups 6 and 7 and notes 40 and 41. Its 20000 frames outlast the
// longest release render, 0.3 * 44100 * 1.2 = 15876 frames, so a voice that ends there ended by
// its release and not by running out of sample.
SampleSetSpec setWith(int layers, int cycles, int firstGroup = 6, const std::string& name = "ZORVNk")
{
    SampleSetSpec spec;
    spec.name = name;
    spec.groups = 2;
    spec.firstGroup = firstGroup;
    spec.notes = 2;
    spec.layers = layers;
    spec.cycles = cycles;
    spec.frames = 20000;
    return spec;
}

/** The cycles a zone plays for count note-ons, voices stopped in between. */
std::vector<int> cyclesPlayed(VoiceTestRig& rig, int count, int group = 6, int note = 40)
{
    std::vector<int> cycles;
    for (int i = 0; i < count; ++i)
    {
        const NXSample* s = rig.noteOn(group, note);
        cycles.push_back(s != nullptr ? s->cycle : -1);
        // Stopping each voice keeps the pool from filling, so a long count never gets into
        // stealing.
        rig.instrument.voiceModule.stopAllVoices();
    }
    return cycles;
}
} // namespace

TEST(NXAudioModuleTest, VelocityChoosesTheLayerByTheThresholds)
{
    struct Case
    {
        int layers;
        std::vector<int> thresholds;
        int velocity;
        int layer;
    };
    // A threshold belongs to the layer below it: velocity 95 is already layer 1, 96 still layer 0.
    // A zone with two layers splits at the second threshold, so { 95, 63, 31 } sends 64 to layer 0
    // and 63 to layer 1; with { 100 } alone it splits at 100.
    const Case cases[] = {
        { 4, { 95, 63, 31 }, 96, 0 }, { 4, { 95, 63, 31 }, 95, 1 }, { 4, { 95, 63, 31 }, 64, 1 },
        { 4, { 95, 63, 31 }, 63, 2 }, { 4, { 95, 63, 31 }, 32, 2 }, { 4, { 95, 63, 31 }, 31, 3 },
        { 2, { 95, 63, 31 }, 63, 1 }, { 2, { 95, 63, 31 }, 64, 0 }, { 2, { 100, 64 }, 64, 1 },
        { 2, { 100, 64 }, 65, 0 },    { 2, { 100 }, 100, 1 },       { 3, { 95, 63, 31 }, 10, 2 },
        { 1, { 95, 63, 31 }, 1, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.layers << " layers, velocity " << c.velocity);
        VoiceTestRig rig;
        rig.load(setWith(c.layers, 1));
        rig.instrument.velocityThresholds = c.thresholds;
        const NXSample* s = rig.noteOn(7, 41, c.velocity);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->groupID, 7);
        EXPECT_EQ(s->noteLow, 41);
        EXPECT_EQ(s->velLayer, c.layer);
    }
}

TEST(NXAudioModuleTest, NothingPlaysWithoutItsSetGroupOrZone)
{
    VoiceTestRig rig;
    rig.load(setWith(1, 1));
    EXPECT_EQ(rig.noteOn(9, 40), nullptr) << "no such group";
    EXPECT_EQ(rig.noteOn(6, 39), nullptr) << "no zone starts at this note";
    // The lookup follows the instrument's present name: ZORVNk stays loaded, yet its zones no
    // longer serve this instrument.
    rig.instrument.name = "ZORVBt";
    EXPECT_EQ(rig.noteOn(6, 40), nullptr) << "the instrument's set is not loaded";
    EXPECT_EQ(rig.activeCount(), 0u);
}

TEST(NXAudioModuleTest, SeparateCycleTurnsEachRoundOneFurther)
{
    {
        VoiceTestRig rig;
        rig.load(setWith(1, 5));
        // Play n, from 0, gives cycle (n % 5 + n / 5) % 5: play 5 starts round two at cycle 1, and
        // play 14 gives (4 + 2) % 5 = 1.
        EXPECT_EQ(cyclesPlayed(rig, 15), (std::vector<int> { 0, 1, 2, 3, 4, 1, 2, 3, 4, 0, 2, 3, 4, 0, 1 }));
        EXPECT_EQ(cyclesPlayed(rig, 3, 6, 41), (std::vector<int> { 0, 1, 2 })) << "every zone counts for itself";
    }
    VoiceTestRig two;
    two.load(setWith(1, 2));
    // Two cycles simply alternate. Shifting each round as above would give 0, 1, 1, 0 and sound
    // the same recording twice in a row.
    EXPECT_EQ(cyclesPlayed(two, 5), (std::vector<int> { 0, 1, 0, 1, 0 }));
}

TEST(NXAudioModuleTest, RoundRobinSharesOneCounterAcrossTunableZones)
{
    VoiceTestRig rig;
    rig.load(setWith(1, 3, 7)); // groups 7 and 8 are always tunable
    // In cycle mode 1 the counter belongs to the module and not to a zone, so changing between
    // notes 40 and 41 still walks through 0, 1, 2 and back to 0.
    rig.instrument.cycleMode = 1;
    std::vector<int> cycles;
    for (int note : { 40, 41, 40, 41 })
    {
        cycles.push_back(rig.noteOn(7, note)->cycle);
        rig.instrument.voiceModule.stopAllVoices();
    }
    EXPECT_EQ(cycles, (std::vector<int> { 0, 1, 2, 0 }));

    rig.instrument.voiceModule.roundRobinCounter = 7; // beyond the zone: the first sample
    EXPECT_EQ(rig.noteOn(7, 40)->cycle, 0);
    // The expected 2 is (7 + 1) % 3; counting on from the cycle just played, 0, would give 1.
    EXPECT_EQ(rig.instrument.voiceModule.roundRobinCounter, 2);
}

TEST(NXAudioModuleTest, RandomCycleNeverRepeatsAPickInARow)
{
    {
        VoiceTestRig rig;
        rig.load(setWith(1, 3));
        rig.instrument.cycleMode = 2;
        // As repeats are excluded, a cycle could be missing only if the other two alternated for
        // all 60 picks.
        const auto cycles = cyclesPlayed(rig, 60);
        std::set<int> seen(cycles.begin(), cycles.end());
        EXPECT_EQ(seen, (std::set<int> { 0, 1, 2 }));
        for (size_t i = 1; i < cycles.size(); ++i)
            EXPECT_NE(cycles[i], cycles[i - 1]);
    }
    // With a single cycle the rule against repeats has to give way, or no sample could be picked.
    VoiceTestRig one;
    one.load(setWith(1, 1));
    one.instrument.cycleMode = 2;
    EXPECT_EQ(cyclesPlayed(one, 3), (std::vector<int> { 0, 0, 0 }));
}

TEST(NXAudioModuleTest, DoublingCompanionPlaysTwoCyclesOnFromTheMainVoice)
{
    {
        VoiceTestRig rig;
        rig.load(setWith(1, 4));
        rig.instrument.doubling = true;
        ASSERT_EQ(rig.noteOn(6, 40)->cycle, 0);
        ASSERT_EQ(rig.activeCount(), 2u);
        EXPECT_EQ(rig.activeVoice(1)->getKind(), 1);
        EXPECT_EQ(rig.activeVoice(1)->getSample()->cycle, 2);
    }
    // Two on from cycle 0 would wrap back to 0 in a zone of two, the very recording the main voice
    // plays, so the companion is expected on cycle 1.
    VoiceTestRig two;
    two.load(setWith(1, 2));
    two.instrument.doubling = true;
    ASSERT_EQ(two.noteOn(6, 40)->cycle, 0);
    EXPECT_EQ(two.activeVoice(1)->getSample()->cycle, 1) << "the zone's index, already advanced";
}

TEST(NXAudioModuleTest, ExtraLayersPlayTheMainCycleFromTheirLayerSets)
{
    VoiceTestRig rig;
    rig.load(setWith(1, 3));
    rig.load(setWith(1, 3, 6, "ZORVNkCom1"));
    rig.load(setWith(1, 2, 0, "ZORVCm"));
    rig.load(setWith(1, 2, 0, "ZORVCmCom1"));
    rig.instrument.extraLayers = 1;
    // The first note-on moves the main zone on, so the second plays cycle 1; a layer voice that
    // merely started at cycle 0 would then differ. Each note-on makes two voices, which puts the
    // second note's layer voice at index 3.
    rig.noteOn(6, 40);
    const NXSample* main = rig.noteOn(6, 40);
    ASSERT_EQ(rig.activeCount(), 4u);
    EXPECT_EQ(rig.activeVoice(3)->getLayer(), 1);
    EXPECT_EQ(rig.activeVoice(3)->getSample()->dbName, "ZORVNkCom1");
    EXPECT_EQ(rig.activeVoice(3)->getSample()->cycle, main->cycle);

    rig.noteOn(0, 40); // the common set and its layer
    ASSERT_EQ(rig.activeCount(), 6u);
    EXPECT_EQ(rig.activeVoice(4)->getSample()->dbName, "ZORVCm");
    EXPECT_EQ(rig.activeVoice(5)->getSample()->dbName, "ZORVCmCom1");
}

TEST(NXAudioModuleTest, AFullPoolStealsTheOldestVoiceWhichFadesBeforeTheNewNote)
{
    VoiceTestRig rig(4);
    rig.load(setWith(1, 1));
    for (int note : { 40, 41, 40, 41 })
        rig.noteOn(6, note);
    rig.render(100);
    // The pointer is kept because the voice object stays the same: its parked note later replaces
    // the sample it plays.
    NXVoice* oldest = rig.activeVoice(0);
    rig.noteOn(7, 41);
    EXPECT_EQ(rig.activeCount(), 4u) << "no fifth voice";
    EXPECT_TRUE(oldest->isParked());
    EXPECT_TRUE(oldest->isReleasing());

    rig.noteOn(7, 40); // the next steal takes the next oldest, not the same victim
    EXPECT_TRUE(rig.activeVoice(1)->isParked());

    int frames = 0;
    // Rendering frame by frame counts how long the fade takes until group 7 replaces group 6. The
    // limit of 441 ends the loop if the swap never happens.
    while (oldest->getSample()->groupID != 7 && frames < 441)
    {
        rig.render(1);
        ++frames;
    }
    EXPECT_LT(frames, 200) << "the stolen voice falls silent within a few milliseconds";
    // Note 41 is the first of the two new notes, so the second steal did not overwrite what this
    // voice had parked.
    EXPECT_EQ(oldest->getSample()->noteLow, 41);
    EXPECT_FALSE(oldest->isParked());
    EXPECT_TRUE(oldest->isActive());
}

TEST(NXAudioModuleTest, ASecondStealOfOneVictimReplacesItsParkedNote)
{
    VoiceTestRig rig(1);
    rig.load(setWith(1, 1));
    rig.noteOn(6, 40);
    // With one voice both later notes must take the same victim: note 41 is parked first, then
    // group 7 takes its place before anything is rendered.
    rig.noteOn(6, 41);
    rig.noteOn(7, 40);
    rig.render(200);
    ASSERT_EQ(rig.activeCount(), 1u);
    EXPECT_EQ(rig.activeVoice(0)->getSample()->groupID, 7) << "the first parked note is never heard";
}

TEST(NXAudioModuleTest, AStolenVoiceThatCannotBeCutSoundsOnAndTheNewNoteWaits)
{
    VoiceTestRig rig(1);
    rig.load(setWith(1, 1));
    // The last argument makes the voice uncuttable, so the steal may park the new note on it but
    // not fade it.
    rig.noteOn(6, 40, 100, 0, false);
    rig.noteOn(7, 40);
    rig.render(500);
    NXVoice* voice = rig.activeVoice(0);
    EXPECT_FALSE(voice->isReleasing());
    EXPECT_EQ(voice->getSample()->groupID, 6);
    rig.send(NXCtrlMsg::ReleaseAll);
    // Only 2500 frames have been rendered by now, far from the 20000 of the sample, so it is the
    // release that ended the first note.
    rig.render(2000);
    EXPECT_EQ(voice->getSample()->groupID, 7) << "the parked note starts when the victim ends";
}

TEST(NXAudioModuleTest, NoteOffReleasesTheFirstMatchingVoiceOnly)
{
    VoiceTestRig rig;
    rig.load(setWith(1, 2));
    rig.noteOn(6, 40);
    rig.noteOn(6, 40);
    rig.noteOn(6, 40, 100, 2); // another transpose is another note
    rig.send(NXCtrlMsg::NoteOff, 6, 40);
    EXPECT_TRUE(rig.activeVoice(0)->isReleasing());
    EXPECT_FALSE(rig.activeVoice(1)->isReleasing());
    EXPECT_FALSE(rig.activeVoice(2)->isReleasing());

    NXVoice* released = rig.activeVoice(0);
    // 15876 frames: the 13230 of the release plus a fifth as margin.
    rig.render(0.3 * 44100 * 1.2);
    EXPECT_FALSE(released->isActive()) << "the release lasts about its time (0.3 s)";
    EXPECT_EQ(rig.activeCount(), 2u);
}

TEST(NXAudioModuleTest, ACutFastReleasesTheStringOnlyWhenItsNoteSounds)
{
    VoiceTestRig rig;
    rig.load(setWith(1, 1));
    rig.noteOn(6, 40);
    rig.noteOn(6, 41);
    rig.noteOn(6, 41, 100, 0, false);
    rig.noteOn(7, 40);
    rig.send(NXCtrlMsg::CutNoteOff, 6, 42);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(rig.activeVoice(i)->isReleasing()) << "a cut of a silent note changes nothing";

    rig.send(NXCtrlMsg::CutNoteOff, 6, 41);
    EXPECT_TRUE(rig.activeVoice(0)->isReleasing()) << "every note of the group";
    EXPECT_TRUE(rig.activeVoice(1)->isReleasing());
    EXPECT_FALSE(rig.activeVoice(2)->isReleasing()) << "not cuttable";
    EXPECT_FALSE(rig.activeVoice(3)->isReleasing()) << "another group";
    // 2646 frames. At the normal release time of 0.3 s, 13230 frames, the two voices would still
    // be active, so the count also shows which release time was used.
    rig.render(0.05 * 44100 * 1.2);
    EXPECT_EQ(rig.activeCount(), 2u) << "the fast release lasts about 0.05 s";
}

TEST(NXAudioModuleTest, HeldVoicesSoundOnUntilAReleaseMessage)
{
    VoiceTestRig rig;
    rig.load(setWith(1, 1));
    rig.noteOn(6, 40);
    rig.noteOn(6, 41, 100, 0, false);
    rig.send(NXCtrlMsg::Hold, 6, 40);
    EXPECT_TRUE(rig.activeVoice(0)->isHeld());
    EXPECT_FALSE(rig.activeVoice(0)->isReleasing());

    rig.send(NXCtrlMsg::FastReleaseAll);
    EXPECT_TRUE(rig.activeVoice(0)->isReleasing());
    EXPECT_FALSE(rig.activeVoice(1)->isReleasing()) << "fast release leaves uncuttable voices";
    rig.send(NXCtrlMsg::ReleaseAll);
    EXPECT_TRUE(rig.activeVoice(1)->isReleasing());
}

TEST(NXAudioModuleTest, ReInitMakesThePolyphonysVoicesAndForgetsTheSoundingOnes)
{
    VoiceTestRig rig(8);
    rig.load(setWith(1, 1));
    rig.noteOn(6, 40);
    rig.instrument.polyphony = 200;
    rig.instrument.voiceModule.reInitVoices();
    EXPECT_EQ(rig.instrument.voiceModule.getVoiceCount(), NXAudioModule::maxVoices);
    EXPECT_EQ(rig.activeCount(), 0u);
    // With no voices allowed there is neither a free one nor a victim to steal, so the note-on
    // must return null.
    rig.instrument.polyphony = 0;
    rig.instrument.voiceModule.reInitVoices();
    EXPECT_EQ(rig.noteOn(6, 40), nullptr);
}

namespace
{
/** Records what the voice module tells the product. */
class RecordingConfigurator : public NXConfigurator
{
public:
    void configuratorInitOrReset() override { ++resets; }
    void configVoiceSamples1(float&, float&, NXSample*, NXVoice*) const override {}
    void configInstSamples1(float&, float&) const override {}
    void configInstAmp(float**, int, int, SwitchableAmpProcessor*) override {}
    void configInstFX1(float**, int, int, NXFxModuleV1*) const override {}
    // Sending only the doubling layer to the second bus lets a test tell from onBusB() which layer
    // number reached this hook.
    void configVoicePreparation(NXVoice::VoiceConfig& config, NXSample*, NXEnvelopeConfig&, NXCtrlExt&, NXVoice*,
                                int layer) const override
    {
        config.secondBus = layer == doublingLayer;
    }
    void configLiveVoiceEnvelope(NXVoice*, NXEnvelopeConfig::EnvType, float) override {}
    void configSoundMode(const std::vector<std::vector<float*>>&, int, NXFxModuleV1*, int) override {}
    int getDoublingComplementIndex() override { return doublingLayer; }
    void onVoiceReset(NXVoice*) override { ++voiceResets; }
    void onVoiceStartRelease(NXVoice*) override { ++releasesTold; }
    void processBend(float&, float&, int) override {}
    bool loadSampleHelper1(std::string) override { return true; }

    int doublingLayer = 2;
    int resets = 0;
    int voiceResets = 0;
    int releasesTold = 0;
};
} // namespace

TEST(NXAudioModuleTest, TheConfiguratorHearsOfStartsReleasesAndEnds)
{
    RecordingConfigurator configurator; // outlives the rig, whose voices tell it when they stop
    VoiceTestRig rig;
    rig.instrument.configurator = &configurator;
    rig.load(setWith(1, 1, 13));
    rig.noteOn(13, 40);
    EXPECT_EQ(rig.instrument.lastSample.load(), rig.activeVoice(0)->getSample()) << "groups 13-18 are remembered";
    rig.noteOn(14, 41, 100, 0, false);

    // The hold itself is reported as the start of a release, so ReleaseAll adds just the
    // uncuttable voice of group 14.
    rig.send(NXCtrlMsg::Hold, 13, 40);
    EXPECT_EQ(configurator.releasesTold, 1);
    rig.send(NXCtrlMsg::ReleaseAll);
    EXPECT_EQ(configurator.releasesTold, 2) << "a held voice is not told twice";
    rig.render(0.3 * 44100 * 1.2);
    EXPECT_EQ(configurator.voiceResets, 2);
    rig.instrument.voiceModule.reInitVoices();
    EXPECT_EQ(configurator.resets, 1);
}

TEST(NXAudioModuleTest, DoublingPlaysBothVoicesOnTheConfiguratorsLayer)
{
    RecordingConfigurator configurator; // outlives the rig, whose voices tell it when they stop
    VoiceTestRig rig;
    rig.instrument.configurator = &configurator;
    rig.instrument.doubling = true;
    // The instrument's own set is not loaded, so both voices can find a sample only in the layer's
    // set.
    rig.load(setWith(1, 3, 6, "ZORVNkCom2"));
    ASSERT_NE(rig.noteOn(6, 40), nullptr);
    ASSERT_EQ(rig.activeCount(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(rig.activeVoice(i)->getKind(), static_cast<int>(i));
        EXPECT_EQ(rig.activeVoice(i)->getLayer(), 2);
        EXPECT_TRUE(rig.activeVoice(i)->onBusB());
        EXPECT_EQ(rig.activeVoice(i)->getSample()->dbName, "ZORVNkCom2");
    }
    // One note-off has to end main voice and companion together, unlike two separate note-ons of
    // the same note.
    rig.send(NXCtrlMsg::NoteOff, 6, 40);
    EXPECT_TRUE(rig.activeVoice(0)->isReleasing());
    EXPECT_TRUE(rig.activeVoice(1)->isReleasing());
}

TEST(NXAudioModuleTest, FindsItsGroupsWhileAnotherInstanceAddsAndRemovesSets)
{
    // One instance plays its set while another loads and drops two others with the same group ids.
    // Removing the first of them moves the second one's groups in the pool while the player scans.
    VoiceTestRig rig;
    rig.load(setWith(1, 1));
    const auto otherSets = { setWith(1, 1, 6, "ZORVBt"), setWith(1, 1, 6, "ZORVEl") };
    std::vector<std::pair<std::string, std::string>> configs;
    for (const auto& spec : otherSets)
        configs.emplace_back(rig.library.writeSet(spec).getFullPathName().toStdString(), spec.name);
    auto* pool = NXSamplePool::getInstance();

    // Of the test's own variables only the two flags are shared while both threads run. The
    // counters have one writer each and are compared after join(), which orders those writes
    // before the reads.
    std::atomic<bool> playing { false }, loadingDone { false };
    int notes = 0, missed = 0, strays = 0, loadFailures = 0;
    std::thread player(
        [&]
        {
            while (!loadingDone)
            {
                // A missing group makes the module scan every group of every set.
                strays += rig.noteOn(9, 40) != nullptr ? 1 : 0;
                const NXSample* s = rig.noteOn(6 + notes % 2, 40);
                missed += s == nullptr || s->groupID != 6 + notes % 2 ? 1 : 0;
                rig.instrument.voiceModule.stopAllVoices();
                ++notes;
                playing = true;
            }
        });
    // Waits for one full pass of the player, so the loading cannot finish before any note was
    // played.
    while (!playing)
        std::this_thread::yield();
    for (int round = 0; round < 30; ++round)
    {
        for (const auto& [config, name] : configs)
            loadFailures += pool->addDB(config, name, 4096, nullptr) != 0 ? 1 : 0;
        // Sets leave in the order they came, so each round the first goes while the second is
        // still in the pool.
        for (const auto& [config, name] : configs)
            pool->removeDB(name);
    }
    loadingDone = true;
    player.join();

    EXPECT_EQ(loadFailures, 0);
    EXPECT_GT(notes, 0);
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(strays, 0);
    for (const auto& [config, name] : configs)
        EXPECT_EQ(pool->getReferenceCount(name), 0);
}
