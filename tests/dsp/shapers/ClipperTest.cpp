// Pivot-point curves and their tables, the clippers, the band-split distortion and the 4x
// oversampler.

#include "../AmpRenderRig.h"
#include "../DspTestNodes.h"
#include "dsp/framework/NXOverSamplingProcessor.h"
#include "dsp/shapers/Clippers.h"
#include "dsp/shapers/MultiBandDist.h"
#include <gtest/gtest.h>

// Short signals with known answers are put through the curve, clipper, band-split and oversampling
// code, and the samples or tables that come out are compared with worked values. A curve turns
// pivot points in decibels into corners, a path and then a lookup table; CMModel clips with such a
// table, which the sharing tests follow by pointer. The processors work in place, so tests that
// need the input afterwards copy it first. Where glides, envelopes or filters need time to settle,
// only the later samples are measured.
TEST(PivotPointCurves, MinusTwentyDecibelCurveHasOneCornerAndAUnityTail)
{
    AmpUtilities::PivotPointCollection curve(-60, 0, -60, 0, 0.02f, 60);
    for (const auto& p : { std::pair<float, float> { -60, -60 }, { -20, -20 }, { 0, -20 } })
        curve.addPoint(p);
    // Three points have one interior point, hence one corner. It reaches 30 dB to each side of the
    // pivot at -20: -50 on the left, while the right side would be 10 and is held at 0.
    const auto& corners = curve.generator.getCorners();
    ASSERT_EQ(corners.size(), 1u);
    EXPECT_EQ(corners[0].startX, -50.0f);
    EXPECT_EQ(corners[0].endX, 0.0f);
    EXPECT_EQ(corners[0].endY, -20.0f);
    const auto table = curve.genLKTable();
    // 60 dB in steps of 0.02 is 3000 steps, plus one entry because both ends are included.
    ASSERT_EQ(table->values.size(), 3001u);
    EXPECT_EQ(table->values[0], 1.0);
    // The bound stops 1e-3 short of the knee, so k runs to 499 (-50.02 dB) and rounding cannot
    // pull in entry 500, which lies on the knee.
    for (int k = 0; - 60 + k * 0.02 < -50.0 - 1e-3; ++k)
        EXPECT_NEAR(table->values[static_cast<size_t>(k)], 1.0, 1e-6) << k;
    // Above the knee the output sits at the threshold: gain = 10^((-20 − x)/20) at x = 0.
    EXPECT_NEAR(table->values.back(), 0.1, 1e-3);
}

TEST(PivotPointCurves, DeepThresholdAndValueTablesAndEdgeCases)
{
    AmpUtilities::PivotPointCollection curve(-60, 0, -60, 0, 0.02f, 60);
    for (const auto& p : { std::pair<float, float> { -60, -60 }, { -40, -40 }, { 0, -40 } })
        curve.addPoint(p);
    // Here the left side is the one cut: -40 - 30 = -70 is raised to -60, and -40 + 30 = -10 fits.
    // The path must still run on from -10 to the last point at 0.
    const auto& c = curve.generator.getCorners()[0];
    EXPECT_EQ(c.startX, -60.0f);
    EXPECT_EQ(c.endX, -10.0f);
    EXPECT_EQ(curve.generator.getPath().back().x, 0.0f);
    // This table holds output levels in decibels, not linear gains, so it goes from -60 to -40
    // where genLKTable would start at 1.
    const auto values = curve.genLKTableV1();
    EXPECT_EQ(values->values[0], -60.0);
    EXPECT_NEAR(values->values.back(), -40.0, 1e-4);

    // A line needs two points, so a single point must leave an empty path rather than a stray one.
    AmpUtilities::PivotPointCollection single(-60, 0, -60, 0, 0.02f, 60);
    single.addPoint({ -10, -10 });
    EXPECT_TRUE(single.generator.getPath().empty());
    // Two points at one x have no finite slope; no line may be made from them.
    AmpUtilities::PivotPointCollection sameX(-60, 0, -60, 0, 0.02f, 60);
    sameX.addPoint({ -10, -10 });
    sameX.addPoint({ -10, -5 });
    EXPECT_TRUE(sameX.generator.getLines().empty());
}

