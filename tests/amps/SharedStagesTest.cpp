// The stages every pedal and amp model builds on: the drive knob with its band-split distortion
// (VolumeControl) and the saturated bass side path (BassBoostCore).

#include "dsp/amps/BassBoostCore.h"
#include "dsp/amps/VolumeControl.h"
#include "dsp/framework/GainHelperV2.h"
#include <gtest/gtest.h>

namespace
{
/** A drive knob with both gain stages and one hard-clipping band, as the pedals build theirs. */
struct TwoStageDrive : VolumeControl
{
    TwoStageDrive(bool withPre, bool withPost) : VolumeControl(5.0f)
    {
        distortion.addBandCompressor(&band.getModel(), 20.0f, 20000.0f);
        wireStages(withPre ? &pre : nullptr, withPost ? &post : nullptr);
    }
    NXAmpGainWrap pre { this, { 0, 5, 10, 6, 12, 18 } };
    NXAmpGainWrap post { this, { 0, 5, 10, -6, 0, -12 } };
    NXAmpCompressorWrap band { std::make_unique<CMHKModel>(0.5f) };
};

float targetDb(NXAmpGain& g)
{
    return gainToDecibels(g.getTargetValue());
}

std::vector<float> impulse(int n)
{
    std::vector<float> x(static_cast<size_t>(n), 0.0f);
    x[0] = 0.25f;
    return x;
}
} // namespace

TEST(VolumeControl, ProcessingListIsPreGainDistortionPostGainWithAbsentStagesLeftOut)
{
    struct Case
    {
        bool pre, post;
        size_t entries;
    };
    for (const auto& c :
         { Case { true, true, 3 }, Case { true, false, 2 }, Case { false, true, 2 }, Case { false, false, 1 } })
    {
        TwoStageDrive drive(c.pre, c.post);
        const auto& list = drive.getSubProcessors();
        ASSERT_EQ(list.size(), c.entries);
        EXPECT_EQ(list.front(), c.pre ? static_cast<AmpProcessor*>(&drive.pre) : &drive.getDistortion());
        if (c.post)
            EXPECT_EQ(list.back(), &drive.post);
        EXPECT_EQ(drive.getPreGain() != nullptr, c.pre);
        EXPECT_EQ(drive.getPostGain() != nullptr, c.post);
    }
}

TEST(VolumeControl, SetValueMovesBothGainStagesAlongTheirCurves)
{
    struct Case
    {
        float knob, preDb, postDb;
    };
    TwoStageDrive drive(true, true);
    for (const auto& c : { Case { 0, 6, -6 }, Case { 5, 12, 0 }, Case { 10, 18, -12 }, Case { 2.5f, 9, -3 },
                           Case { -3, 6, -6 }, Case { 14, 18, -12 } })
    {
        drive.setValue(c.knob);
        EXPECT_FLOAT_EQ(drive.getValue(), c.knob);
        EXPECT_NEAR(targetDb(drive.pre.getGain()), c.preDb, 1e-4) << c.knob;
        EXPECT_NEAR(targetDb(drive.post.getGain()), c.postDb, 1e-4) << c.knob;
    }
}

TEST(VolumeControl, WithoutGainStagesSetValueIsThePlainKnobUpdate)
{
    TwoStageDrive drive(false, false);
    NXAmpFilter shelf;
    shelf.createHSF(44100.0f, 4000.0f, 0.5f, 0.0f);
    shelf.addGainControl(&drive, { 0, 5, 10, -12, 0, 6 });
    drive.setValue(0.0f);
    EXPECT_FLOAT_EQ(shelf.getGain(), -12.0f);
    // The unwired wraps are still linked to the knob, so the plain update reaches them too.
    EXPECT_NEAR(targetDb(drive.pre.getGain()), 6.0f, 1e-4);
}

class BassBoostCoreAtRate : public ::testing::TestWithParam<float>
{
};

TEST_P(BassBoostCoreAtRate, DelayIsHalfAMillisecondAndTheShaperRunsAtFourTimesTheRate)
{
    const float rate = GetParam();
    BassBoostCore core(-31.0f, 3.0f, 4.0f);
    core.setSampleRate(rate);
    EXPECT_EQ(core.getDelayLength(), static_cast<int>(rate * 0.0005f));
    EXPECT_FLOAT_EQ(core.getModel().getSampleRate(), 4.0f * rate);
    EXPECT_EQ(core.getSampleRate(), 44100.0f); // the core's own field is not touched
    EXPECT_NEAR(core.getModel().getDrive(), 182.35945f, 1e-2);
    EXPECT_NEAR(targetDb(core.getModel().outputGain), -31.0f, 1e-4);
    EXPECT_NEAR(targetDb(core.getModel().inputGain), 0.0f, 1e-4);

    // The same rate again re-sizes the lines and resets, and keeps the shaper's rate.
    core.setSampleRate(rate);
    EXPECT_EQ(core.getDelayLength(), static_cast<int>(rate * 0.0005f));
    EXPECT_FLOAT_EQ(core.getModel().getSampleRate(), 4.0f * rate);
}

TEST_P(BassBoostCoreAtRate, ImpulseLeavesAfterTheDelayAndBlockSizeDoesNotMatter)
{
    const float rate = GetParam();
    constexpr int n = 256;
    auto render = [rate](int block)
    {
        BassBoostCore core(-31.0f);
        core.setSampleRate(rate);
        auto x = impulse(n);
        core.process(0, x.data()); // an empty block moves nothing
        for (int start = 0; start < n; start += block)
            core.process(std::min(block, n - start), x.data() + start);
        return x;
    };
    const auto whole = render(n);
    const int delay = static_cast<int>(rate * 0.0005f);
    for (int i = 0; i < delay; ++i)
        ASSERT_EQ(whole[static_cast<size_t>(i)], 0.0f) << i;
    EXPECT_GT(*std::max_element(whole.begin(), whole.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }),
              0.0f);
    // Vectorised gains may round the last bit differently at other block boundaries.
    for (int block : { 1, 7, 64 })
    {
        const auto split = render(block);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(split[static_cast<size_t>(i)], whole[static_cast<size_t>(i)], 1e-6f) << block << " " << i;
    }
}

TEST_P(BassBoostCoreAtRate, StereoPathMatchesTheMonoPathPerChannelAndResetClearsTheLines)
{
    const float rate = GetParam();
    constexpr int n = 200;
    BassBoostCore mono(-18.0f), stereo(-18.0f);
    mono.setSampleRate(rate);
    stereo.setSampleRate(rate);
    std::vector<float> x(n), l(n), r(n);
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = l[static_cast<size_t>(i)] = r[static_cast<size_t>(i)] =
            0.3f * std::sin(0.05f * static_cast<float>(i));
    float* channels[2] = { l.data(), r.data() };
    mono.process(n, x.data());
    stereo.process(n, channels);
    for (int i = 0; i < n; ++i)
    {
        ASSERT_FLOAT_EQ(l[static_cast<size_t>(i)], x[static_cast<size_t>(i)]) << i;
        ASSERT_FLOAT_EQ(r[static_cast<size_t>(i)], x[static_cast<size_t>(i)]) << i;
    }
    // After a reset nothing of the earlier signal comes out of the delay or the oversampler.
    mono.reset();
    std::vector<float> silence(64, 0.0f);
    mono.process(64, silence.data());
    for (float s : silence)
        ASSERT_EQ(s, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Rates, BassBoostCoreAtRate, ::testing::Values(44100.0f, 48000.0f));
