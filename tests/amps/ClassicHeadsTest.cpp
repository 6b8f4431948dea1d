// The 57 Tweed, 65 Twang and Jazz 120: the bright switches, the Jazz 120's distortion switch-in and its
// chorus, and what the drive knobs do to a tone (how each knob setting sounds: HeadGoldenTest.cpp).

#include "AmpModelTestSupport.h"
#include "dsp/amps/NXGuitarAmp57D.h"
#include "dsp/amps/NXGuitarAmpJC120.h"
#include "dsp/amps/NXGuitarAmpTwinReverb.h"
#include "dsp/framework/GainHelperV2.h"
#include <gtest/gtest.h>

using namespace amptest;

namespace
{
/** Frequency, gain and Q of a filter, compared exactly. */
std::array<float, 3> settingsOf(const NXAmpFilter& f)
{
    return { f.getFrequency(), f.getGain(), f.getQ() };
}

/** The response of a biquad filter at f Hz, in dB. */
float responseDb(const NXAmpFilter& f, float hz, float rate)
{
    // The filter takes the angle per sample in radians, so 4000 Hz at 48 kHz is asked for as
    // 2π/12, about 0.524.
    return f.getFilter()->magnitudeResponse(juce::MathConstants<float>::twoPi * hz / rate);
}

// The parameter is the sample rate in Hz. The instantiation at the end of the file runs these
// tests at 44.1 and 48 kHz, so a coefficient tied to one rate fails at the other.
class HeadAtRate : public ::testing::TestWithParam<float>
{
};
} // namespace

// ---- 57 Tweed ----

TEST_P(HeadAtRate, TweedToneOneCutsTheTopBy36Decibels)
{
    const float rate = GetParam();
    NXGuitarAmp57D amp;
    amp.setSampleRate(rate);
    amp.tone.setValue(1.0f);
    // The 4 kHz shelf sits at -36 dB: half of it at its corner, nearly all of it two octaves up.
    EXPECT_NEAR(responseDb(amp.tone[0], 4000.0f, rate), -18.0f, 0.5f);
    // 16 kHz lies under half of either rate, so one check serves both; the bound leaves 6 dB for
    // the part of the slope still to come.
    EXPECT_LT(responseDb(amp.tone[0], 16000.0f, rate), -30.0f);
    EXPECT_NEAR(responseDb(amp.tone[0], 100.0f, rate), 0.0f, 0.2f);
}

// ---- 65 Twang ----

TEST(Twang65, BrightIsIdempotentAndSwitchingBackRestoresTheVoicingExactly)
{
    // The voicing depends on bass and middle, so a restore that put back fixed values could pass
    // at one knob position but not at all three.
    for (const float knob : { 5.5f, 1.0f, 10.0f })
    {
        NXGuitarAmpTwinReverb amp;
        amp.bass.setValue(knob);
        amp.middle.setValue(knob);
        std::array<std::array<float, 3>, 4> built;
        for (size_t i = 0; i < 4; ++i)
            built[i] = settingsOf(amp.fundamentalEQ[i]);

        amp.setBright(true);
        std::array<std::array<float, 3>, 4> brightOnce;
        for (size_t i = 0; i < 4; ++i)
            brightOnce[i] = settingsOf(amp.fundamentalEQ[i]);
        // A second switch-on must not add the bright offsets again.
        amp.setBright(true);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(settingsOf(amp.fundamentalEQ[i]), brightOnce[i]) << knob << " filter " << i;

        // The comparison is exact, which calls for a fresh calculation from the knobs: adding an
        // offset and taking it off again may leave a rounding error.
        amp.setBright(false);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(settingsOf(amp.fundamentalEQ[i]), built[i]) << knob << " filter " << i;
    }
}