TEST(PivotPointCurves, CompressorCornersKeepTheirKneeWidth)
{
    PivotPointCollection curve(-60, 0, -60, 0, 0.05f, 40);
    for (const auto& p : { std::pair<float, float> { -60, -60 }, { -50, -50 }, { 0, -40 } })
        curve.addPoint(p);
    // The corner still spans 30 dB each way around -50 (-80 raised to -60, and -20), although the
    // last constructor argument is 40 here and 60 above.
    const auto& c = curve.generator.getCorners()[0];
    EXPECT_EQ(c.startX, -60.0f);
    EXPECT_EQ(c.endX, -20.0f);
    const auto table = curve.genLKTable();
    EXPECT_EQ(table->values.size(), 1201u);
    // At 0 dB input the curve gives -40 dB, so the last gain is 0.01.
    EXPECT_NEAR(table->values.back(), std::pow(10.0, -40.0 / 20.0), 1e-4);
}

TEST(CMModel, SoftKneeLimiterAtMinusTwentyDecibels)
{
    CMModel model(-20.0f);
    // The rows cover input above full scale, the sign, a level of -70 dB that lies below the
    // table's first entry, and zero, which has no decibel value. For 1.5 the table's last gain of
    // 0.1 would give 0.15; the output must be 0.1.
    const std::pair<float, float> rows[] = {
        { 1.5f, 0.1f }, { -2.0f, -0.1f }, { 0.00031622776f, 0.00031622776f }, { 0.0f, 0.0f }
    };
    for (const auto& [in, out] : rows)
    {
        float x = in;
        model.process(1, &x);
        EXPECT_NEAR(x, out, 1e-6f) << in;
    }
    // A threshold of 0 dB means no clipping at all, so 1.5 passes instead of being held at 1.
    CMModel off(0.0f);
    float y = 1.5f;
    off.process(1, &y);
    EXPECT_EQ(y, 1.5f);
}

TEST(CMModel, ModelsAtOneThresholdTakeTheTableItsOwnCurveGives)
{
    // The table is solved once per threshold, or was solved when the product was built for the
    // heads' thresholds, and copied: a later model, and a model after one at another threshold, must
    // still hold exactly what solving its own curve gives (-12 dB is no head's threshold).
    for (float t : { -18.0f, -9.0f, -18.0f, -3.0f, -6.0f, -12.0f })
    {
        const CMModel model(t);
        AmpUtilities::PivotPointCollection curve(-60, 0, -60, 0, 0.02f, 60);
        for (const auto& p : { std::pair<float, float> { -60, -60 }, { t, t }, { 0, t } })
            curve.addPoint(p);
        const auto solved = curve.genLKTable();
        // Vector equality on doubles allows no tolerance, so a table solved with even slightly
        // different arithmetic fails.
        EXPECT_EQ(model.getTable()->values, solved->values) << t;
        EXPECT_EQ(model.getTable()->firstX, solved->firstX) << t;
        EXPECT_EQ(model.getTable()->step, solved->step) << t;
        EXPECT_EQ(model.getTable()->invStep, solved->invStep) << t;
    }
}

TEST(CMModel, ModelsAtOneThresholdShareATableThatOutlivesEachAndThatANewThresholdLeavesAlone)
{
    // Many instances' clippers read one table; one of them set anew, twice, and destroyed, must
    // leave the others' table whole and their sound as it was.
    const CMModel kept(-18.0f);
    // A copy is taken because the table is shared; a reference would later be compared with
    // itself.
    const std::vector<double> before = kept.getTable()->values;
    {
        CMModel moved(-18.0f);
        // Compares the tables by identity, not by content: equal thresholds must give the same
        // object.
        EXPECT_EQ(moved.getTable(), kept.getTable());
        for (float t : { -6.0f, -3.0f })
        {
            moved.setThreshold(t);
            float x = 1.5f;
            moved.process(1, &x);
            EXPECT_NEAR(x, std::pow(10.0f, t / 20.0f), 1e-6f) << t;
            EXPECT_NE(moved.getTable(), kept.getTable()) << t;
        }
    }
    EXPECT_EQ(kept.getTable()->values, before);
    // Asked for again after the other model moved away and was destroyed, -18 dB must still lead
    // to the table that kept holds.
    EXPECT_EQ(CMModel(-18.0f).getTable(), kept.getTable());
}

