/*
 * Checks one memory voice frame by frame against values computed independently: interpolation,
 * envelope, pitch, start delay, velocity gain and the end of the sample. The fixture loads a
 * one-sample set through the rig, takes voice 0 straight from the instrument and drives it with
 * prepare and single-frame renders, so no note allocation is involved. The sample's content comes
 * from fixtureValue, which lets a test work out what each position must sound like. A voice has to
 * be reset before it can be prepared again while it is still active.
 */
#include "FrameReference.h"
#include "VoiceTestRig.h"
#include "music/NXConstants.h"
#include "music/NXUtility.h"
#include <gtest/gtest.h>

using zorvtest::SampleSetSpec;

namespace
{
// Over 1000 frames the sample is a plain ramp from -30000 to -23007 (7 a frame, in 1/32768), with
// no wrap and no zero in it, so an output of 0 is never a sample value.
constexpr int sampleFrames = 1000;

class NXVoiceTest : public ::testing::Test
{
protected:
    NXVoiceTest()
    {
        SampleSetSpec spec;
        spec.groups = spec.notes = spec.layers = spec.cycles = 1;
        spec.frames = sampleFrames;
        rig.load(spec);
        // Set name, group and note match the SampleSetSpec defaults: firstGroup 6 gives "Group6",
        // firstNote is 40.
        sample = NXSamplePool::getInstance()->getSample("ZORVNk", "Group6", 40, 0, 0);
        voice = rig.instrument.voiceModule.getVoice(0);
        // Full level from the first frame on and no decay: the output is the interpolated sample.
        flat.attackTime = 1.0e-7f;
        flat.decayTime = 1.0e6f;
        flat.releaseTime = 0.01f;
        flat.fastReleaseTime = 0.05f;
        // The rig sets velocityGain[127] to 1, so the output can be compared with y() unscaled.
        config.velocity = 127.0f;
    }

    // Does not reset the voice: it returns false while the voice is active, so tests that start
    // twice call reset() in between.
    bool start(double position = 0.0)
    {
        config.startPosition = position;
        return voice->prepare(sample, config, flat, 0, 0);
    }

    // The buffers start at zero because the voice adds to them; a frame it leaves untouched
    // therefore reads as 0.
    float frame()
    {
        float left = 0.0f, right = 0.0f;
        voice->render(&left, &right, 1, 0);
        return left;
    }

    // Silence before the first frame, as a memory voice reads it. There is no such limit at the
    // other end: past the sample this still returns the pattern, not silence.
    static float y(int frame) { return frame < 0 ? 0.0f : zorvtest::fixtureValue(0, frame, 0); }

    // Declared first and so destroyed last; sample and voice are plain pointers into the pool and
    // the rig's instrument.
    zorvtest::VoiceTestRig rig;
    NXSample* sample = nullptr;
    NXVoice* voice = nullptr;
    NXEnvelopeConfig flat;
    NXVoice::VoiceConfig config;
};

/** The interpolator as published, in double precision, as the reference. */
double reference(double ym1, double y0, double y1, double y2, double x)
{
    const double z = x - 0.5, even1 = y1 + y0, odd1 = y1 - y0, even2 = y2 + ym1, odd2 = y2 - ym1;
    const double c0 = even1 * 0.45868972 + even2 * 0.041314021;
    const double c1 = odd1 * 0.48068026 + odd2 * 0.17577925;
    const double c2 = even1 * -0.24618500 + even2 * 0.24614027;
    const double c3 = odd1 * -0.36030924 + odd2 * 0.10174986;
    return ((c3 * z + c2) * z + c1) * z + c0;
}
} // namespace

TEST_F(NXVoiceTest, InterpolatesBetweenFramesAndReadsWholeFramesUnchanged)
{
    const int n = sampleFrames;
    struct Case
    {
        double position;
        double expected;
    };
    // At position 7.0 the cubic itself would miss y(7) by about 1.4e-5, well over the tolerance of
    // 2e-6, so this case shows that whole positions bypass it. The last case, past the final
    // frame, continues the line through the last two.
    const Case cases[] = {
        { 7.0, y(7) },
        { 10.25, reference(y(9), y(10), y(11), y(12), 0.25) },
        { 500.75, reference(y(499), y(500), y(501), y(502), 0.75) },
        { 0.5, reference(0.0, y(0), y(1), y(2), 0.5) },          // nothing before the first frame
        { n - 2 + 0.5, y(n - 2) + (y(n - 1) - y(n - 2)) * 0.5 }, // the last two frames: linear
        { n - 1 + 0.25, y(n - 1) + (y(n - 1) - y(n - 2)) * 0.25 },
    };
    // The last frames reach the sample's end, after which the voice adds nothing to the mix: what it
    // reads there shows frame by frame.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position);
        voice->reset();
        ASSERT_TRUE(start(c.position));
        float left = 0.0f, right = 0.0f;
        zorvtest::FrameReference::processFrame(*voice, left, right);
        EXPECT_NEAR(left, c.expected, 2.0e-6);
    }
}

