// Fades, bypassable processors and node switching: timelines read off constant-writing nodes.

#include "../DspTestNodes.h"
#include "dsp/framework/NXFade.h"
#include "dsp/framework/SwitchableAmpProcessor.h"
#include "dsp/framework/SwitchableNodes.h"
#include <gtest/gtest.h>

namespace
{
/** Runs a mono tree over n samples in blocks; returns the output. */
std::vector<float> run(AmpProcessor& p, int n, int block, float input = 0.0f)
{
    // The buffer carries the input in and the output back, since the tree works in place; a last
    // block shorter than the others is passed with its true length.
    std::vector<float> out(static_cast<size_t>(n), input);
    for (int start = 0; start < n; start += block)
        p.process(std::min(block, n - start), out.data() + start);
    return out;
}
} // namespace

TEST(NXFade, CurveEndsAndDecibelSteps)
{
    // No rate has been set yet, so 0.1 s at the initial 44.1 kHz gives 4410 samples.
    NXCrossFade linear(0.1f, linearFade);
    ASSERT_EQ(linear.length, 4410);
    // Both ends belong to the curve, so 4410 samples make 4409 steps and neighbours differ by
    // 1/4409.
    EXPECT_EQ(linear.rising.front(), 0.0f);
    EXPECT_EQ(linear.rising.back(), 1.0f);
    EXPECT_EQ(linear.falling.front(), 1.0f);
    EXPECT_EQ(linear.falling.back(), 0.0f);

    NXFadeOut out(decibelFade);
    EXPECT_EQ(out.falling.front(), 1.0f);
    // A decibel fade falls by the same ratio at each sample: 4409 steps of 0.0408 dB add up to
    // about 180 dB. The last index is checked too, so the curve may not drop to zero early.
    for (size_t i : { size_t(1), size_t(100), size_t(4409) })
        EXPECT_NEAR(20.0f * std::log10(out.falling[i - 1] / out.falling[i]), 0.040825583f, 2e-3f) << i;
    EXPECT_TRUE(linear.setSampleRate(48000.0f));
    EXPECT_EQ(linear.length, 4800);
}

TEST(NXFade, FadesAlikeReadOneCurveAndADifferentRateItsOwn)
{
    NXCrossFade a(0.1f, linearFade), b(0.1f, linearFade);
    NXFadeIn decibels(decibelFade);
    // Equal pointers show that fades of the same length, shape and rate share one table. Writing
    // into it for one fade would therefore change the other.
    EXPECT_EQ(a.rising.data(), b.rising.data());
    EXPECT_EQ(a.falling.data(), b.falling.data());
    EXPECT_NE(a.rising.data(), a.falling.data());
    EXPECT_NE(a.rising.data(), decibels.rising.data());
    ASSERT_TRUE(b.setSampleRate(48000.0f));
    // A new rate moves b to another table and must leave the one that a still reads at its old
    // length.
    EXPECT_NE(a.rising.data(), b.rising.data());
    EXPECT_EQ(a.rising.size(), 4410u);
    EXPECT_EQ(b.rising.size(), 4800u);
    EXPECT_EQ(b.rising.back(), 1.0f);
}

TEST(NXFade, ARateTooLowForTheFadeIsRefusedNotThrown)
{
    NXCrossFade fade(0.1f, linearFade);
    // NaN makes ordinary comparisons false, so a test for "too low" alone would let it through.
    for (const float rate : { 19.0f, 0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN() })
        EXPECT_FALSE(fade.setSampleRate(rate)) << rate;
    // A refusal changes nothing: length, rate and curve remain those of the last accepted rate.
    EXPECT_EQ(fade.length, 4410);
    EXPECT_EQ(fade.sampleRate, 44100.0f);
    EXPECT_EQ(fade.rising.size(), 4410u);
}