TEST(CMModel, OnlyTheLastOfTwoThresholdsIsAdopted)
{
    CMModel model(-20.0f);
    model.setThreshold(-10.0f);
    // No block runs between the two calls. The sample must come out at 0.501 (-6 dB); adopting the
    // first threshold would give 0.316.
    model.setThreshold(-6.0f);
    float x = 1.5f;
    model.process(1, &x);
    EXPECT_NEAR(x, std::pow(10.0f, -6.0f / 20.0f), 1e-6f);
    EXPECT_NEAR(model.getTable()->values.back(), std::pow(10.0, -6.0 / 20.0), 1e-3);
    // A running model can also be switched to no clipping, and its output level then returns to 1.
    model.setThreshold(0.0f);
    x = 1.5f;
    model.process(1, &x);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(model.getOutputLevel(), 1.0f);
}

TEST(RovanModel, FullDriveMapsOneToPoint9773)
{
    RovanModel model;
    float x[2] = { 1.0f, 0.0f };
    model.process(2, x);
    EXPECT_NEAR(x[0], 0.9773f, 5e-5f);
    EXPECT_EQ(x[1], 0.0f);
    // Zero distortion is not a bypass: the drive becomes about 0.9886, which explains the levels
    // just below 1 in the band tests.
    model.setDist(0.0f);
    EXPECT_NEAR(20 * std::log10(model.getDrive()), -0.1f, 0.01f);
}

TEST(CMHKModel, ThresholdGlidesOverPointTwoSeconds)
{
    for (const double rate : testRates)
    {
        // The constructor takes a linear threshold (0.1778 is -15 dB), whereas setThreshold takes
        // decibels.
        CMHKModel model(0.17782794f);
        model.setSampleRate(static_cast<float>(rate));
        model.setThreshold(-6.0f);
        const int steps = static_cast<int>(rate / 5);
        // The input is far above any threshold used here, so each output sample shows the
        // threshold at that moment.
        std::vector<float> big(static_cast<size_t>(steps), 10.0f);
        model.process(steps, big.data());
        EXPECT_LT(big[static_cast<size_t>(steps) / 2], 0.5f);
        EXPECT_NEAR(big.back(), 0.501187f, 1e-6f) << rate;
        // The last step must still rise; a glide that ended early would give two equal samples.
        EXPECT_LT(big[static_cast<size_t>(steps) - 2], big.back());
        model.setThreshold(-20.0f);
        // Setting the rate ends a pending glide: the very next sample is already clipped at -20
        // dB, 0.1.
        model.setSampleRate(static_cast<float>(rate));
        float x = 10.0f;
        model.process(1, &x);
        EXPECT_NEAR(x, 0.1f, 1e-6f);
    }
}

TEST(CMHKModelADAA, BothSidesTogetherClipAsEachAlone)
{
    // Loud noise, a held level (inputs nearly equal, where the midpoint is clipped instead) and
    // silence, while the threshold glides.
    constexpr int n = 600;
    std::vector<float> left(n), right(n);
    juce::Random random(9);
    for (int i = 0; i < n; ++i)
    {
        // The sides change character at different samples. From 200 to 299 the left is held at 0.3
        // while the right is still noise, so a branch chosen for one side and used for both would
        // show.
        left[static_cast<size_t>(i)] = i < 200 ? 4.0f * (random.nextFloat() - 0.5f) : (i < 400 ? 0.3f : 0.0f);
        right[static_cast<size_t>(i)] = i < 300 ? -2.0f * random.nextFloat() : 1e-9f * static_cast<float>(i % 3);
    }
    CMHKModelADAA stereo(0.5f), leftAlone(0.5f), rightAlone(0.5f);
    for (auto* model : { &stereo, &leftAlone, &rightAlone })
    {
        model->setSampleRate(44100.0f);
        model->setThreshold(-12.0f);
    }
    std::vector<float> l(left), r(right);
    float* both[2] = { l.data(), r.data() };
    // Both channels share one gliding threshold, which must advance once per frame and not once
    // per channel, or the right side would differ from its solo run.
    stereo.process(n, both);
    leftAlone.process(n, left.data());
    rightAlone.process(n, right.data());
    for (size_t i = 0; i < static_cast<size_t>(n); ++i)
    {
        ASSERT_EQ(l[i], left[i]) << "left, sample " << i;
        ASSERT_EQ(r[i], right[i]) << "right, sample " << i;
    }
}

