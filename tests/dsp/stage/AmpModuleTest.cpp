// The amp module and its output channels: bypass, the 0.4 s switch-on fade, DI delay, cabinet and
// microphone selection with their levels, channel fades, meters, output gain and balance, frame
// cutting; each at 44.1 and 48 kHz where the rate matters.

#include "../DspTestNodes.h"
#include "dsp/stage/NXAmpModule.h"
#include <ZorvImpulseResponses.h>
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
// Buffers of noise, silence, impulses and constants are run through the amp module in place, and
// the result is checked against exact samples, levels or recorded block sizes. The helpers build a
// module, set its rate and pass silence through it, which moves fades, ramps and meter counters
// forward without adding sound. Tests that measure a steady state therefore switch things first,
// run silence, and only then send the signal. The cabinet and channel tests work on those classes
// directly, without a module.
juce::AudioBuffer<float> noise(int numSamples, int seed = 1)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> b(2, numSamples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample(c, i, random.nextFloat() - 0.5f);
    return b;
}

void run(NXAmpModule& m, juce::AudioBuffer<float>& b, int blockSize = 256)
{
    // The last block is whatever remains: 3000 samples in blocks of 700 give four full blocks and
    // one of 200.
    for (int start = 0; start < b.getNumSamples(); start += blockSize)
    {
        float* channels[2] = { b.getWritePointer(0, start), b.getWritePointer(1, start) };
        m.process(std::min(blockSize, b.getNumSamples() - start), channels);
    }
}

void runSilence(NXAmpModule& m, int numSamples)
{
    juce::AudioBuffer<float> b(2, numSamples);
    b.clear();
    run(m, b);
}

/** A module as the parameter list leaves it: reset, then the rate. */
std::unique_ptr<NXAmpModule> prepared(double rate, std::vector<AmpProcessor*> models = {})
{
    // The module receives plain pointers and does not own the models, so a test must keep its
    // models alive longer than the module.
    auto m = std::make_unique<NXAmpModule>(nullptr, models, nullptr);
    m->reset();
    m->setSampleRate(static_cast<float>(rate));
    return m;
}

/** Enabled, every fade and ramp settled, with only the DI channel sounding. */
std::unique_ptr<NXAmpModule> diOnly(double rate)
{
    auto m = prepared(rate);
    m->setEnabled(true);
    m->micChannel1_.setOn(false);
    m->diChannel_.setOn(true);
    // One second of silence outlasts both the 0.4 s switch-on fade and the 0.1 s channel fades.
    runSilence(*m, static_cast<int>(rate));
    return m;
}
} // namespace

TEST(NXAmpModule, AFreshModuleReturnsItsInputBitForBitAtTheDryLevel)
{
    for (const double rate : testRates)
    {
        auto m = prepared(rate);
        const auto in = noise(3000);
        auto out = in;
        // Blocks of 700 exceed the 512-frame limit on amp frames, so bypass is also tried with a
        // block larger than one frame.
        run(*m, out, 700);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_EQ(out.getSample(c, i), in.getSample(c, i) * NXAmpModule::dryLevel)
                    << rate << " " << c << " " << i;
    }
}

TEST(NXAmpModule, SwitchingOnFadesFromDryToProcessedOverPointFourSeconds)
{
    for (const double rate : testRates)
    {
        auto m = prepared(rate);
        const int fade = static_cast<int>(0.4 * rate);
        // Guards the cast: had the product fallen just below 17640, truncation would make it one
        // sample short and shift the checks below.
        EXPECT_EQ(fade, rate == 44100.0 ? 17640 : 19200);
        m->setEnabled(true);
        // Stops one sample before the end, so the two checks together pin the fade's length
        // exactly.
        runSilence(*m, fade - 1);
        EXPECT_TRUE(m->isFading()) << rate;
        runSilence(*m, 1);
        EXPECT_FALSE(m->isFading()) << rate;
    }
}

TEST(NXAmpModule, TheDIDelayMovesAnImpulseByTheDelayInSamples)
{
    struct Case
    {
        double rate;
        float ms;
        int expectedAt;
    };
    for (const Case& k : { Case { 44100.0, 10.0f, 441 }, Case { 48000.0, 10.0f, 480 }, Case { 44100.0, 0.0f, 0 },
                           Case { 48000.0, 0.0f, 0 } })
    {
        // A new module for each case, so that no earlier impulse is left in the delay line.
        auto m = diOnly(k.rate);
        m->diChannel_.setDelay(k.ms);
        juce::AudioBuffer<float> b(2, 1024);
        b.clear();
        b.setSample(0, 0, 1.0f);
        b.setSample(1, 0, 1.0f);
        // With blocks of 256, an impulse due at 441 or 480 comes out in the second block, so the
        // delay line has to carry it from one call to the next.
        run(*m, b);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                ASSERT_NEAR(b.getSample(c, i), i == k.expectedAt ? 1.0f : 0.0f, 1e-6f)
                    << k.rate << " Hz, " << k.ms << " ms, sample " << i;
    }
}

