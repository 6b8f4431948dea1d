// The sound mode on the instrument's sum: DI and doubling scale both sides by "M-Mic 1 Vol";
// Stereo adds to the mid a side signal (high-passed, brightened, 2 ms late, scaled by half of
// "M-Mic 1 Vol" times "M-Mic 2 Vol") on the right and subtracts it on the left.

#include "GuitarRig.h"
#include "dsp/effects/NXFxModuleV1.h"
#include "params/QOMParamIds.h"
#include <gtest/gtest.h>

namespace
{
namespace id = QOMParamId;

class SoundModeTest : public ::testing::Test
{
protected:
    SoundModeTest()
    {
        rig.instrument.setSampleRate(44100.0f);
        fx.reInit(true);
    }

    /** Sets the values and lets their smoothers settle. */
    void set(float mode, float mid, float side, bool doubling = false)
    {
        rig.params.setParameter(id::soundMode, mode);
        rig.params.setParameter(id::mic1Vol, mid);
        rig.params.setParameter(id::mic2Vol, side);
        rig.params.setParameter(id::doublingToggle, doubling ? 1.0f : -1.0f);
        std::vector<float> l(44100, 0.0f), r(44100, 0.0f);
        run(l, r);
    }

    void run(std::vector<float>& left, std::vector<float>& right, int frames = -1)
    {
        const std::vector<std::vector<float*>> layers { { left.data(), right.data() } };
        rig.configurator.configSoundMode(layers, frames < 0 ? static_cast<int>(left.size()) : frames, &fx, 0);
    }

    /** An impulse on both channels, as every voice renders left and right alike. */
    std::pair<std::vector<float>, std::vector<float>> impulse()
    {
        std::vector<float> l(512, 0.0f), r(512, 0.0f);
        l[0] = r[0] = 1.0f;
        run(l, r);
        return { l, r };
    }

    zorvtest::GuitarRig rig;
    NXFxModuleV1 fx { &rig.instrument, &rig.params };
};
} // namespace

TEST_F(SoundModeTest, DIAndDoublingScaleBothSidesByTheMidLevelOnly)
{
    for (const auto& [mode, doubling] : { std::pair { 1.0f, false }, std::pair { 0.0f, true } })
    {
        set(mode, 0.5f, 1.5f, doubling);
        const auto [l, r] = impulse();
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_NEAR(l[i], i == 0 ? 0.5f : 0.0f, 1e-5f) << "mode " << mode << " doubling " << doubling;
            ASSERT_EQ(r[i], l[i]);
        }
    }
}

TEST_F(SoundModeTest, StereoAddsTheFilteredSideTwoMillisecondsLate)
{
    set(0.0f, 1.0f, 1.0f);
    const auto [l, r] = impulse();
    EXPECT_NEAR(l[0], 1.0f, 1e-5f);
    EXPECT_EQ(r[0], l[0]);
    for (size_t i = 1; i < 88; ++i)
        ASSERT_NEAR(l[i], 0.0f, 1e-6f) << i;
    EXPECT_NE(r[88], 0.0f);
    for (size_t i = 88; i < l.size(); ++i)
        ASSERT_FLOAT_EQ(l[i], -r[i]) << "mid minus side on the left, plus on the right " << i;
    // The side is high-passed: its samples sum (its level at DC) to almost nothing.
    double sum = 0;
    for (size_t i = 88; i < r.size(); ++i)
        sum += r[i];
    EXPECT_LT(std::abs(sum), 0.05);
}

TEST_F(SoundModeTest, StereoWithoutSideLevelLeavesBothSidesAlike)
{
    set(0.0f, 0.8f, 0.0f);
    std::vector<float> l(2048), r(2048);
    juce::Random random(3);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = random.nextFloat() - 0.5f;
    const auto dry = l;
    run(l, r);
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_FLOAT_EQ(l[i], r[i]) << i;
        ASSERT_NEAR(l[i], dry[i] * 0.8f, 1e-5f) << i;
    }
}

TEST_F(SoundModeTest, AnEmptyBlockChangesNothing)
{
    set(0.0f, 1.0f, 1.0f);
    rig.params.setParameter(id::mic1Vol, 0.2f);
    std::vector<float> l(4, 0.25f), r(4, 0.25f);
    run(l, r, 0);
    EXPECT_EQ(l, std::vector<float>(4, 0.25f));
    // The smoother did not move: a one-frame block still starts from the settled level.
    run(l, r, 1);
    EXPECT_GT(l[0], 0.2f * 0.25f);
}
