// The parameters a player reaches for while playing, as the processor wires them: the bender, the
// vibrato wheel and its automatic mode, the hold pedal, doubling, cycle mode, string tuners, master
// tune, the voice maximum and velocity sensitivity. Each voice's sample tells which group sounds.

#include "../engine/SampleSetFixture.h"
#include "TestEnvironment.h"
#include "engine/NXGroup.h"
#include "engine/NXSample.h"
#include "engine/NXSamplePool.h"
#include "music/NXUtility.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include <gtest/gtest.h>
#include <set>

namespace
{
namespace id = QOMParamId;
// At 48 kHz one millisecond is 48 frames, which is where the doubling test gets its 960 frames
// from 20 ms. A block of 256 frames lasts about 5.3 ms.
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// Runs the whole processor on a small sample set written for the test. Tests change a parameter
// with set(), run block() where the change needs the audio callback to show, then read the voices
// or the engine's fields directly.
class PlayingParametersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The processor is built only after the settings and the sample set are on disk, since it
        // loads them itself. The fatal check on the load status ends a test here rather than
        // letting it run without samples.
        zorvtest::removeSettings();
        zorvtest::writeSettings("info", {});
        library.writeLibrarySettings();
        // Groups 43 (the pedal noise) to 90 at notes 0, 26, 52 and 78: the effect sounds play at
        // note 0, keys 52 and 78 on two strings.
        zorvtest::SampleSetSpec spec;
        spec.firstGroup = 43;
        // Both ends count: 43 to 90 is 48 groups.
        spec.groups = 90 - 43 + 1;
        spec.firstNote = 0;
        spec.noteStep = 26;
        spec.notes = 4;
        spec.layers = spec.cycles = 1;
        spec.frames = 4000;
        library.writeSet(spec);
        processor = std::make_unique<Zorv3AudioProcessor>();
        processor->waitUntilLoaded();
        ASSERT_EQ(processor->getLoadStatusText(), "Success");
        processor->prepareToPlay(rate, blockSize);
        block();
    }

    void TearDown() override
    {
        // The processor goes before the settings file is removed. It also goes before the sample
        // set, which is declared ahead of it and so is destroyed later.
        processor.reset();
        zorvtest::removeSettings();
    }

    // Runs one audio callback with the messages at its first sample, holding the callback lock as
    // a host's audio thread would. The audio itself is thrown away: tests look at the engine's
    // state.
    void block(std::initializer_list<juce::MidiMessage> messages = {})
    {
        juce::MidiBuffer midi;
        for (const auto& message : messages)
            midi.addEvent(message, 0);
        juce::AudioBuffer<float> buffer(2, blockSize);
        const juce::ScopedLock callback(processor->getCallbackLock());
        processor->processBlock(buffer, midi);
    }

    // Takes the value in the parameter's own unit, such as 20 for milliseconds or 40 for voices,
    // not a host's 0 to 1.
    void set(int parameter, float value) { params().setParameter(parameter, value); }
    QOMParameterList& params() { return processor->getParameterList(); }
    NXInstrument& instrument() { return processor->getInstrument(); }

    /** The sample groups of the voices that started since the last call (each voice once). */
    std::vector<int> startedGroups()
    {
        std::vector<int> groups;
        // The stamp goes into the set only for an active voice, because && stops before the insert
        // otherwise. A voice that starts and ends between two calls is not reported.
        for (NXVoice* voice : instrument().voiceModule.activeVoices)
            if (voice->isActive() && seen.insert(voice->getStamp()).second)
                groups.push_back(voice->getSample()->groupID);
        return groups;
    }

    // Leaves out voices that are fading out, so the count can be 0 while activeVoices still holds
    // some.
    int soundingVoices() const
    {
        int count = 0;
        for (NXVoice* voice : processor->getInstrument().voiceModule.activeVoices)
            count += voice->isActive() && !voice->isReleasing() ? 1 : 0;
        return count;
    }

    void playKey(int key) { block({ juce::MidiMessage::noteOn(1, key, static_cast<juce::uint8>(100)) }); }

    zorvtest::SampleSetFixture library;
    std::unique_ptr<Zorv3AudioProcessor> processor;
    std::set<uint64_t> seen;
};

