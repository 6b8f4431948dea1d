// The Lead 800: where its knobs move the voicing, the preamp bands and the bass side path, and what
// the post EQ switch and the side path do to the sound.

#include "AmpModelTestSupport.h"
#include "dsp/framework/GainHelperV2.h"
#include "dsp/amps/NXGuitarAmpJCM800.h"
#include <gtest/gtest.h>

using namespace amptest;

namespace
{
float targetDb(NXAmpGain& g)
{
    return gainToDecibels(g.getTargetValue());
}

struct Knobs
{
    float preamp = 2.5f, bass = 5, middle = 5, treble = 5, presence = 5;
};

void apply(NXGuitarAmpJCM800& amp, const Knobs& k)
{
    amp.volume.setValue(k.preamp);
    amp.bass.setValue(k.bass);
    amp.middle.setValue(k.middle);
    amp.treble.setValue(k.treble);
    amp.presence.setValue(k.presence);
}
} // namespace

TEST(Lead800, KnobsMoveTheVoicingTheBandsAndTheBassPathAlongTheirCurves)
{
    struct Case
    {
        Knobs knobs;
        float lowShelfHz, lowShelfDb, peakHz, peakDb, highShelfHz, highShelfDb, lowPassHz;
        float preDb, postDb, band3OutDb, bassOutDb, bassDistortion, middleDb, presenceHz;
    };
    const Case cases[] = {
        // the defaults: every link adds nothing
        { {}, 100, -24, 300, -5, 650, 12, 3500, 0, -6, 0, -31, 1, 0, 9000 },
        { { 0 }, 100, -24, 300, -5, 650, 12, 3500, -3, -12, 0, -37, 1, 0, 9000 },
        { { 10 }, 40, -12, 150, 4, 350, 12, 1500, 39, -10, 5, -16, 2, 0, 9000 },
        { { 2.5f, 0 }, 100, -48, 300, -9, 650, 12, 3500, 0, -6, 0, -54, 1, 0, 9000 },
        { { 2.5f, 10 }, 100, -12, 300, 1, 650, 12, 3500, 0, -6, 0, -25, 1, 0, 9000 },
        { { 2.5f, 5, 0, 0, 0 }, 100, -24, 300, -5, 650, 3, 3500, 0, -6, -5, -31, 1, -9, 2000 },
        { { 2.5f, 5, 10, 10, 10 }, 100, -24, 300, -5, 650, 21, 3500, 0, -6, 4, -31, 1, 12, 20000 },
    };
    for (const auto& c : cases)
    {
        NXGuitarAmpJCM800 amp;
        apply(amp, c.knobs);
        const auto& k = c.knobs;
        auto& eq = amp.fundamentalEQ;
        SCOPED_TRACE(testing::Message() << k.preamp << " " << k.bass << " " << k.middle << " " << k.treble << " "
                                        << k.presence);
        EXPECT_NEAR(eq[0].getFrequency(), c.lowShelfHz, 0.01f);
        EXPECT_NEAR(eq[0].getGain(), c.lowShelfDb, 1e-4);
        EXPECT_NEAR(eq[1].getFrequency(), c.peakHz, 0.01f);
        EXPECT_NEAR(eq[1].getGain(), c.peakDb, 1e-4);
        EXPECT_NEAR(eq[2].getFrequency(), c.highShelfHz, 0.01f);
        EXPECT_NEAR(eq[2].getGain(), c.highShelfDb, 1e-4);
        EXPECT_NEAR(eq[3].getFrequency(), c.lowPassHz, 0.1f);
        EXPECT_NEAR(targetDb(amp.volume.preGainStage.getGain()), c.preDb, 1e-3);
        EXPECT_NEAR(targetDb(amp.volume.postGainStage.getGain()), c.postDb, 1e-3);
        EXPECT_NEAR(targetDb(amp.volume.band3.getModel().outputGain), c.band3OutDb, 1e-3);
        auto& core = amp.bassBoost.core;
        EXPECT_NEAR(targetDb(core.getModel().outputGain), c.bassOutDb, 1e-3);
        EXPECT_NEAR(core.getModel().getDrive(), 0.988592f * std::pow(1.035395f, 150.0f * c.bassDistortion),
                    1e-3f * core.getModel().getDrive());
        EXPECT_NEAR(amp.middle[0].getGain(), c.middleDb, 1e-4);
        auto* band3Filter = static_cast<CMModelARSmooth&>(amp.volume.band3.getModel()).getPostFilter();
        auto* band4Filter = static_cast<CMHKModelARSmooth&>(amp.volume.band4.getModel()).getPostFilter();
        EXPECT_NEAR(band3Filter->getFrequency(), c.presenceHz, 0.5f);
        EXPECT_NEAR(band4Filter->getFrequency(), c.presenceHz, 0.5f);
    }
}

class Lead800AtRate : public ::testing::TestWithParam<float>
{
};

TEST_P(Lead800AtRate, BassPathIsTakenFromTheDryInputAndIgnoresMiddleTreblePresenceAndPostSwitch)
{
    const float rate = GetParam();
    const auto in = noise(512, 0.3f);
    auto sideOf = [&](const Knobs& k, bool postOn)
    {
        NXGuitarAmpJCM800 amp;
        amp.setSampleRate(rate);
        apply(amp, k);
        amp.postEQSwitch.setEnabled(postOn);
        auto x = in;
        amp.process(512, x.getArrayOfWritePointers());
        return std::vector<float>(amp.getBassBuffer(0), amp.getBassBuffer(0) + 512);
    };
    const auto reference = sideOf({}, false);

    // The same side path on its own, fed with the dry input.
    GAMP_JCM800::BassBoost alone;
    alone.setSampleRate(rate);
    auto x = in;
    alone.process(512, x.getArrayOfWritePointers());
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(x.getSample(0, i), reference[static_cast<size_t>(i)]) << i;

    EXPECT_EQ(sideOf({ 2.5f, 5, 0, 10, 0 }, true), reference);
    EXPECT_NE(sideOf({ 2.5f, 9 }, false), reference);
    EXPECT_NE(sideOf({ 8 }, false), reference);
}

TEST_P(Lead800AtRate, PostSwitchAddsThreeDecibelsAt1500HzAfterItsFade)
{
    const float rate = GetParam();
    auto levelAt1500 = [rate](bool postOn)
    {
        NXGuitarAmpJCM800 amp;
        amp.volume.setValue(0.0f);
        amp.postEQSwitch.setEnabled(postOn);
        AmpRenderRig rig(amp, rate, 512);
        const int n = static_cast<int>(rate / 2);
        const auto out = rig.render(AmpRenderRig::sine(rate, 1500.0, n, 0.001f), {});
        return amplitudeAt(out, rate, 1500.0, n / 2, n / 2);
    };
    EXPECT_NEAR(gainToDecibels(static_cast<float>(levelAt1500(true) / levelAt1500(false))), 3.0f, 0.3f);
}

TEST_P(Lead800AtRate, MorePreampMeansMoreHarmonics)
{
    const float rate = GetParam();
    auto ratioAt = [rate](float preamp)
    {
        NXGuitarAmpJCM800 amp;
        amp.volume.setValue(preamp);
        AmpRenderRig rig(amp, rate, 256);
        return harmonicRatio(rig.render(AmpRenderRig::sine(rate, 220.0, static_cast<int>(rate / 2), 0.05f), {}), rate,
                             220.0);
    };
    EXPECT_GT(ratioAt(10.0f), 2.0 * ratioAt(0.0f));
}

INSTANTIATE_TEST_SUITE_P(Rates, Lead800AtRate, ::testing::ValuesIn(rates));