TEST_F(NXVoiceTest, EnvelopeAttacksHoldsDecaysAndReleases)
{
    NXEnvelopeConfig env = flat;
    env.attackTime = 0.001f;
    env.holdTime = 0.01f;
    env.decayTime = 0.02f;
    env.sustain = -6.0f;
    sample->useLoop = 1; // sounds until released
    ASSERT_TRUE(voice->prepare(sample, config, env, 0, 0));
    int attackFrames = 0;
    // The frame limit turns an attack that never reaches full level into a failure instead of an
    // endless loop.
    while (voice->getLevel() < 1.0f && attackFrames < 1000)
    {
        frame();
        ++attackFrames;
    }
    EXPECT_NEAR(attackFrames, 44, 1) << "an attack of 1 ms at 44.1 kHz";
    for (int i = 0; i < 441; ++i)
        frame();
    EXPECT_EQ(voice->getLevel(), 1.0f) << "held for 10 ms";
    frame();
    EXPECT_LT(voice->getLevel(), 1.0f);
    // 20000 frames are about 0.45 s, over 22 times the decay time of 20 ms, so the level has
    // settled at the sustain of -6 dB, about 0.501.
    for (int i = 0; i < 20000; ++i)
        frame();
    EXPECT_NEAR(voice->getLevel(), std::pow(10.0f, -6.0f / 20.0f), 1.0e-4) << "sustain";

    voice->startRelease();
    int releaseFrames = 0;
    while (voice->isActive() && releaseFrames < 10000)
    {
        frame();
        ++releaseFrames;
    }
    // The release aims at -0.5873016 with a 10 ms time constant and ends where it crosses 0.
    const double sustainLevel = std::pow(10.0, -6.0 / 20.0);
    // The level follows (s + 0.5873016) * exp(-t / 441) - 0.5873016, with 441 frames being 10 ms.
    // From s = 0.501 it reaches 0 at 441 * ln(1.853), about 272 frames.
    EXPECT_NEAR(releaseFrames, 441.0 * std::log((sustainLevel + 0.5873016) / 0.5873016), 3);
    sample->useLoop = 0;
}

TEST_F(NXVoiceTest, ASustainBelowMinus97DbDecaysToSilenceAndEnds)
{
    SampleSetSpec spec;
    // A second name, because the pool shares sets by name and the constructor has already loaded
    // the short ZORVNk.
    spec.name = "ZORVBt";
    spec.groups = spec.notes = spec.layers = spec.cycles = 1;
    // Longer than the 250000 frames rendered below, so an unlooped voice can only end there
    // through its envelope.
    spec.frames = 300000;
    rig.load(spec);
    sample = NXSamplePool::getInstance()->getSample("ZORVBt", "Group6", 40, 0, 0);
    for (const float sustain : { -100.0f, -96.0f })
    {
        SCOPED_TRACE(sustain);
        voice->reset();
        NXEnvelopeConfig env = flat;
        env.decayTime = 0.02f;
        env.sustain = sustain;
        ASSERT_TRUE(voice->prepare(sample, config, env, 0, 0));
        for (int i = 0; i < 250000 && voice->isActive(); ++i)
            frame();
        EXPECT_EQ(voice->isActive(), sustain > -97.0f);
    }
}

TEST_F(NXVoiceTest, LongReleaseLastsAboutNinetySeconds)
{
    NXEnvelopeConfig env = flat;
    env.longRelease = true;
    sample->useLoop = 1;
    ASSERT_TRUE(voice->prepare(sample, config, env, 0, 0));
    // One frame completes the attack, so the release starts from full level.
    frame();
    voice->startRelease();
    for (int i = 0; i < 44100; ++i)
        frame();
    // With the 10 ms releaseTime of flat the voice would fall from 1 to 0 in about 438 frames, so
    // a level this high shows that longRelease overrides it.
    EXPECT_GT(voice->getLevel(), 0.97f) << "one second into a 90 s release";
    sample->useLoop = 0;
}