TEST(SwitchableAmpProcessor, DisabledIsBitIdenticalAndResetsOnceAfterEachFadeOut)
{
    for (const double rate : testRates)
    {
        SwitchableAmpProcessor bypass;
        ConstantNode chain(0.25f);
        bypass.addSubProcessor(&chain);
        bypass.setSampleRate(static_cast<float>(rate));
        const int fade = static_cast<int>(rate / 10);

        std::vector<float> noise(3000);
        juce::Random random(7);
        for (auto& x : noise)
            x = random.nextFloat() * 2 - 1;
        auto copy = noise;
        bypass.process(3000, copy.data());
        // While disabled the input must pass bit for bit, hence the exact comparison instead of a
        // tolerance. Nothing has faded out yet, so no reset is due either.
        EXPECT_EQ(copy, noise);
        EXPECT_EQ(chain.resets, 0);

        bypass.setEnabled(true);
        // The extra 100 samples reach past the fade, so index fade + 50 shows the processed signal
        // alone.
        auto in = run(bypass, fade + 100, 100, 1.0f);
        EXPECT_EQ(in.front(), 1.0f);                          // dry at the fade's start
        EXPECT_EQ(in[static_cast<size_t>(fade) + 50], 0.25f); // processed after it
        bypass.setEnabled(false);
        // The fade-out fits into the first of the three runs; the other two would expose a reset
        // repeated in later blocks.
        for (int k = 0; k < 3; ++k)
            run(bypass, fade, 300, 1.0f);
        EXPECT_EQ(chain.resets, 1) << rate;
        copy = noise;
        bypass.process(3000, copy.data());
        EXPECT_EQ(copy, noise);
    }
}

TEST(SwitchableAmpProcessor, ReversingMidFadeTurnsBackFromTheMixItHadReached)
{
    // Dry 1, processed 0, a 4410-sample fade: 1000 samples into the fade-in the mix is 1000/4410
    // processed; switched off there, the fade-out goes back from that mix without a jump.
    SwitchableAmpProcessor bypass;
    // With 0 as the processed signal and 1 as the dry one, the output directly reads as the dry
    // share of the mix.
    ConstantNode chain(0.0f);
    bypass.addSubProcessor(&chain);
    bypass.setEnabled(true);
    const auto in = run(bypass, 1000, 100, 1.0f);
    bypass.setEnabled(true); // no change
    bypass.setEnabled(false);
    const auto out = run(bypass, 4410, 100, 1.0f);
    // The fade-in stopped near 1 - 999/4409 = 0.773. The first sample after the reversal may
    // differ by about two fade steps, while a fade-out begun from its start would jump to 0.
    EXPECT_NEAR(out[0], in.back(), 2.0f / 4410.0f);
    EXPECT_GT(out[1], out[0]);
    // Index 999 is the thousandth sample, matching the 1000 samples of fade-in that have to be
    // undone.
    EXPECT_EQ(out[999], 1.0f) << "back to dry after as long as the fade-in had run";
    // Switched on and off again before a sample has passed, it stays as it was.
    bypass.setEnabled(true);
    bypass.setEnabled(false);
    EXPECT_FALSE(bypass.isFading());
    EXPECT_EQ(run(bypass, 2, 2, 1.0f).back(), 1.0f);
}

TEST(SwitchableNodes, HoldsThenCrossfadesThenResetsTheOldNodeOnce)
{
    for (const double rate : testRates)
    {
        ConstantNode a(1.0f), b(2.0f);
        SwitchableNodes selector({ &a, &b });
        selector.setSampleRate(static_cast<float>(rate));
        selector.selectNode(0); // the first choice is immediate
        EXPECT_EQ(run(selector, 10, 10).back(), 1.0f);

        const int L = static_cast<int>(rate / 10);
        selector.selectNode(1);
        selector.selectNode(1); // the same choice again does nothing
        // Three lengths cover the hold, the fade and a stretch of the new node alone, in which a
        // second reset of the old one would show.
        const auto out = run(selector, 3 * L, 128);
        EXPECT_EQ(out[static_cast<size_t>(L) - 1], 1.0f) << "the hold lasts " << L;
        EXPECT_EQ(out[static_cast<size_t>(L)], 1.0f) << "the fade starts at the old level";
        // Halfway through the fade the two levels 1 and 2 mix to 1.5; the tolerance allows for the
        // curve having L - 1 steps.
        EXPECT_NEAR(out[static_cast<size_t>(L + L / 2)], 1.5f, 1e-3f);
        EXPECT_EQ(out[static_cast<size_t>(2 * L) - 1], 2.0f);
        EXPECT_EQ(out.back(), 2.0f);
        // The old node is cleared once it has faded out, so it starts fresh when chosen again. The
        // new one is sounding and must keep its state.
        EXPECT_EQ(a.resets, 1) << rate;
        EXPECT_EQ(b.resets, 0);
    }
}

