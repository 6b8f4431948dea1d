// The Lead 800: what the post EQ switch and the bass side path do to the sound (how each knob setting
// sounds: HeadGoldenTest.cpp).

#include "AmpModelTestSupport.h"
#include "dsp/amps/NXGuitarAmpJCM800.h"
#include "dsp/framework/GainHelperV2.h"
#include <gtest/gtest.h>

using namespace amptest;

namespace
{
// The fields are filled in order, so { 8 } sets the preamp alone and { 2.5f, 9 } changes just the
// bass.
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

class Lead800AtRate : public ::testing::TestWithParam<float>
{
};

TEST_P(Lead800AtRate, BassPathIsTakenFromTheDryInputAndIgnoresMiddleTreblePresenceAndPostSwitch)
{
    const float rate = GetParam();
    const auto in = noise(512, 0.3f);
    // Plays one block through a new amp and copies its side path out, because the buffer belongs
    // to an amp that ends with the call.
    auto sideOf = [&](const Knobs& k, bool postOn)
    {
        NXGuitarAmpJCM800 amp;
        amp.setSampleRate(rate);
        apply(amp, k);
        amp.postEQSwitch.setEnabled(postOn);
        // process() overwrites its block, so the dry input is copied first.
        auto x = in;
        amp.process(512, x.getArrayOfWritePointers());
        return std::vector<float>(amp.getBassBuffer(0), amp.getBassBuffer(0) + 512);
    };
    const auto reference = sideOf({}, false);

    // The same side path on its own, fed with the dry input.
    GAMP_JCM800::BassBoost alone;
    // Nothing but the rate is set, so its own defaults must match the amp at the default knobs.
    alone.setSampleRate(rate);
    auto x = in;
    alone.process(512, x.getArrayOfWritePointers());
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(x.getSample(0, i), reference[static_cast<size_t>(i)]) << i;

    // Middle, treble, presence and the switch must change nothing. The two checks after it show
    // that bass and preamp do, so a side path deaf to every knob would fail.
    EXPECT_EQ(sideOf({ 2.5f, 5, 0, 10, 0 }, true), reference);
    EXPECT_NE(sideOf({ 2.5f, 9 }, false), reference);
    EXPECT_NE(sideOf({ 8 }, false), reference);
}

TEST_P(Lead800AtRate, PostSwitchAddsThreeDecibelsAt1500HzAfterItsFade)
{
    const float rate = GetParam();
    // A tiny sine with the preamp at 0 keeps distortion out of the ratio.
    auto levelAt1500 = [rate](bool postOn)
    {
        NXGuitarAmpJCM800 amp;
        amp.volume.setValue(0.0f);
        amp.postEQSwitch.setEnabled(postOn);
        AmpRenderRig rig(amp, rate, 512);
        // Half a second is played and its second half measured, past the fade.
        const int n = static_cast<int>(rate / 2);
        const auto out = rig.render(AmpRenderRig::sine(rate, 1500.0, n, 0.001f), {});
        return amplitudeAt(out, rate, 1500.0, n / 2, n / 2);
    };
    // 3 dB is a ratio of 1.41; the margin admits 1.36 to 1.46.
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
