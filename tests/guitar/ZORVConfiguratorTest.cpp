/*
 * Checks how the configurator turns parameters and a sample's group number into what a voice plays
 * with: start offset, envelope and pick-attack level when a note is prepared, then gain, pan and
 * volume for each frame, and the limit on releasing voices. The tests set parameters through the
 * fixture and call the configurator's methods directly on voices that render nothing. Some state
 * outlasts a call: a gain smoother advances with every read, the releasing list keeps its order,
 * and the random generator is static and so shared between tests. The number and order of calls
 * therefore matter to the expected values.
 */
#include "GuitarRig.h"
#include "engine/NXSample.h"
#include "music/NXUtility.h"
#include "params/QOMParamIds.h"
#include <cmath>
#include <gtest/gtest.h>

namespace
{
namespace id = QOMParamId;

/** A voice whose state the tests set directly. */
struct TestVoice : NXVoice
{
    // The render overrides are empty, so a test voice adds no sound of its own. The
    // using-declarations below them make the base class's members public here, which lets a test
    // put a voice at a chosen position or release state without playing up to it.
    explicit TestVoice(NXInstrument& owner) : NXVoice(owner, nullptr) {}
    void processFrameHelper(double, float&, float&) noexcept override {}
    void getAudioSamples(uint64_t, float&, float&) noexcept override {}
    void resample(uint64_t, float, float&, float&) noexcept override {}

    using NXVoice::active;
    using NXVoice::config;
    using NXVoice::envelope;
    using NXVoice::fastRelease;
    using NXVoice::position;
    using NXVoice::releasing;
};

/** The pick-attack draw k (-10..10) that the shared generator gives next, leaving it untouched. */
int peekDraw()
{
    const uint64_t x = NXUtility::mx_, y = NXUtility::my_, z = NXUtility::mz_;
    // The modulo gives 0 to 20, and the cast comes before the subtraction so that the result can
    // go negative: 0 becomes -10 and 20 becomes 10. In unsigned arithmetic it would wrap round.
    const int draw = static_cast<int>(NXUtility::xorshf96() % 21u) - 10;
    // All three state words have to go back. If one were left out, the next real draw would differ
    // from the one returned here.
    NXUtility::mx_ = x, NXUtility::my_ = y, NXUtility::mz_ = z;
    return draw;
}

NXSample sampleOfGroup(int group, int attackEnd = 0)
{
    NXSample sample;
    sample.groupID = group;
    sample.attackEnd = attackEnd;
    return sample;
}

class ZORVConfiguratorTest : public ::testing::Test
{
protected:
    // The times are set in milliseconds and the level in decibels, while the envelope holds
    // seconds, so 300 is expected back as 0.3. A pick-attack ratio of 1 with no random spread
    // keeps the level scale neutral for tests that are not about it.
    ZORVConfiguratorTest()
    {
        rig.instrument.setSampleRate(44100.0f);
        set(id::startTime, 35.0f);
        set(id::attackTime, 10.0f);
        set(id::decayTime, 300.0f);
        set(id::sustainLevel, -6.0f);
        set(id::releaseTime, 200.0f);
        set(id::pickAttackRatio, 1.0f);
        set(id::pickAttackHum, 0.0f);
    }

    void set(int parameter, float value) { rig.params.setParameter(parameter, value); }

    /** Prepares a voice for a sample of the group; the note names the same group. */
    NXEnvelopeConfig prepare(int group, NXVoice::VoiceConfig& config, NXCtrlExt ext = {})
    {
        NXSample sample = sampleOfGroup(group);
        NXEnvelopeConfig envelope;
        // A group already named by the caller is kept. Otherwise the note takes the sample's
        // group, and for the test case -1 both stay negative.
        if (ext.group < 0)
            ext.group = group;
        // The configurator writes its results into config and envelope. The sample is a local, so
        // its address is good only for this call.
        rig.configurator.configVoicePreparation(config, &sample, envelope, ext, &voice, 0);
        return envelope;
    }