TEST(Twang65, BrightValuesCarryTheKnobOffsetsAndKeepTheirQWhenAKnobMoves)
{
    NXGuitarAmpTwinReverb amp;
    amp.setBright(true);
    auto& eq = amp.fundamentalEQ;
    struct Voice
    {
        float hz, dB, q;
    };
    // These values hold for the default knobs. Middle then moves the gain of filter 1, from -10 to
    // -18 dB at 1, while bass moves the frequency of filter 0, from 20 to 270 Hz at 1.
    const Voice bright[] = { { 20, -21, 0.75f }, { 600, -10, 0.5f }, { 4600, 18, 0.5f }, { 15000, 0, 1 } };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(eq[i].getFrequency(), bright[i].hz, 1e-3f * bright[i].hz) << i;
        EXPECT_NEAR(eq[i].getGain(), bright[i].dB, 1e-4) << i;
        EXPECT_NEAR(eq[i].getQ(), bright[i].q, 1e-6) << i;
    }
    amp.middle.setValue(1.0f);
    EXPECT_NEAR(eq[1].getGain(), -18.0f, 1e-4);
    EXPECT_EQ(eq[1].getQ(), 0.5f); // a knob re-evaluating the peak keeps the bright Q
    amp.bass.setValue(1.0f);
    EXPECT_NEAR(eq[0].getFrequency(), 270.0f, 0.01f);
}

// ---- Jazz 120 ----

TEST(Jazz120, DistortionSwitchesInAtOneTenthWithACrossfade)
{
    NXGuitarAmpJC120 amp;
    EXPECT_FALSE(amp.distortionSwitch.isEnabled());
    // The threshold itself counts as on, and 12 and -1 try values past the knob's ends. The cases
    // run on one amp, and the last one leaves the switch off for the fade check below.
    const std::pair<float, bool> cases[] = { { 0.0f, false }, { 0.09f, false }, { 0.1f, true },
                                             { 10.0f, true }, { 12.0f, true },  { -1.0f, false } };
    for (const auto& [knob, on] : cases)
    {
        amp.setDistortion(knob);
        EXPECT_EQ(amp.distortionSwitch.isEnabled(), on) << knob;
    }
    // Switching on from off starts the fade, and no audio has run yet that could finish it.
    amp.setDistortion(0.1f);
    EXPECT_TRUE(amp.distortionSwitch.isFading());
}

TEST(Jazz120, BrightRevoicesWithKnobOffsetsAndSwitchingBackRestores)
{
    NXGuitarAmpJC120 amp;
    amp.bass.setValue(0.0f);
    std::array<std::array<float, 3>, 5> built;
    for (size_t i = 0; i < 5; ++i)
        built[i] = settingsOf(amp.fundamentalEQ[i]);
    amp.fundamentalEQ.setBright(true);
    EXPECT_EQ(amp.fundamentalEQ[0].getFrequency(), 50.0f);
    EXPECT_NEAR(amp.fundamentalEQ[0].getGain(), -7.0f, 1e-4); // -1 dB bright base, bass 0 offset -6
    EXPECT_EQ(amp.fundamentalEQ[3].getFrequency(), 6500.0f);
    EXPECT_EQ(amp.fundamentalEQ[4].getFrequency(), 14000.0f);
    amp.fundamentalEQ.setBright(false);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(settingsOf(amp.fundamentalEQ[i]), built[i]) << i;
}

TEST_P(HeadAtRate, ChorusAtDepthZeroAddsHalfLevelCopiesAt4242And3000Samples)
{
    NXChorus chorus;
    chorus.setSampleRate(GetParam());
    chorus.setModDepth(0.0f);
    // The buffer outlasts the longer delay of 4242 samples. The impulse is on the left alone, so
    // whatever appears on the right was fed across. The delays are counts of samples, not times:
    // 4242 is about 96 ms at 44.1 kHz and 88 ms at 48 kHz.
    juce::AudioBuffer<float> x(2, 5000);
    x.clear();
    x.setSample(0, 0, 1.0f);
    chorus.process(5000, x.getArrayOfWritePointers());
    EXPECT_FLOAT_EQ(x.getSample(0, 0), 1.0f);
    EXPECT_NEAR(x.getSample(0, 4242), 0.5f, 1e-6);
    EXPECT_NEAR(x.getSample(1, 3000), 0.5f, 1e-6); // the right side is fed from the left input
    // With the three expected samples cleared, anything left over would be an extra echo or
    // feedback.
    x.setSample(0, 0, 0.0f);
    x.setSample(0, 4242, 0.0f);
    x.setSample(1, 3000, 0.0f);
    EXPECT_LT(x.getMagnitude(0, 5000), 1e-6f);
}

