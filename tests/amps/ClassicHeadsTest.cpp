// The 57 Tweed, 65 Twang and Jazz 120: where their knobs move the stages, the bright switches, the
// Jazz 120's distortion switch-in and its chorus, and what the drive knobs do to a tone.

#include "AmpModelTestSupport.h"
#include "dsp/framework/GainHelperV2.h"
#include "dsp/amps/NXGuitarAmp57D.h"
#include "dsp/amps/NXGuitarAmpJC120.h"
#include "dsp/amps/NXGuitarAmpTwinReverb.h"
#include <gtest/gtest.h>

using namespace amptest;

namespace
{
float targetDb(NXAmpGain& g)
{
    return gainToDecibels(g.getTargetValue());
}

NXAmpFilter& postFilterOf(NXAmpCompressorWrap& band)
{
    return *static_cast<CMModelARSmooth&>(band.getModel()).getPostFilter();
}

/** Frequency, gain and Q of a filter, compared exactly. */
std::array<float, 3> settingsOf(const NXAmpFilter& f)
{
    return { f.getFrequency(), f.getGain(), f.getQ() };
}

/** The response of a biquad filter at f Hz, in dB. */
float responseDb(const NXAmpFilter& f, float hz, float rate)
{
    return f.getFilter()->magnitudeResponse(juce::MathConstants<float>::twoPi * hz / rate);
}

class HeadAtRate : public ::testing::TestWithParam<float>
{
};
} // namespace

// ---- 57 Tweed ----

TEST(Tweed57, KnobsFollowTheirCurves)
{
    struct Case
    {
        float tone, gain, master;
        float shelf4kDb, shelf300Db, clipInDb, clipLowPassHz, postDb, shelf30Db, peakHz, peakQ, shelf90Db, masterDb;
    };
    const Case cases[] = {
        { 6, 3.5f, 6, 0, 0, 0, 15000, -3, -6, 50, 0.35f, 0, 0 },
        { 1, 1, 1, -36, 0, -3, 20000, -9, -6, 50, 0.35f, 0, -18 },
        { 12, 12, 12, 0, 15, 21, 9000, -9, 0, 60, 0.3f, 5, 9 },
        { 6, 5, 6, 0, 0, 3.7059f, 13707.0f, -4.0588f, -6, 50, 0.35f, 0, 0 }, // voicing still flat at 5
        { 0, 14, -2, -36, 0, 21, 9000, -9, 0, 60, 0.3f, 5, -18 },            // beyond the ends
    };
    for (const auto& c : cases)
    {
        NXGuitarAmp57D amp;
        amp.tone.setValue(c.tone);
        amp.volume.setValue(c.gain);
        amp.master.setValue(c.master);
        SCOPED_TRACE(testing::Message() << c.tone << " " << c.gain << " " << c.master);
        EXPECT_NEAR(amp.tone[0].getGain(), c.shelf4kDb, 1e-4);
        EXPECT_NEAR(amp.tone[1].getGain(), c.shelf300Db, 1e-4);
        EXPECT_NEAR(targetDb(amp.volume.band.getModel().inputGain), c.clipInDb, 1e-3);
        EXPECT_NEAR(postFilterOf(amp.volume.band).getFrequency(), c.clipLowPassHz, 0.002f * c.clipLowPassHz);
        EXPECT_NEAR(targetDb(amp.volume.postGainStage.getGain()), c.postDb, 1e-3);
        EXPECT_NEAR(amp.fundamentalEQ[0].getGain(), c.shelf30Db, 1e-4);
        EXPECT_NEAR(amp.fundamentalEQ[1].getFrequency(), c.peakHz, 1e-3);
        EXPECT_NEAR(amp.fundamentalEQ[1].getQ(), c.peakQ, 1e-5);
        EXPECT_NEAR(amp.fundamentalEQ[2].getGain(), c.shelf90Db, 1e-4);
    }
}