TEST(ANModel, SoftClip)
{
    ANModel model;
    float x[3] = { 1.0f, -3.0f, 0.0f };
    // The expected values fit x / (1 + |x|): 1 gives 1/2, -3 gives -3/4.
    model.process(3, x);
    EXPECT_EQ(x[0], 0.5f);
    EXPECT_EQ(x[1], -0.75f);
    EXPECT_EQ(x[2], 0.0f);
}

TEST(MultiBandDist, BandsSumIntoTheCallersBuffer)
{
    RovanModel lowModel, highModel;
    // With the drive near unity, the measured level reflects the band filters rather than the
    // distortion.
    lowModel.setDist(0.0f);
    highModel.setDist(0.0f);
    MultiBandDist dist;
    // The models are locals passed by address and stay owned by the test, so they are declared
    // before dist and outlive it.
    dist.addBandCompressor(&lowModel, 20.0f, 700.0f);
    dist.addBandCompressor(&highModel, 700.0f, 20000.0f);
    auto in = AmpRenderRig::sine(44100.0, 100.0, 8192, 0.01f);
    auto out = in;
    float* channels[2] = { out.getWritePointer(0), out.getWritePointer(1) };
    dist.process(8192, channels);
    // A quiet 100 Hz tone passes mainly through band 0 at close to unity (drive ≈ -0.1 dB).
    EXPECT_NEAR(out.getRMSLevel(0, 4096, 4096) / in.getRMSLevel(0, 4096, 4096), 0.99f, 0.03f);

    MultiBandDist single;
    RovanModel only;
    only.setDist(0.0f);
    // The 100 Hz tone lies far below this band's 700 Hz edge. It keeps its level, less the 0.1 dB
    // of drive, because a lone band runs unfiltered.
    single.addBandCompressor(&only, 700.0f, 20000.0f);
    auto one = in;
    float* mono = one.getWritePointer(0);
    single.process(8192, mono);
    EXPECT_NEAR(one.getRMSLevel(0, 4096, 4096) / in.getRMSLevel(0, 4096, 4096), 0.988f, 0.01f); // no band filter
}

TEST(NXOverSamplingProcessor, InnerSeesFourTimesTheRateInChunksOf512)
{
    ChunkRecorder inner;
    inner.chunks.reserve(16);
    inner.rates.reserve(4);
    NXOverSamplingProcessor os(&inner);
    // The constructor already passes on a rate: 4 × 44100, before any setSampleRate call.
    EXPECT_EQ(inner.rates, std::vector<float> { 176400.0f });
    std::vector<float> left(512), right(512);
    float* channels[2] = { left.data(), right.data() };
    os.process(100, channels);
    EXPECT_EQ(inner.chunks, std::vector<int> { 400 });
    inner.chunks.clear();
    // 512 frames become 2048, cut into four chunks; the 400 from the call before fitted in one.
    os.process(512, left.data());
    EXPECT_EQ(inner.chunks, (std::vector<int> { 512, 512, 512, 512 }));
    os.setSampleRate(48000.0f);
    // Repeating the current rate must not reach the inner processor: only one new rate is
    // recorded, and the resets stay at two.
    os.setSampleRate(48000.0f);
    EXPECT_EQ(inner.rates, (std::vector<float> { 176400.0f, 192000.0f }));
    EXPECT_EQ(inner.resets, 2);
}

TEST(NXOverSamplingProcessor, ALowToneComesThroughAtUnityGain)
{
    for (const double rate : testRates)
    {
        AmpProcessor passThrough;
        NXOverSamplingProcessor os(&passThrough);
        os.setSampleRate(static_cast<float>(rate));
        auto tone = AmpRenderRig::sine(rate, 1000.0, 4096);
        float* channels[2] = { tone.getWritePointer(0), tone.getWritePointer(1) };
        os.process(4096, channels);
        // A sine of amplitude 0.5 has an RMS of 0.354. The first 2048 frames are left out so that
        // the filters can settle.
        EXPECT_NEAR(tone.getRMSLevel(0, 2048, 2048), 0.5f / std::sqrt(2.0f), 0.01f) << rate;
    }
}