    zorvtest::GuitarRig rig;
    // Declared after the rig because it is built from the rig's instrument: members are
    // constructed in this order and destroyed in reverse, so the voice goes first.
    TestVoice voice { rig.instrument };
};

// The order matters: the values index the attack table in the test below. They name the source of
// the envelope: the parameters, the parameters with a 5 ms attack, or constants throughout.
enum Env
{
    global,
    shortAttack,
    fixed
};

// One expected result per group, with the start in sample frames. The rows sit on both sides of
// the numbers where behaviour changes, for example 12 with the short attack and 13 without.
struct GroupCase
{
    int group;
    double start;
    Env envelope;
    bool hold;
};

TEST_F(ZORVConfiguratorTest, StartEnvelopeAndHoldPedalFollowTheGroup)
{
    set(id::holdPedal, 1.0f);
    // 35 ms at 44100 Hz: trunc(1543.5 + 0.5); 40 ms: 1764.
    const GroupCase cases[] = {
        { 0, 1544, global, true },      { 5, 1544, global, true },       { 6, 1544, global, false },
        { 7, 1764, shortAttack, true }, { 12, 1764, shortAttack, true }, { 13, 1544, global, true },
        { 30, 1544, global, true },     { 31, 1764, shortAttack, true }, { 36, 1764, shortAttack, true },
        { 42, 1544, global, true },     { 43, 0, fixed, false },         { 44, 0, fixed, false },
        { 49, 0, fixed, false },        { 50, 1544, fixed, false },      { 51, 1544, global, false },
        { 52, 1544, fixed, false },     { 53, 0, shortAttack, true },    { 58, 0, shortAttack, true },
        { 59, 1544, global, true },     { 65, 1544, fixed, true },       { 66, 0, shortAttack, true },
        { 71, 0, shortAttack, true },   { 72, 1544, fixed, true },       { 76, 1544, fixed, true },
        { 77, 0, shortAttack, true },   { 82, 0, shortAttack, true },    { 83, 1544, global, true },
        { 88, 1544, global, true },     { 89, 1544, fixed, false },      { 90, 1544, fixed, false },
        { 91, 1544, global, true },     { -1, 1544, global, true },
    };
    for (const auto& c : cases)
    {
        // Adds the group number to any failure message, since every row fails on the same source
        // lines.
        SCOPED_TRACE(c.group);
        NXVoice::VoiceConfig config;
        const auto envelope = prepare(c.group, config);
        EXPECT_EQ(config.startPosition, c.start);
        const float attack[] = { 0.01f, 0.005f, 0.005f };
        EXPECT_FLOAT_EQ(envelope.attackTime, attack[c.envelope]);
        EXPECT_FLOAT_EQ(envelope.decayTime, c.envelope == fixed ? 0.5f : 0.3f);
        EXPECT_FLOAT_EQ(envelope.sustain, c.envelope == fixed ? 0.0f : -6.0f);
        EXPECT_FLOAT_EQ(envelope.releaseTime, c.envelope == fixed ? 10.0f : 0.2f);
        EXPECT_FLOAT_EQ(envelope.fastReleaseTime, 0.05f);
        // The pedal is down for the whole table, so a false here comes from the group alone.
        EXPECT_EQ(envelope.longRelease, c.hold);
    }
}

TEST_F(ZORVConfiguratorTest, DecayHasAFloorAndTheHoldPedalIsOffByDefault)
{
    set(id::decayTime, 1.0f);
    NXVoice::VoiceConfig config;
    const auto envelope = prepare(83, config);
    // 1 ms would be 0.001 s; the decay is raised to 0.02 s.
    EXPECT_FLOAT_EQ(envelope.decayTime, 0.02f);
    EXPECT_FALSE(envelope.longRelease);
}

TEST_F(ZORVConfiguratorTest, StrummedNotesTakeTheStrummersEnvelope)
{
    set(id::holdPedal, 1.0f);
    // Passed by value, so the group that prepare fills in does not stick and the same object
    // serves both halves of the test.
    NXCtrlExt ext;
    ext.strummed = true;
    ext.attackOffset = 0.25f;

    set(id::strumAdsrSwitch, 0.0f);
    set(id::strumBodyResponse, 8.0f);
    NXVoice::VoiceConfig config;
    auto envelope = prepare(85, config, ext);
    // The body response reaches the release as it is, 8 seconds, without the division by 1000 that
    // the millisecond parameters get.
    EXPECT_FLOAT_EQ(envelope.releaseTime, 8.0f);
    EXPECT_FLOAT_EQ(envelope.fastReleaseTime, 0.25f);
    EXPECT_TRUE(envelope.longRelease) << "body response keeps the hold pedal";
    EXPECT_FLOAT_EQ(envelope.attackTime, 0.01f + 0.25f);

    set(id::strumAdsrSwitch, 1.0f);
    set(id::strumMuteDepth, 150.0f);
    envelope = prepare(85, config, ext);
    // With the switch at 1 the mute depth takes over: 150 ms becomes a decay of 0.15 s down to
    // -40, in place of the fixture's 0.3 s and -6.
    EXPECT_FLOAT_EQ(envelope.decayTime, 0.15f);
    EXPECT_FLOAT_EQ(envelope.sustain, -40.0f);
    EXPECT_FLOAT_EQ(envelope.releaseTime, 0.25f);
    EXPECT_FLOAT_EQ(envelope.fastReleaseTime, 0.25f);
    EXPECT_FALSE(envelope.longRelease) << "mute depth never holds";
}

TEST_F(ZORVConfiguratorTest, PickAttackRatioIsRandomisedForSustainHarmonicAndPalmMuteNotes)
{
    set(id::pickAttackRatio, 2.0f);
    set(id::pickAttackHum, 2.0f);
    for (int group : { 83, 88, 13, 18, 25, 30, 7, 44 })
    {
        SCOPED_TRACE(group);
        // Has to come before prepare, which uses up this draw for a randomised group.
        const int draw = peekDraw();
        const uint64_t z = NXUtility::mz_;
        NXVoice::VoiceConfig config;
        prepare(group, config);
        const bool randomised = group != 7 && group != 44;
        // The draw moves the ratio by up to the spread, and the result is held between 1 and 3. A
        // draw of 3 gives 2 + 0.6 = 2.6 and a scale of 2 / 2.6 = 0.77; a draw of 8 gives 3.6, held
        // at 3, and 0.67.
        const float expected = randomised ? 2.0f / std::clamp(2.0f + draw * 2.0f / 10.0f, 1.0f, 3.0f) : 1.0f;
        EXPECT_FLOAT_EQ(config.levelScale, expected);
        EXPECT_EQ(NXUtility::mz_ != z, randomised) << "only randomised notes draw from the generator";
    }
    set(id::pickAttackHum, 0.0f);
    NXVoice::VoiceConfig config;
    prepare(83, config);
    EXPECT_FLOAT_EQ(config.levelScale, 1.0f);
}

TEST_F(ZORVConfiguratorTest, TheDrawMinusTenClampsTheAttackLevelToOne)
{
    set(id::pickAttackRatio, 2.0f);
    set(id::pickAttackHum, 2.0f);
    // Step the generator until its next draw gives k = -10.
    while (peekDraw() != -10)
        NXUtility::xorshf96();
    NXVoice::VoiceConfig config;
    // Peeking does not consume the draw, so the loop stops with -10 still to come and this call
    // receives it. The ratio would be 2 - 2 = 0, a division by zero; held at 1 it gives 2 / 1 = 2.
    prepare(83, config);
    EXPECT_FLOAT_EQ(config.levelScale, 2.0f);
}

TEST_F(ZORVConfiguratorTest, FrameGainIsTheGroupGainOverThePickAttackRatio)
{
    set(id::pickAttackRatio, 2.0f);
    set(id::releaseGain, 0.5f);
    set(id::fxGain, 1.0f);
    set(id::strokeVolume, 1.0f);
    set(id::fretGain, 1.0f);
    // The share of the distance to its target that a smoother covers in one read. Starting from 0
    // with a target of 1, the first read gives 0.005.
    constexpr float smoothStep = 1.0f - 0.995f;
    struct Case
    {
        int group;
        // 1 marks a group whose gain applies in full at once. The other rows expect a first step,
        // so no two of them may read the same smoother: a second read would already be further
        // along.
        float firstGain; // the group gain after one smoother step
    };
    const Case cases[] = { { 0, 1.0f },       { 85, 1.0f },       { 44, 0.5f * smoothStep },
                           { 6, smoothStep }, { 72, smoothStep }, { 43, 0.5f * smoothStep },
                           { 91, 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.group);
        auto sample = sampleOfGroup(c.group);
        float left = 0.8f, right = -3.0f;
        rig.configurator.configVoiceSamples1(left, right, &sample, &voice);
        // For group 44 this is 0.8 * 0.0025 / 2 = 0.001.
        EXPECT_NEAR(left, 0.8f * c.firstGain / 2.0f, 1e-7f);
        EXPECT_EQ(right, left) << "the right input is not used";
    }
}

TEST_F(ZORVConfiguratorTest, GroupsOfOneGainParameterShareItsSmoother)
{
    set(id::fxGain, 1.0f);
    auto slap = sampleOfGroup(50), scrape = sampleOfGroup(51);
    float a = 1.0f, b = 1.0f, unused = 0.0f;
    rig.configurator.configVoiceSamples1(a, unused, &slap, &voice);
    rig.configurator.configVoiceSamples1(b, unused, &scrape, &voice);
    const float first = 1.0f - 0.995f;
    // Group 50 plays at twice the smoothed gain, 2 * 0.005 = 0.01, while group 51 takes it as it
    // is. The order of the two calls matters: the second read has moved on to 0.009975.
    EXPECT_NEAR(a, 2.0f * first, 1e-7f);
    EXPECT_NEAR(b, first + 0.995f * first, 1e-6f) << "the second read advances the same smoother";
}

TEST_F(ZORVConfiguratorTest, AttackEndStartsTheGlideToTheBodyRatio)
{
    set(id::pickAttackRatio, 2.0f);
    auto sample = sampleOfGroup(85, 100);
    // The glide starts from the level already in the voice, so a start of 1 against a body ratio
    // of 2 makes the movement visible.
    voice.config.levelScale = 1.0f;
    // One frame short of the attack end at 100; the glide begins when the position reaches that
    // value.
    voice.position = 99.0;
    float left = 1.0f, right = 0.0f;
    rig.configurator.configVoiceSamples1(left, right, &sample, &voice);
    EXPECT_FLOAT_EQ(left, 1.0f) << "before the attack end the note's own ratio applies";

    voice.position = 100.0;
    // The share of the old level kept in each frame, about 0.9835. The first step therefore gives
    // 0.0165 * 2 + 0.9835 = 1.0165, and an output of about 0.984.
    const float c = std::exp(-2.2f / (0.003f * 44100.0f));
    // The gain is applied to the variable in place, so it needs a fresh 1 before its value can be
    // compared.
    left = 1.0f;
    rig.configurator.configVoiceSamples1(left, right, &sample, &voice);
    EXPECT_FLOAT_EQ(voice.config.levelScale, (1.0f - c) * 2.0f + c);
    EXPECT_FLOAT_EQ(left, 1.0f / voice.config.levelScale);

    // Only the level scale matters here, so left is not refilled. 2000 frames are about 45 ms,
    // long enough for the remaining distance to vanish.
    for (int f = 0; f < 2000; ++f)
        rig.configurator.configVoiceSamples1(left, right, &sample, &voice);
    EXPECT_NEAR(voice.config.levelScale, 2.0f, 1e-4f) << "the body plays at 1 / ratio";
}

TEST_F(ZORVConfiguratorTest, PanAndMasterVolumeAreSmoothedPerOutputFrame)
{
    set(id::pan, 50.0f); // right of centre turns the left side down
    set(id::masterVol, 1.0f);
    float left = 0.0f, right = 0.0f;
    for (int f = 0; f < 5000; ++f)
    {
        // Refilled for every frame because the gains are multiplied in; without this they would
        // compound over the 5000 rounds.
        left = 1.0f, right = 1.0f;
        rig.configurator.configInstSamples1(left, right);
    }
    EXPECT_NEAR(left, 0.5f, 1e-4f);
    EXPECT_NEAR(right, 1.0f, 1e-4f);
}

TEST_F(ZORVConfiguratorTest, HoldPedalRewritesTheReleaseOfALiveVoice)
{
    voice.envelope.releaseTime = 0.2f;
    set(id::holdPedal, 1.0f);
    rig.configurator.configLiveVoiceEnvelope(&voice, NXEnvelopeConfig::Attack, -1.0f);
    EXPECT_TRUE(voice.envelope.longRelease);
    // With the pedal down the release runs over 90 seconds, whatever the voice's own release time
    // is.
    EXPECT_FLOAT_EQ(voice.envelope.releaseCoef, 1.0f - std::exp(-1.0f / (44100.0f * 90.0f)));
    set(id::holdPedal, 0.0f);
    rig.configurator.configLiveVoiceEnvelope(&voice, NXEnvelopeConfig::Attack, -1.0f);
    EXPECT_FALSE(voice.envelope.longRelease);
    // The voice's 0.2 s has to survive the pedal, since the normal coefficient is worked out from
    // it again.
    EXPECT_FLOAT_EQ(voice.envelope.releaseCoef, 1.0f - std::exp(-1.0f / (44100.0f * 0.2f)));
}

// Starts with the releasing list filled exactly to its cap, voices 0 to 49 in order, so voice 0 is
// the oldest and one more release goes over the limit.
class ReleaseLimitTest : public ZORVConfiguratorTest
{
protected:
    ReleaseLimitTest()
    {
        for (auto& v : voices)
        {
            v.active = true;
            v.releasing = true;
            // The two coefficients differ so that a hurried voice can be recognised: its release
            // coefficient changes from 0.001 to 0.01.
            v.envelope.releaseCoef = 0.001f;
            v.envelope.fastReleaseCoef = 0.01f;
        }
        for (size_t v = 0; v < ZORVConfigurator::releasingVoiceCap; ++v)
            rig.configurator.onVoiceStartRelease(&voices[v]);
    }