TEST_P(HeadAtRate, EachChorusKeepsItsOwnRate)
{
    const float rate = GetParam();
    auto render = [rate](bool disturb)
    {
        NXChorus chorus, other;
        chorus.setSampleRate(rate);
        chorus.setModFrequency(0.3f);
        chorus.setModDepth(0.3f);
        if (disturb)
        {
            // Both disturbances come after the chorus has its settings: another instance at a far
            // higher rate, and STK's sample rate, which is global to the process. The output must
            // still match to the bit.
            other.setSampleRate(rate * 2.0f + 1000.0f);
            stk::Stk::setSampleRate(22050.0);
        }
        auto x = noise(20000, 0.5f);
        chorus.process(20000, x.getArrayOfWritePointers());
        return x;
    };
    EXPECT_TRUE(identical(render(true), render(false)));
    // STK's rate outlives the test, so the 22050 Hz set above must not reach the tests that
    // follow.
    stk::Stk::setSampleRate(44100.0);
}

TEST(Jazz120, ChorusKnobLawsAndLimits)
{
    NXChorus chorus;
    EXPECT_FLOAT_EQ(chorus.getModDepth(), 0.05f);
    EXPECT_FLOAT_EQ(chorus.getModFrequency(), 0.1f);
    // Both laws are linear up to 10 and then hold: at 2 the depth is 2 * 0.03 = 0.06 and the speed
    // 0.001 + 2 * 0.0299 = 0.0608, while 20 gives the same as 10.
    for (const auto& [v, depth, speed] :
         { std::tuple { 0.0f, 0.0f, 0.001f }, { 2.0f, 0.06f, 0.0608f }, { 10.0f, 0.3f, 0.3f }, { 20.0f, 0.3f, 0.3f } })
    {
        EXPECT_NEAR(NXChorus::depthForKnob(v), depth, 1e-6) << v;
        EXPECT_NEAR(NXChorus::speedForKnob(v), speed, 1e-6) << v;
    }
    chorus.setModDepth(-1.0f);
    EXPECT_EQ(chorus.getModDepth(), 0.0f);
    chorus.setModFrequency(0.0f);
    EXPECT_EQ(chorus.getModFrequency(), 0.001f);
}

// ---- what the drive knobs do ----

TEST_P(HeadAtRate, CleanHeadsStayCleanAtLowGainAndDriveRaisesTheHarmonics)
{
    const float rate = GetParam();
    struct Case
    {
        const char* name;
        // Builds a head with its drive at the given knob value. The heads name that control
        // differently, and for the Jazz 120 the low value 0 also leaves the distortion switched
        // off.
        std::function<std::unique_ptr<AmpProcessor>(float)> make;
        float low, high;
    };
    const Case cases[] = {
        { "57 Tweed",
          [](float g)
          {
              auto amp = std::make_unique<NXGuitarAmp57D>();
              amp->volume.setValue(g);
              return amp;
          },
          1, 12 },
        { "65 Twang",
          [](float g)
          {
              auto amp = std::make_unique<NXGuitarAmpTwinReverb>();
              amp->volume.setValue(g);
              return amp;
          },
          1, 10 },
        { "Jazz 120",
          [](float g)
          {
              auto amp = std::make_unique<NXGuitarAmpJC120>();
              amp->setDistortion(g);
              return amp;
          },
          0, 10 },
    };
    for (const auto& c : cases)
    {
        // A new amp for each reading keeps filter and fade states of the low setting out of the
        // high one.
        auto ratioAt = [&](float knob)
        {
            auto amp = c.make(knob);
            AmpRenderRig rig(*amp, rate, 256);
            return harmonicRatio(rig.render(AmpRenderRig::sine(rate, 220.0, static_cast<int>(rate / 2), 0.05f), {}),
                                 rate, 220.0);
        };
        const double clean = ratioAt(c.low);
        EXPECT_LT(clean, 0.03) << c.name; // under 3 % distortion
        // A relative bound: a clean ratio of 0.02 asks for more than 0.04 when driven.
        EXPECT_GT(ratioAt(c.high), 2.0 * clean) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, HeadAtRate, ::testing::ValuesIn(rates));