TEST(NXAmpModule, RaisingTheRateKeepsTheDIDelayInMilliseconds)
{
    auto m = diOnly(44100.0);
    m->diChannel_.setDelay(10.0f);
    m->setSampleRate(48000.0f);
    // 10 ms is 441 samples at the old rate; a length kept in samples would stay there instead of
    // becoming 480.
    EXPECT_EQ(m->diChannel_.getDelayLength(), 480);
}

TEST(AmpCabinet, SelectionsAreClampedAndIndexTheTable)
{
    AmpCabinet cab(0, 0);
    // Out-of-range choices are clamped, not refused: 9 becomes the last cabinet, 6, and -2 the
    // first microphone, 0.
    cab.setCabType(9);
    EXPECT_EQ(cab.getCabType(), 6);
    cab.setMicType(-2);
    EXPECT_EQ(cab.getMicType(), 0);
    // The index is cabinet × 8 + microphone: 6 × 8 + 0 = 48, and below 2 × 8 + 5 = 21 and 6 × 8 +
    // 7 = 55.
    EXPECT_EQ(cab.getCurrentIndex(), 48);
    cab.setCabMicType(2, 5);
    EXPECT_EQ(cab.getCurrentIndex(), 21);
    EXPECT_EQ(cab.currentEntry().levelDb, 10.0f);
    int size = 0;
    // Compares pointers: the entry must refer to the embedded resource itself, not to a copy.
    EXPECT_EQ(cab.currentEntry().data, ZorvIR::getNamedResource("JC1206092_wav", size));
    cab.setCabMicType(6, 7);
    EXPECT_EQ(cab.getCurrentIndex(), 55);
    AmpCabinet other(0, 0);
    other.setCabType(6);
    other.setMicType(7);
    EXPECT_EQ(other.currentEntry().data, cab.currentEntry().data);
    EXPECT_EQ(AmpCabinet::cabTypeStrings_[5], "4x12-Ro");
    EXPECT_EQ(AmpCabinet::micTypeStrings_[4], "Con414s");
}

TEST(NXMicCab, ANewChannelRampsItsLevelInAndACabinetChangeRampsToTheNewLevel)
{
    NXMicCab fresh(0, 1);
    EXPECT_EQ(fresh.level.getCurrentValue(), 0.0f);
    // The ramp has 440 steps at the default rate; 439 leave it running and the next one lands on
    // 2.818, which is 9 dB.
    for (int i = 0; i < 439; ++i)
        fresh.level.getNextValue();
    EXPECT_TRUE(fresh.level.isSmoothing());
    EXPECT_NEAR(fresh.level.getNextValue(), 2.8183829f, 1e-6f);
    EXPECT_FALSE(fresh.level.isSmoothing());

    for (const double rate : testRates)
    {
        NXMicCab mic(1, 0);
        mic.setSampleRate(static_cast<float>(rate));
        // Once the rate is set, the level stands at its 6 dB at once; the ramp measured below
        // comes from the cabinet change alone.
        EXPECT_NEAR(mic.level.getCurrentValue(), std::pow(10.0f, 6.0f / 20.0f), 1e-6f);
        mic.cabinet.setCabType(3);
        mic.updateIRLevel();
        // 440 and 479 are each one step less than 10 ms at their rate (441 and 480).
        const int steps = rate == 44100.0 ? 440 : 479;
        for (int i = 0; i < steps - 1; ++i)
            mic.level.getNextValue();
        EXPECT_TRUE(mic.level.isSmoothing()) << rate;
        EXPECT_NEAR(mic.level.getNextValue(), 2.8183829f, 1e-5f) << rate;
    }
}

TEST(MixableChannel, SwitchedOffAChannelFadesOutThenStopsSwitchedOnItFadesIn)
{
    for (const double rate : testRates)
    {
        NXMicCab mic(0, 0);
        mic.setSampleRate(static_cast<float>(rate));
        const int fade = static_cast<int>(0.1 * rate);
        std::vector<float> in(512, 0.5f), outL(512), outR(512);
        const float* inputs[2] = { in.data(), in.data() };
        float* outputs[2] = { outL.data(), outR.data() };
        mic.setOn(true);
        EXPECT_EQ(mic.fadeIn.position, 0);
        // The fade advances in preprocess, so no process call is needed here. Whole blocks
        // overshoot it: at 44.1 kHz nine blocks make 4608 samples against 4410.
        for (int done = 0; done < fade; done += 512)
            mic.preprocess(512, inputs);
        EXPECT_FALSE(mic.fadeIn.isRunning());
        mic.setOn(false);
        int done = 0;
        // Only blocks that fit wholly inside the fade run here: 4096 of 4410 samples at 44.1 kHz,
        // 4608 of 4800 at 48 kHz. The next block contains the end of the fade.
        for (; done + 512 <= fade; done += 512)
            mic.preprocess(512, inputs);
        mic.preprocess(512, inputs);
        std::fill(outL.begin(), outL.end(), 0.0f);
        mic.process(512, outputs);
        // The first silent sample within that block is 4410 - 4096 = 314, or 4800 - 4608 = 192.
        for (int i = fade - done; i < 512; ++i)
            ASSERT_EQ(outL[static_cast<size_t>(i)], 0.0f) << "silent after the fade, " << rate;
        // The block in which the fade ended still had sound to mix; only the one after it reports
        // that the channel has stopped.
        mic.preprocess(512, inputs);
        EXPECT_FALSE(mic.isMixing()) << rate;
    }
}