TEST(SwitchableNodes, AHoldEndingAtABlockEndStartsTheFadeInTheNextBlock)
{
    ConstantNode a(1.0f), b(2.0f);
    SwitchableNodes selector({ &a, &b });
    selector.selectNode(0);
    selector.selectNode(1);
    // Ten blocks of 441 make exactly 4410, so the hold runs out with no samples left in its block
    // to begin the fade.
    auto hold = run(selector, 4410, 441);
    EXPECT_EQ(hold.back(), 1.0f);
    auto next = run(selector, 2, 2);
    // The first fade sample still carries the old level, so movement shows from the second one on.
    EXPECT_EQ(next[0], 1.0f);
    EXPECT_GT(next[1], 1.0f);
}

TEST(SwitchableNodes, AnIndexOutsideTheListIsIgnored)
{
    ConstantNode a(1.0f);
    SwitchableNodes selector({ &a });
    selector.selectNode(0);
    // Index 5 lies past the one-node list and -1 before it; neither may change the selection or
    // start a switch.
    selector.selectNode(5);
    selector.selectNode(-1);
    EXPECT_EQ(selector.getSelected(), 0);
    EXPECT_EQ(run(selector, 4, 4).back(), 1.0f);
}

TEST(SwitchableNodes, AChoiceDuringASwitchWaitsForItsEndAndNeverCuts)
{
    // Hold and fade are 4410 samples each at 44.1 kHz; the choice of c lands inside the fade to b.
    ConstantNode a(1.0f), b(2.0f), c(3.0f);
    SwitchableNodes selector({ &a, &b, &c });
    selector.selectNode(0);
    selector.selectNode(1);
    // 5000 samples are the hold of 4410 and 590 samples of the fade, leaving the output near 1 +
    // 589/4409 = 1.134.
    const auto first = run(selector, 5000, 500);
    selector.selectNode(2);
    selector.selectNode(0);
    selector.selectNode(2); // only the last waiting choice counts
    // The waiting choice is reported at once, although b is still fading in.
    EXPECT_EQ(selector.getSelected(), 2);
    const auto out = run(selector, 4410 * 4, 490);
    EXPECT_NEAR(out[0], first.back(), 1e-3f) << "the fade to b goes on";
    // 4410 - 590 = 3820 fade samples were left, at indices 0 to 3819, so this is the first sample
    // of b alone.
    EXPECT_EQ(out[3820], 2.0f) << "b sounds alone once its fade is over, then holds";
    float largestStep = 0.0f;
    for (size_t i = 1; i < out.size(); ++i)
        largestStep = std::max(largestStep, std::abs(out[i] - out[i - 1]));
    // Neighbouring levels differ by 1, so a linear fade moves about 1/4410 per sample, while a cut
    // between nodes would step by 1.
    EXPECT_LT(largestStep, 1.5f / 4410.0f) << "every change is a fade";
    EXPECT_EQ(out.back(), 3.0f);
    // The brief choice of a was replaced while waiting, so a never came back and is reset just
    // once.
    EXPECT_EQ(a.resets, 1);
    EXPECT_EQ(b.resets, 1);
    EXPECT_EQ(c.resets, 0);
}

TEST(NXFade, AFadeOutSilencesWhatFollowsItsEnd)
{
    NXFadeOut out(linearFade);
    out.start();
    std::vector<float> left(4500, 1.0f), right(4500, 1.0f);
    float* channels[2] = { left.data(), right.data() };
    // The block refers to the two vectors without copying them, so the results can be read there
    // afterwards.
    juce::dsp::AudioBlock<float> block(channels, 2, 4500);
    out.processStereo(block, 4500);
    EXPECT_EQ(left[0], 1.0f);
    EXPECT_EQ(right[4409], 0.0f);
    // The fade covers 4410 of the 4500 samples; the remaining 90 must be silenced in the same
    // call, or the input would return at full level.
    EXPECT_EQ(left[4499], 0.0f);
    EXPECT_FALSE(out.isRunning());
}