TEST(NXAmpCompressorWrap, KnobsDriveInputOutputAndDistortion)
{
    SingleValueControl drive(5.0f);
    NXAmpCompressorWrap wrap(std::make_unique<RovanModel>());
    // The curve reads -12, 3 and 15 at 0, 5 and 10, and the input gain is taken relative to its
    // middle: 3 - 3 = 0 dB at 5, and 15 - 3 = 12 dB at 10.
    wrap.addInputGainControl(&drive, GainHelperV2(0, 5, 10, -12, 3, 15));
    wrap.addOutputGainControl(&drive, GainHelperV2(0, 5, 10, 0, 0, -6));
    wrap.addDistControl(&drive, GainHelperV2(0, 5, 10, -1, 0, 0));
    // The reference points into the processor that wrap owns and is valid only as long as wrap
    // lives.
    auto& model = static_cast<RovanModel&>(wrap.getModel());
    EXPECT_EQ(model.inputGain.getTargetValue(), 1.0f); // the centred curve: 0 dB at the middle
    EXPECT_NEAR(model.getDrive(), 182.35945f, 0.01f);  // base 1 + reading 0
    // One control feeds all three curves, and the new targets are in place as soon as the value is
    // set, without a block being processed.
    drive.setValue(10.0f);
    EXPECT_NEAR(model.inputGain.getTargetValue(), std::pow(10.0f, 12.0f / 20.0f), 1e-5f);
    EXPECT_NEAR(model.outputGain.getTargetValue(), std::pow(10.0f, -6.0f / 20.0f), 1e-5f);
    drive.setValue(0.0f);
    EXPECT_NEAR(20 * std::log10(model.getDrive()), -0.1f, 0.01f); // d = 1 − 1
}

TEST(ARSmoothClippers, EnvelopesLimitLoudPassagesAndLeaveQuietOnes)
{
    for (const double rate : testRates)
    {
        CMModelARSmooth cm(-12.0f, 0.01f, 0.1f, 15000.0f);
        CMHKModelARSmooth hk(-12.0f, 0.01f, 0.1f, true, 15000.0f);
        for (AmpProcessor* model : std::initializer_list<AmpProcessor*> { &cm, &hk })
        {
            model->setSampleRate(static_cast<float>(rate));
            auto loud = AmpRenderRig::sine(rate, 200.0, 8192, 1.0f);
            float* channels[2] = { loud.getWritePointer(0), loud.getWritePointer(1) };
            model->process(8192, channels);
            // The threshold of -12 dB is 0.251; the bound of 0.4 leaves room for the envelope's
            // ripple while ruling out the unclipped peak of 1.
            EXPECT_LT(loud.getMagnitude(0, 4096, 4096), 0.4f) << rate;
            // Without a reset, the quiet passage would start from the state the loud one left
            // behind.
            model->reset();
            auto quiet = AmpRenderRig::sine(rate, 200.0, 8192, 0.01f);
            float* q[2] = { quiet.getWritePointer(0), quiet.getWritePointer(1) };
            model->process(8192, q);
            EXPECT_NEAR(quiet.getMagnitude(0, 4096, 4096), 0.01f, 0.001f) << rate;
        }
    }
}

TEST(ARSmoothClippers, AFreshHardClipperGlidesFromOneToItsThreshold)
{
    CMHKModelARSmooth fresh(-6.0f, 0.01f, 0.1f, false, 0.0f);
    EXPECT_EQ(fresh.threshold.getCurrentValue(), 1.0f);
    EXPECT_NEAR(fresh.threshold.getTargetValue(), 0.501187f, 1e-6f);
    // The glide takes 8820 steps, 0.2 s at 44.1 kHz although no rate was set: after 8819 it is
    // still under way, and one more lands exactly on the target.
    fresh.threshold.skip(8819);
    EXPECT_NE(fresh.threshold.getCurrentValue(), fresh.threshold.getTargetValue());
    fresh.threshold.skip(1);
    EXPECT_EQ(fresh.threshold.getCurrentValue(), fresh.threshold.getTargetValue());
}