    // The configurator's list holds pointers to these elements, so the vector must not be resized
    // during a test.
    std::vector<TestVoice> voices = std::vector<TestVoice>(60, TestVoice(rig.instrument));
};

TEST_F(ReleaseLimitTest, TheFiftyFirstReleaseHurriesTheOldestNormalRelease)
{
    // A voice already in fast release is passed over, so the next oldest, voice 1, is the one
    // hurried.
    voices[0].fastRelease = true;
    rig.configurator.onVoiceStartRelease(&voices[50]);
    EXPECT_TRUE(voices[1].fastRelease);
    EXPECT_FLOAT_EQ(voices[1].envelope.releaseCoef, 0.01f);
    EXPECT_FLOAT_EQ(voices[2].envelope.releaseCoef, 0.001f);
    EXPECT_EQ(rig.configurator.getReleasingVoices().size(), 51u) << "the list itself is not capped";

    rig.configurator.onVoiceStartRelease(&voices[50]);
    EXPECT_EQ(rig.configurator.getReleasingVoices().size(), 51u) << "a listed voice is not listed twice";
    // Releasing a listed voice again must not hurry a further one either, although the list is
    // over the cap.
    EXPECT_FALSE(voices[2].fastRelease);
}

TEST_F(ReleaseLimitTest, AnOldestVoiceThatCannotBeCutChangesNothing)
{
    // Unlike a voice in fast release, an uncuttable oldest voice ends the search: voice 1 is not
    // hurried in its place.
    voices[0].config.cuttable = false;
    rig.configurator.onVoiceStartRelease(&voices[50]);
    for (auto& v : voices)
        EXPECT_FALSE(v.fastRelease);
    EXPECT_EQ(rig.configurator.getReleasingVoices().size(), 51u);
}

TEST_F(ReleaseLimitTest, ResetVoicesLeaveTheListAndARebuildEmptiesIt)
{
    rig.configurator.onVoiceReset(&voices[3]);
    // A reference to the live list, which is why the last check sees it empty after the rebuild.
    const auto& list = rig.configurator.getReleasingVoices();
    // An ASSERT, because the lines below index the list and must not run if it is shorter.
    ASSERT_EQ(list.size(), 49u);
    EXPECT_EQ(list[2], &voices[2]);
    EXPECT_EQ(list[3], &voices[4]) << "the order of the rest is kept";
    rig.configurator.configuratorInitOrReset();
    EXPECT_TRUE(list.empty());
}
} // namespace
