// Knob curves, ramped gains, master controls, volume and balance laws, the lock-free hand-over of
// parameter changes and the chain's refusal of impossible rates.

#include "../AmpRenderRig.h"
#include "../DspTestNodes.h"
#include "dsp/framework/AmpHistory.h"
#include "dsp/framework/MasterControl.h"
#include "dsp/framework/Panning.h"
#include "dsp/framework/VolCtrl.h"
#include <gtest/gtest.h>

// Checks how a knob position becomes a gain and how that gain reaches the samples. A three-point
// curve maps the knob to decibels or another unit, a gain object ramps towards the resulting
// target over a tenth of a second, and the chain cuts host blocks into frames and applies posted
// changes at their sample offsets. Each test builds its own objects, so the tests can run in any
// order. Exact comparisons stand where a value must be hit without rounding, tolerances where a
// power or a running ramp is involved.
TEST(GainHelperV2, LinearReadingsFollowTheThreePoints)
{
    const GainHelperV2 curve(0, 5, 10, -18, 0, 9);
    const std::pair<float, float> rows[] = { { -1, -18 },    { 0, -18 }, { 2.5f, -9 }, { 5, 0 },
                                             { 7.5f, 4.5f }, { 10, 9 },  { 12, 9 } };
    // Between two points the reading is a straight line, so 7.5 lies halfway from 0 to 9 and gives
    // 4.5. Knobs at -1 and 12 are held at the end values.
    for (const auto& [knob, expected] : rows)
        EXPECT_FLOAT_EQ(curve.linearReading(knob), expected) << "knob " << knob;
    // The middle value 0 has no logarithm, so the span counts it as -100 dB: 19.08 + 100 = 119.08.
    EXPECT_FLOAT_EQ(curve.dBSpanHi, 20.0f * std::log10(9.0f) + 100.0f);
}

TEST(GainHelperV2, DecibelReadingsMoveGeometrically)
{
    const GainHelperV2 curve(0, 5, 10, 100, 1000, 10000);
    // Halfway between 100 and 1000 in equal ratios is 100 · √10 = 316.23, where a straight line
    // would give 550.
    EXPECT_NEAR(curve.decibelReading(2.5f), 316.22775f, 1e-3f);
    EXPECT_EQ(curve.decibelReading(0.0f), 100.0f);
    const GainHelperV2 silent(0, 5, 10, -1, 0, -2);
    // With a zero middle and negative ends no ratio exists, so a position in between reads 0,
    // while the two ends still return their own values unchanged.
    EXPECT_EQ(silent.decibelReading(3.0f), 0.0f);
    EXPECT_EQ(silent.decibelReading(0.0f), -1.0f);
    EXPECT_EQ(silent.decibelReading(10.0f), -2.0f);
}

TEST(NXAmpGain, ARampOfPointOneSecondLandsExactlyOnItsTarget)
{
    for (const double rate : testRates)
    {
        NXAmpGain gain;
        gain.setSampleRate(static_cast<float>(rate));
        const int steps = static_cast<int>(rate / 10);
        gain.setTargetValue(0.5f);
        std::vector<float> ones(static_cast<size_t>(steps), 1.0f);
        // The ramp starts from unity, so after steps - 1 samples it is one step of 0.5 / steps
        // above the target: about 0.500113 at 44.1 kHz.
        gain.process(steps - 1, ones.data());
        // One step short of the target, within the float rounding the ramp accumulates.
        EXPECT_NEAR(ones[static_cast<size_t>(steps) - 2], 0.5f + 0.5f / steps, 1.5f * 0.5f / steps) << rate;
        // The last sample goes through alone. It must equal the target exactly, because a sum of
        // thousands of rounded steps would miss it slightly and leave the gain off its setting.
        gain.process(1, ones.data() + steps - 1);
        EXPECT_EQ(ones.back(), 0.5f) << rate;
        EXPECT_FALSE(gain.isSmoothing());
    }
}

TEST(NXAmpGain, AUnityGainLeavesTheBufferUntouched)
{
    NXAmpGain gain;
    float x[3] = { 0.1f, -0.2f, 0.3f };
    gain.process(3, x);
    EXPECT_EQ(x[1], -0.2f);
}