TEST_F(PlayingParametersTest, TheBenderBendsByItsRangeAndSoundsAsItPassesThreeQuarters)
{
    struct Step
    {
        float value;
        std::vector<int> sounds;
    };
    // The steps build on each other, as the bender keeps its place between them. 0 to 0.8 passes
    // three quarters and sounds 90; 0.9 is still beyond it, so nothing sounds; falling to 0.5
    // sounds 89. On the negative side both passing -0.75 and coming back to 0 sound 90.
    const Step steps[] = { { 0.8f, { 90 } }, { 0.9f, {} }, { 0.5f, { 89 } }, { -0.8f, { 90 } }, { 0.0f, { 90 } } };
    for (const auto& step : steps)
    {
        set(id::pitchBend, step.value);
        block();
        EXPECT_EQ(startedGroups(), step.sounds) << "bender to " << step.value;
    }

    set(id::pitchBend, 1.0f);
    // The table has 100 entries to a semitone of range, so a full bend at the starting range lands
    // 200 above the centre, two semitones.
    EXPECT_FLOAT_EQ(instrument().bendFactor, PowerOf2_[POWER_OF_2_CENTRE + 200]);
    set(id::bendRange, 12.0f);
    // The factor is worked out when the bender moves, not when the range does. The 12 is therefore
    // never used: by the next move the range is 3, and -0.5 * 300 gives -150.
    EXPECT_FLOAT_EQ(instrument().bendFactor, PowerOf2_[POWER_OF_2_CENTRE + 200]) << "the range waits for the bender";
    set(id::bendRange, 3.0f);
    set(id::pitchBend, -0.5f);
    EXPECT_FLOAT_EQ(instrument().bendFactor, PowerOf2_[POWER_OF_2_CENTRE - 150]);
}

TEST_F(PlayingParametersTest, TheVibratoWheelRaisesThePitchAndStartsAndStopsTheAutomaticWheel)
{
    set(id::modRange, 0.5f);
    set(id::vibrato, 1.0f);
    block();
    // Range 0.5 with the wheel fully up gives 0.5 * 100 = 50 entries above the centre.
    EXPECT_FLOAT_EQ(instrument().modWheelFactor, PowerOf2_[POWER_OF_2_CENTRE + 50]);
    EXPECT_EQ(startedGroups(), (std::vector<int> { 90 }));
    set(id::vibrato, 0.0f);
    block();
    EXPECT_EQ(startedGroups(), (std::vector<int> { 89 }));
    EXPECT_FLOAT_EQ(instrument().modWheelFactor, 1.0f);

    auto& wheel = processor->getControlModule().autoModWheel;
    set(id::autoMod, 1.0f);
    set(id::vibrato, 0.5f);
    block();
    // With auto mod on, moving the wheel starts the automatic wheel instead of only setting a
    // fixed pitch. Returning it to 0 stops it and must leave the factor at 1, or later notes would
    // stay detuned.
    EXPECT_TRUE(wheel.on) << "the wheel moved with auto mod on";
    EXPECT_FLOAT_EQ(wheel.amount, 0.5f);
    EXPECT_FLOAT_EQ(wheel.depth, 0.5f);
    set(id::vibrato, 0.0f);
    block();
    EXPECT_FALSE(wheel.on);
    EXPECT_FLOAT_EQ(instrument().modWheelFactor, 1.0f) << "the vibrato returns to rest";

    set(id::vibrato, 0.5f);
    block();
    // The wheel has to be running again here, otherwise the last check would pass without auto mod
    // having stopped anything.
    ASSERT_TRUE(wheel.on);
    set(id::autoMod, 0.0f);
    block();
    EXPECT_FALSE(wheel.on) << "switching auto mod off stops it";
}

TEST_F(PlayingParametersTest, TheModRateSetsTheWheelsCycleFromTheTimeSignature)
{
    auto& wheel = processor->getControlModule().autoModWheel;
    processor->updateBpm(120.0, 4);
    set(id::modRate, 4.0f);
    EXPECT_EQ(wheel.period, 200) << "half a quarter note in 4/4";
    processor->updateBpm(120.0, 8);
    // No rate is set between these checks, so updateBpm itself must work the period out again. The
    // period grows in step with the rate: 4 gives 400 in eighths and 1 gives 100.
    EXPECT_EQ(wheel.period, 400) << "the tempo update follows a new denominator: a quarter note in 3/8";
    set(id::modRate, 1.0f);
    EXPECT_EQ(wheel.period, 100);
}

TEST_F(PlayingParametersTest, LiftingTheHoldPedalPlaysItsNoiseOnlyWhenItWasDownAndNoiseIsOn)
{
    struct Case
    {
        float from, to;
        bool noise;
        std::vector<int> sounds;
    };
    // Only a real move from down to up with the noise on sounds group 43. The second case sets 0
    // twice, the last one presses the pedal.
    const Case cases[] = { { 1, 0, true, { 43 } }, { 0, 0, true, {} }, { 1, 0, false, {} }, { 0, 1, true, {} } };
    for (const auto& c : cases)
    {
        set(id::pedalNoise, c.noise ? 1.0f : 0.0f);
        set(id::holdPedal, c.from);
        block();
        // The result is dropped on purpose: the call marks what the starting position set off as
        // seen, so the next call reports only the move under test.
        startedGroups();
        set(id::holdPedal, c.to);
        block();
        EXPECT_EQ(startedGroups(), c.sounds)
            << c.from << " to " << c.to << (c.noise ? " with" : " without") << " noise";
    }
}