TEST_F(NXVoiceTest, PitchFollowsTransposeTuneAndMasterTune)
{
    struct Case
    {
        int masterTune;
        float sampleRate;
        int transpose;
        int tune;
        double expected;
    };
    // pitchRatio takes semitones, hence the division of cents by 100: 20 cents give 2^(0.2 / 12),
    // about 1.0116.
    const double detune445 = pitchRatio(MasterDetuneCents[25] / 100.0f);
    // Transpose, tune and detune multiply: -2 semitones and +10 cents give 0.8961, and with the
    // detune of 445 Hz 0.9065. At 460 and 429 Hz no detune is expected. A 48 kHz output reads
    // 0.91875 sample frames per output frame.
    const Case cases[] = {
        { 440, 44100.0f, 0, 0, 1.0 },
        { 445, 44100.0f, 0, 0, detune445 },
        { 445, 44100.0f, -2, 10, pitchRatio(-2.0f) * pitchRatio(0.1f) * detune445 },
        { 460, 44100.0f, -2, 10, pitchRatio(-2.0f) * pitchRatio(0.1f) },
        { 429, 44100.0f, 12, 0, 2.0 },
        { 440, 48000.0f, 0, 0, 44100.0 / 48000.0 },
        { 440, 44100.0f, 30, 0, std::pow(2.0, 30.0 / 12.0) },
    };
    // Pins the table entry itself; detune445 is derived from it and would follow a changed value
    // unnoticed.
    EXPECT_EQ(MasterDetuneCents[25], 20);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.masterTune << " Hz, " << c.transpose << " semitones, " << c.tune
                                        << " cents");
        voice->reset();
        rig.instrument.masterTune = c.masterTune;
        rig.instrument.sampleRate = c.sampleRate;
        sample->tune = c.tune;
        config.transpose = c.transpose;
        ASSERT_TRUE(start());
        // The step is read before any frame is rendered, so prepare alone must have taken in
        // tuning, rate and transpose, all set before start(). The tolerance is relative to the
        // expected step.
        EXPECT_NEAR(voice->getStep(), c.expected, 1.0e-6 * c.expected);
    }
    sample->tune = 0;
}

TEST_F(NXVoiceTest, BendAppliesOnlyToVoicesThatFollowIt)
{
    ASSERT_TRUE(start());
    // Set after prepare, so the voice has to pick the factor up while rendering. It stays at 2 for
    // the second start, where followsBend is off and the step must remain 1.
    rig.instrument.bendFactor = 2.0f;
    frame();
    EXPECT_DOUBLE_EQ(voice->getStep(), 2.0);
    voice->reset();
    config.followsBend = false;
    ASSERT_TRUE(start());
    frame();
    EXPECT_DOUBLE_EQ(voice->getStep(), 1.0);
    rig.instrument.bendFactor = 1.0f;
}

TEST_F(NXVoiceTest, ANegativeStartPositionDelaysTheSound)
{
    // At a step of 1 the position needs 441 frames to climb from -441 to 0. The voice counts as
    // active throughout, and y(0) is about -0.916, so the first sounding frame is distinct from
    // the silence.
    ASSERT_TRUE(start(-441.0));
    for (int i = 0; i < 441; ++i)
        ASSERT_EQ(frame(), 0.0f) << i;
    EXPECT_TRUE(voice->isActive());
    EXPECT_FLOAT_EQ(frame(), y(0));
    EXPECT_FLOAT_EQ(frame(), y(1));
}

TEST_F(NXVoiceTest, VelocityIsLimitedAndMappedToItsGain)
{
    config.velocity = 200.0f;
    ASSERT_TRUE(start(3.0));
    // After prepare the configuration holds the gain, not the velocity: 200 is limited to 127,
    // whose gain is 1.
    EXPECT_FLOAT_EQ(voice->getConfig().velocity, 1.0f);
    EXPECT_FLOAT_EQ(frame(), y(3));
    voice->reset();
    config.velocity = 0.0f;
    ASSERT_TRUE(start(3.0));
    // The voice starts normally and y(3) is not 0, so the silence comes from the gain alone.
    EXPECT_EQ(frame(), 0.0f);
}

TEST_F(NXVoiceTest, AVoiceEndsAtTheSampleEndAndRefusesASecondStart)
{
    // Two frames, read at 997 and 998, bring the position to 999, the last frame, where the voice
    // ends. Had the refused start moved it back to 0, it would still be active.
    ASSERT_TRUE(start(sampleFrames - 3));
    EXPECT_FALSE(start()) << "an active voice takes no note";
    EXPECT_FALSE(voice->prepare(nullptr, config, flat, 0, 0));
    frame();
    frame();
    EXPECT_FALSE(voice->isActive()) << "the end is the last frame";
}