TEST(MasterControl, LevelFollowsTheCurveAndExtraGainReturnsExactly)
{
    const GainHelperV2 curve(0, 5, 10, -18, 0, 9);
    MasterControl level(curve, 5.0f);
    // The cast holds as long as the control's first sub-processor is its gain; reordering them
    // would break this test.
    auto* gain = static_cast<NXAmpGain*>(level.getSubProcessors()[0]);
    const std::pair<float, float> rows[] = { { 5, 0 }, { 0, -18 }, { 10, 9 }, { 2.5f, -9 } };
    for (const auto& [knob, dB] : rows)
    {
        level.setValue(knob);
        EXPECT_NEAR(gain->getTargetValue(), std::pow(10.0f, dB / 20.0f), 1e-6f) << "knob " << knob;
    }
    level.setValue(7.0f);
    const float before = gain->getTargetValue();
    // One extra decibel multiplies the gain by 10^(1/20), about 1.122.
    level.setExtraGain(1.0f);
    EXPECT_NEAR(gain->getTargetValue(), before * std::pow(10.0f, 0.05f), 1e-6f);
    level.setExtraGain(0.0f);
    // Equality is exact, so the extra gain may not leave a rounding residue behind when it is
    // taken away.
    EXPECT_EQ(gain->getTargetValue(), before);
}

TEST(MasterControl, MinusOneHundredDecibelsIsExactSilence)
{
    // At knob 0 the curve gives -120 dB, which as a plain power would be 0.000001. The exact
    // comparison demands a true zero.
    MasterControl level(GainHelperV2(0, 5, 10, -120, 0, 0), 0.0f);
    EXPECT_EQ(static_cast<NXAmpGain*>(level.getSubProcessors()[0])->getTargetValue(), 0.0f);
}

TEST(VolCtrl, KnobLawAndBounds)
{
    MixableChannelGain channel;
    EXPECT_FLOAT_EQ(channel.gain.getTargetValue(), 0.99999994f);
    // A request for 3 is held at the upper bound of 2.
    channel.adjustVolume(3.0f);
    EXPECT_EQ(channel.gain.getTargetValue(), 2.0f);
    channel.updateGain(0.1f);
    // Knob 0.1 stands for -33 dB, a gain of about 0.022, and knob 10 for +2 dB, about 1.259.
    EXPECT_NEAR(channel.gain.getTargetValue(), std::pow(10.0f, -33.0f / 20.0f), 1e-6f);
    channel.updateGain(10.0f);
    EXPECT_NEAR(channel.gain.getTargetValue(), std::pow(10.0f, 2.0f / 20.0f), 1e-6f);
}

TEST(Panning, LinearLawAndClamp)
{
    Panning pan;
    pan.setPan(150.0f);
    EXPECT_EQ(pan.pan, 100.0f);
    EXPECT_EQ(pan.leftGain.getTargetValue(), 0.0f);
    EXPECT_EQ(pan.rightGain.getTargetValue(), 1.0f);
    // Moving left lowers just the right side, by 30 percent to 0.7; the left stays at unity and is
    // not raised to compensate.
    pan.setPan(-30.0f);
    EXPECT_EQ(pan.leftGain.getTargetValue(), 1.0f);
    EXPECT_FLOAT_EQ(pan.rightGain.getTargetValue(), 0.7f);
}

TEST(AmpChain, ChangesLandWholeAtTheSampleOffsetTheyWerePostedFor)
{
    // A knob driving a gain without ramp: a change posted for sample 300 must not touch 0..299.
    SingleValueControl knob(5.0f);
    // Knob 0 reads -100 dB, which must come out as exact silence, and knob 5 reads 0 dB, so the
    // output is either 0 or 1.
    NXAmpGainWrap wrap(&knob, GainHelperV2(0, 5, 10, -100, 0, 0));
    AmpRenderRig rig(wrap, 44100.0, 256);
    wrap.getGain().reset(0); // a jump, so the step is visible at one sample
    rig.addParameter<&SingleValueControl::setValue>("level", knob);
    juce::AudioBuffer<float> ones(2, 1000);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(ones.getWritePointer(c), 1.0f, 1000);
    // With blocks of 256 both changes fall inside a block: 300 is offset 44 of the second, 700 is
    // offset 188 of the third.
    const auto out = rig.render(ones, AmpRenderRig::parseChanges("300:level=0 700:level=5"));
    EXPECT_EQ(out.getSample(0, 299), 1.0f);
    EXPECT_EQ(out.getSample(0, 300), 0.0f);
    EXPECT_EQ(out.getSample(1, 699), 0.0f);
    EXPECT_EQ(out.getSample(1, 700), 1.0f);
}

TEST(AmpChain, RefusesARateAFadeCannotRunAt)
{
    ChunkRecorder recorder;
    recorder.rates.reserve(4);
    AmpChain chain(recorder);
    // At 19 Hz a fade of 0.1 s would be a single sample, too short to hold both a start and an
    // end.
    EXPECT_FALSE(chain.prepareToPlay(19.0, 512));
    EXPECT_FALSE(chain.prepareToPlay(std::nan(""), 512));
    EXPECT_TRUE(chain.prepareToPlay(48000.0, 512));
    // A refused rate must not reach the tree, so the recorder has seen just the accepted one.
    EXPECT_EQ(recorder.rates, std::vector<float> { 48000.0f });
}