TEST_F(PlayingParametersTest, TheHoldPedalReachesNotesAlreadySounding)
{
    set(id::holdPedal, 0.0f);
    playKey(52);
    ASSERT_EQ(soundingVoices(), 1);
    NXVoice* voice = instrument().voiceModule.activeVoices.front();
    set(id::holdPedal, 1.0f);
    block();
    EXPECT_TRUE(voice->getEnvelope().longRelease) << "pressed: the note rings on after its key";
    set(id::pedalNoise, 0.0f);
    set(id::holdPedal, 0.0f);
    // The noise was switched off first, so lifting the pedal starts no extra voice.
    block();
    EXPECT_FALSE(voice->getEnvelope().longRelease);
}

TEST_F(PlayingParametersTest, TheDoublingWidthReleasesSoundingNotesAndSetsTheDelay)
{
    playKey(52);
    ASSERT_EQ(soundingVoices(), 1);
    set(id::doublingWidth, 20.0f);
    block();
    // The note is released, not cut, and a releasing voice is not counted as sounding.
    EXPECT_EQ(soundingVoices(), 0);
    EXPECT_EQ(params().fxModule->doublingFrames, 960);
}

TEST_F(PlayingParametersTest, DoublingSwitchedOnInSilenceOpensAllVoices)
{
    set(id::maxVoices, 40.0f);
    playKey(52);
    block();
    set(id::doublingToggle, 1.0f);
    EXPECT_TRUE(instrument().doubling);
    EXPECT_EQ(params().getParameter(id::maxVoices), 40.0f) << "a note sounds";

    set(id::doublingToggle, 0.0f);
    block();
    EXPECT_EQ(soundingVoices(), 0) << "switching doubling off releases what sounds";
    // Waits for the release to end, at most 400 blocks or about 2.1 seconds, so a voice that never
    // ends cannot hang the test.
    for (int k = 0; k < 400 && !instrument().voiceModule.activeVoices.empty(); ++k)
        block();
    block();
    set(id::doublingToggle, 1.0f);
    EXPECT_EQ(params().getParameter(id::maxVoices), 128.0f) << "in silence";
    EXPECT_EQ(instrument().polyphony, 128);
}

TEST_F(PlayingParametersTest, MaxVoicesStopsEveryNoteAndLimitsTheNextOnes)
{
    playKey(52);
    playKey(78);
    ASSERT_EQ(soundingVoices(), 2);
    set(id::maxVoices, 40.0f);
    block();
    // Unlike the doubling width, this empties the list itself, with no voice left fading out.
    EXPECT_TRUE(instrument().voiceModule.activeVoices.empty()) << "every note stops at once";
    EXPECT_EQ(instrument().polyphony, 40);
    playKey(52);
    EXPECT_EQ(soundingVoices(), 1) << "later notes play";

    set(id::maxVoices, 1.0f);
    EXPECT_EQ(instrument().polyphony, 32) << "a value below the range takes its floor";
}

TEST_F(PlayingParametersTest, CycleModeRestartsTheCyclesOfEverySet)
{
    auto* pool = NXSamplePool::getInstance();
    const auto groups = pool->getGroups().size();
    // The loops below would pass without checking anything if the pool were empty.
    ASSERT_GT(groups, 0u);
    for (const auto& group : pool->getGroups())
        for (auto& zone : group->zones)
            zone->rrIndex = 1;
    instrument().voiceModule.roundRobinCounter = 3;
    set(id::cycleMode, 2.0f);
    EXPECT_EQ(instrument().cycleMode, 2);
    EXPECT_EQ(instrument().voiceModule.roundRobinCounter, 0);
    for (const auto& group : pool->getGroups())
        for (auto& zone : group->zones)
            EXPECT_EQ(zone->rrIndex, 0);
}

TEST_F(PlayingParametersTest, TunersMasterTuneAndVelocitySensitivityReachTheEngine)
{
    set(id::firstStringTuning, -2.0f);
    set(id::firstStringTuning + 5, -1.0f);
    const auto& open = processor->getControlModule().openStringNotes;
    // The first tuner belongs to the lowest string, at index 0: 40 - 2 = 38 and, for the sixth, 64
    // - 1 = 63.
    EXPECT_EQ(std::vector<int>(open, open + 6), (std::vector<int> { 38, 45, 50, 55, 59, 63 }));

    set(id::masterTune, 432.0f);
    EXPECT_EQ(instrument().masterTune, 432);

    set(id::velocitySensitivity, 50.0f);
    EXPECT_FLOAT_EQ(params().getParameter(id::velocitySensitivity), 50.0f);
    EXPECT_FLOAT_EQ(instrument().velocityGain[127], 1.0f);
    // At 50 percent half the gain is fixed and half follows the velocity: 64 gives 0.5 + 0.5 * 64
    // / 127, about 0.752. Velocity 0 stays silent instead of taking the fixed half.
    EXPECT_FLOAT_EQ(instrument().velocityGain[64], 0.5f + 0.5f * 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(instrument().velocityGain[0], 0.0f);
}
} // namespace