TEST(NXAmpModule, MetersReadMinus70DecibelsOnSilenceAndReportEveryIntervalPlusOne)
{
    for (const double rate : testRates)
    {
        auto m = prepared(rate);
        m->meteringOn = true;
        // A report comes after 20 ms plus one sample: 882 + 1 and 960 + 1.
        const int every = rate == 44100.0 ? 883 : 961;
        // Whole periods leave the counter at the start of a new one, which the exact counts below
        // rely on.
        runSilence(*m, 3 * every);
        EXPECT_EQ(m->reading(AmpHistory::inputLeft), -70.0f);
        // Three whole report periods have passed: one more, less a sample, does not report yet.
        juce::AudioBuffer<float> half(2, every - 1);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill(half.getWritePointer(c), 0.5f, every - 1);
        run(*m, half);
        EXPECT_EQ(m->reading(AmpHistory::inputLeft), -70.0f) << rate;
        juce::AudioBuffer<float> one(2, 1);
        one.setSample(0, 0, 0.5f);
        one.setSample(1, 0, 0.5f);
        run(*m, one);
        EXPECT_NEAR(m->reading(AmpHistory::inputLeft), -6.0206f, 1e-3f) << rate;
        EXPECT_EQ(m->reading(AmpHistory::outputLeft), -70.0f) << "bypassed: output meters keep their reading";
    }
}

TEST(NXAmpModule, OutputGainAndBalanceScaleTheSum)
{
    auto m = diOnly(44100.0);
    m->adjustVolume(3.0f);
    // An adjustment of 3 aims at a gain of exactly 2, not at the 1.41 that 3 dB would give.
    EXPECT_EQ(m->gain.getTargetValue(), 2.0f);
    runSilence(*m, 44100);
    juce::AudioBuffer<float> b(2, 512);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(b.getWritePointer(c), 0.25f, 512);
    run(*m, b);
    EXPECT_NEAR(b.getSample(0, 100), 0.5f, 1e-6f);
    EXPECT_NEAR(b.getSample(1, 100), 0.5f, 1e-6f);
    m->setPan(100.0f);
    runSilence(*m, 44100);
    // The buffer is filled again because the previous run overwrote it with its output.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(b.getWritePointer(c), 0.25f, 512);
    run(*m, b);
    // Full right silences the left and leaves the right at 0.25 × 2 = 0.5, with no boost to make
    // up for it.
    EXPECT_EQ(b.getSample(0, 100), 0.0f);
    EXPECT_NEAR(b.getSample(1, 100), 0.5f, 1e-6f);
}

TEST(NXAmpModule, WithEveryChannelOffTheOutputIsSilent)
{
    auto m = diOnly(48000.0);
    m->diChannel_.setOn(false);
    runSilence(*m, 48000);
    auto b = noise(2048);
    run(*m, b);
    // This overload takes the peak over both channels. An enabled module with nothing to mix must
    // not fall back to its dry input.
    EXPECT_EQ(b.getMagnitude(0, 2048), 0.0f);
}

TEST(NXAmpModule, BlocksReachTheAmpInFramesOfAtMost512)
{
    ChunkRecorder model;
    auto m = prepared(44100.0, { &model });
    m->ampSelector_.selectNode(0);
    m->setEnabled(true);
    // 17640 samples are the 0.4 s fade at 44.1 kHz; the chunks recorded meanwhile are then cleared
    // so that only the block of 600 counts.
    runSilence(*m, 17640);
    model.chunks.clear();
    model.chunks.reserve(8);
    juce::AudioBuffer<float> b(2, 600);
    b.clear();
    float* channels[2] = { b.getWritePointer(0), b.getWritePointer(1) };
    m->process(600, channels);
    // 600 is cut into 512 and the remaining 88; the short frame is passed on as it is, not padded
    // or held back.
    EXPECT_EQ(model.chunks, (std::vector<int> { 512, 88 }));
}