TEST_P(HeadAtRate, TweedToneOneCutsTheTopBy36Decibels)
{
    const float rate = GetParam();
    NXGuitarAmp57D amp;
    amp.setSampleRate(rate);
    amp.tone.setValue(1.0f);
    // The 4 kHz shelf sits at -36 dB: half of it at its corner, nearly all of it two octaves up.
    EXPECT_NEAR(responseDb(amp.tone[0], 4000.0f, rate), -18.0f, 0.5f);
    EXPECT_LT(responseDb(amp.tone[0], 16000.0f, rate), -30.0f);
    EXPECT_NEAR(responseDb(amp.tone[0], 100.0f, rate), 0.0f, 0.2f);
}

// ---- 65 Twang ----

TEST(Twang65, KnobsFollowTheirCurves)
{
    struct Case
    {
        float volume, bass, mid, treble;
        float bassPeakDb, lowShelfHz, midShelfDb, voicingPeakDb, trebleShelfDb, lowClipHz, highClipHz, inDb, postDb;
    };
    const Case cases[] = {
        { 3.5f, 5.5f, 5.5f, 5.5f, 0, 50, 0, -13, 0, 3000, 9000, 0, 0 },
        { 1, 1, 1, 1, -3, 300, -6, -21, -6, 1000, 2500, -3, -6 },
        { 10, 10, 10, 10, 9, 50, 6, -5, 6, 20000, 20000, 24, -8 },
    };
    for (const auto& c : cases)
    {
        NXGuitarAmpTwinReverb amp;
        amp.volume.setValue(c.volume);
        amp.bass.setValue(c.bass);
        amp.middle.setValue(c.mid);
        amp.treble.setValue(c.treble);
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.bass << " " << c.mid << " " << c.treble);
        EXPECT_NEAR(amp.bass[0].getGain(), c.bassPeakDb, 1e-4);
        EXPECT_NEAR(amp.fundamentalEQ[0].getFrequency(), c.lowShelfHz, 0.01f);
        EXPECT_NEAR(amp.middle[0].getGain(), c.midShelfDb, 1e-4);
        EXPECT_NEAR(amp.fundamentalEQ[1].getGain(), c.voicingPeakDb, 1e-4);
        EXPECT_NEAR(amp.treble[0].getGain(), c.trebleShelfDb, 1e-4);
        EXPECT_NEAR(postFilterOf(amp.volume.lowBand).getFrequency(), c.lowClipHz, 0.5f);
        EXPECT_NEAR(postFilterOf(amp.volume.highBand).getFrequency(), c.highClipHz, 0.5f);
        EXPECT_NEAR(targetDb(amp.volume.lowBand.getModel().inputGain), c.inDb, 1e-3);
        EXPECT_NEAR(targetDb(amp.volume.highBand.getModel().inputGain), c.inDb, 1e-3);
        EXPECT_NEAR(targetDb(amp.volume.postGainStage.getGain()), c.postDb, 1e-3);
    }
}