TEST(AmpChain, LargeHostBlocksReachTheTreeInFramesOf512)
{
    ChunkRecorder recorder;
    recorder.chunks.reserve(16);
    AmpChain chain(recorder);
    chain.prepareToPlay(44100.0, 4096);
    std::vector<float> left(1300), right(1300);
    float* channels[2] = { left.data(), right.data() };
    chain.process(1300, channels, 2);
    // The announced maximum of 4096 does not widen the frames: 1300 = 512 + 512 + 276.
    EXPECT_EQ(recorder.chunks, (std::vector<int> { 512, 512, 276 }));
}

TEST(AmpChain, DenormalsAreFlushedWhileTheTreeRuns)
{
    class DenormalProbe : public AmpProcessor
    {
    public:
        void process(int n, float* const* x) noexcept override
        {
            // Being volatile, the value forces the multiplication to happen at run time; a product
            // folded by the compiler would not show the processor's flushing mode.
            volatile float tiny = 1e-38f;
            x[0][0] = tiny * 1e-3f; // a denormal result unless flushed
        }
    } probe;
    AmpChain chain(probe);
    chain.prepareToPlay(44100.0, 64);
    float left[1] = { 1.0f }, right[1] = { 1.0f };
    float* channels[2] = { left, right };
    chain.process(1, channels, 2);
    // The sample went in as 1, so a zero also proves that the probe ran.
    EXPECT_EQ(left[0], 0.0f);
}

TEST(AmpRenderRig, WritesARenderedSoundAsAWavFile)
{
    SingleValueControl knob(5.0f);
    NXAmpGainWrap wrap(&knob, GainHelperV2(0, 5, 10, -24, 0, 6));
    AmpRenderRig rig(wrap, 48000.0, 128);
    rig.addParameter<&SingleValueControl::setValue>("level", knob);
    const auto out = rig.render(AmpRenderRig::sine(48000.0, 440.0, 14400), AmpRenderRig::parseChanges("4800:level=0"));
    juce::TemporaryFile temp(".wav");
    ASSERT_TRUE(AmpRenderRig::writeWav(temp.getFile(), out, 48000.0));
    juce::WavAudioFormat wav;
    // The reader takes over the released stream, and the flag has the stream deleted if opening
    // fails. Declared after the temporary file, the reader is destroyed first, which closes the
    // file before it is deleted.
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(temp.getFile().createInputStream().release(), true));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->lengthInSamples, 14400);
    EXPECT_EQ(reader->sampleRate, 48000.0);
    // The second half ramps down to -24 dB over 0.1 s and stays there.
    EXPECT_NEAR(out.getMagnitude(0, 14400 - 960, 960), 0.5f * std::pow(10.0f, -24.0f / 20.0f), 2e-3f);
    // This window ends at sample 4760, before the change at 4800, so it still shows the full
    // level.
    EXPECT_NEAR(out.getMagnitude(0, 3800, 960), 0.5f, 2e-3f);
}

TEST(SingleValueControl, SettingTheSameValueLeavesARunningRampUndisturbed)
{
    SingleValueControl knob(5.0f);
    NXAmpGainWrap wrap(&knob, GainHelperV2(0, 5, 10, -20, 0, 0));
    // Starts a ramp from unity down to 0.1, which is -20 dB.
    knob.setValue(0.0f);
    float x[100];
    std::fill(std::begin(x), std::end(x), 1.0f);
    wrap.process(100, x);
    const float reached = wrap.getGain().getCurrentValue();
    knob.setValue(0.0f);
    // A repeated value that jumped to the target would change the current gain here.
    EXPECT_EQ(wrap.getGain().getCurrentValue(), reached);
    EXPECT_TRUE(wrap.getGain().isSmoothing());
}

TEST(AmpHistory, AReadingEveryIntervalPlusOneSamples)
{
    AmpHistory meters;
    std::vector<float> samples(883, 0.0f);
    samples[10] = 0.5f;
    // 882 samples are 20 ms at 44.1 kHz. The peak is already among them, yet the reading stays at
    // its floor of -70 until one more sample arrives.
    meters.meter(AmpHistory::outputLeft, samples.data(), 882);
    EXPECT_EQ(meters.reading(AmpHistory::outputLeft), -70.0f);
    meters.meter(AmpHistory::outputLeft, samples.data() + 882, 1);
    EXPECT_NEAR(meters.reading(AmpHistory::outputLeft), -6.0206f, 1e-3f);
    meters.setMeterSampleRate(48000.0f);
    // The interval keeps its 20 ms at the new rate: 48000 / 50 = 960.
    EXPECT_EQ(meters.reportInterval, 960);
}