TEST(Twang65, BrightIsIdempotentAndSwitchingBackRestoresTheVoicingExactly)
{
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
        amp.setBright(true);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(settingsOf(amp.fundamentalEQ[i]), brightOnce[i]) << knob << " filter " << i;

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

TEST(Jazz120, DistortionSwitchesInAtOneTenthAndFollowsItsCurve)
{
    struct Case
    {
        float knob;
        bool on;
        float amount, levelDb, toneHz;
    };
    NXGuitarAmpJC120 amp;
    EXPECT_FALSE(amp.distortionSwitch.isEnabled());
    for (const auto& c : { Case { 0, false, 0, 0, 20000 }, Case { 0.09f, false, 0.0072f, -0.081f, 19751 },
                           Case { 0.1f, true, 0.008f, -0.09f, 19724 }, Case { 10, true, 0.8f, -9, 5000 },
                           Case { 12, true, 0.8f, -9, 5000 }, Case { -1, false, 0, 0, 20000 } })
    {
        amp.setDistortion(c.knob);
        EXPECT_EQ(amp.distortionSwitch.isEnabled(), c.on) << c.knob;
        EXPECT_NEAR(amp.distortion.clipper.getDrive(), 0.988592f * std::pow(1.035395f, 150.0f * c.amount),
                    1e-4f * amp.distortion.clipper.getDrive())
            << c.knob;
        EXPECT_NEAR(targetDb(amp.distortion.level.getGain()), c.levelDb, 1e-3) << c.knob;
        EXPECT_NEAR(amp.distortion.tone.getFrequency(), c.toneHz, 2.0f) << c.knob;
    }
    amp.setDistortion(0.1f);
    EXPECT_TRUE(amp.distortionSwitch.isFading()); // switched in with a crossfade
}

TEST(Jazz120, KnobsFollowTheirCurvesAndBassAndMidMoveTheVoicing)
{
    struct Case
    {
        float volume, bass, mid, treble;
        float preDb, postDb, middleInDb, lowOutDb, shelfDb, peak200Db, peak600Db, peak4400Db, trebleShelfDb;
    };
    for (const auto& c :
         { Case { 5, 5, 5, 5, 0, 0, 0, 0, -12, 5, -6, 5, 0 }, Case { 0, 0, 0, 0, -12, -6, 0, 0, -18, 0, -15, 0, -15 },
           Case { 10, 10, 10, 10, 12, -9, 3, -3, -6, 11, 0, 14, 0 } })
    {
        NXGuitarAmpJC120 amp;
        amp.volume.setValue(c.volume);
        amp.bass.setValue(c.bass);
        amp.middle.setValue(c.mid);
        amp.treble.setValue(c.treble);
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.bass << " " << c.mid << " " << c.treble);
        EXPECT_NEAR(targetDb(amp.volume.preGainStage.getGain()), c.preDb, 1e-3);
        EXPECT_NEAR(targetDb(amp.volume.postGainStage.getGain()), c.postDb, 1e-3);
        EXPECT_NEAR(targetDb(amp.volume.middleBand.getModel().inputGain), c.middleInDb, 1e-3);
        EXPECT_NEAR(targetDb(amp.volume.lowBand.getModel().outputGain), c.lowOutDb, 1e-3);
        EXPECT_NEAR(amp.fundamentalEQ[0].getGain(), c.shelfDb, 1e-4);
        EXPECT_NEAR(amp.fundamentalEQ[1].getGain(), c.peak200Db, 1e-4);
        EXPECT_NEAR(amp.fundamentalEQ[2].getGain(), c.peak600Db, 1e-4);
        EXPECT_NEAR(amp.fundamentalEQ[3].getGain(), c.peak4400Db, 1e-4);
        EXPECT_NEAR(amp.treble[0].getGain(), c.trebleShelfDb, 1e-4);
    }
    EXPECT_EQ(NXGuitarAmpJC120().getSubProcessors().size(), 6u); // bass and middle own no stage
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
    juce::AudioBuffer<float> x(2, 5000);
    x.clear();
    x.setSample(0, 0, 1.0f);
    chorus.process(5000, x.getArrayOfWritePointers());
    EXPECT_FLOAT_EQ(x.getSample(0, 0), 1.0f);
    EXPECT_NEAR(x.getSample(0, 4242), 0.5f, 1e-6);
    EXPECT_NEAR(x.getSample(1, 3000), 0.5f, 1e-6); // the right side is fed from the left input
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
            other.setSampleRate(rate * 2.0f + 1000.0f);
            stk::Stk::setSampleRate(22050.0);
        }
        auto x = noise(20000, 0.5f);
        chorus.process(20000, x.getArrayOfWritePointers());
        return x;
    };
    EXPECT_TRUE(identical(render(true), render(false)));
    stk::Stk::setSampleRate(44100.0);
}

TEST(Jazz120, ChorusKnobLawsAndLimits)
{
    NXChorus chorus;
    EXPECT_FLOAT_EQ(chorus.getModDepth(), 0.05f);
    EXPECT_FLOAT_EQ(chorus.getModFrequency(), 0.1f);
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
        auto ratioAt = [&](float knob)
        {
            auto amp = c.make(knob);
            AmpRenderRig rig(*amp, rate, 256);
            return harmonicRatio(rig.render(AmpRenderRig::sine(rate, 220.0, static_cast<int>(rate / 2), 0.05f), {}),
                                 rate, 220.0);
        };
        const double clean = ratioAt(c.low);
        EXPECT_LT(clean, 0.03) << c.name; // under 3 % distortion
        EXPECT_GT(ratioAt(c.high), 2.0 * clean) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, HeadAtRate, ::testing::ValuesIn(rates));
