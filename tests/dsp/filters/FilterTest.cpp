// Butterworth designs, the smoothed filters' glide, the cookbook biquad, the amp filter node and
// the EQ band filters: analytic truths at 44.1 and 48 kHz.

#include "../DspTestNodes.h"
#include "dsp/filters/BiquadFilter.h"
#include "dsp/filters/EQBandFilters.h"
#include "dsp/filters/NXAmpFilter.h"
#include <array>
#include <gtest/gtest.h>

using namespace Dsp;

// Each design has its own reference frequency: zero for the low pass, Nyquist for the high pass
// and the layout's own normalW for the band pass. response() takes cycles per sample, so Nyquist
// is 0.5.
TEST(Butterworth, GainIsNormalisedAtTheReferenceFrequencyForEveryOrder)
{
    for (const double rate : testRates)
        for (int order = 1; order <= 6; ++order)
        {
            Butterworth::Design::LowPass<6> lp;
            lp.setup(order, rate, 1000.0, 1.0);
            EXPECT_NEAR(std::abs(lp.getCascade().response(0.0)), 1.0, 1e-9) << order;
            // A stage holds up to two poles, so an odd order needs one more half-filled stage:
            // order 5 gives (5 + 1) / 2 = 3.
            EXPECT_EQ(lp.getCascade().getNumStages(), (order + 1) / 2);

            Butterworth::Design::HighPass<6> hp;
            hp.setup(order, rate, 1000.0, 3.0);
            EXPECT_NEAR(std::abs(hp.getCascade().response(0.5)), 1.0, 1e-9) << order;

            Butterworth::Design::BandPass<6> bp;
            bp.setup(order, rate, 2000.0, 1000.0);
            // The band-pass transform doubles the poles, which makes one two-pole stage per order.
            EXPECT_EQ(bp.getCascade().getNumStages(), order);
            // normalW is in radians per sample and is divided by 2π to suit response().
            const double w = bp.getDigitalLayout().normalW;
            EXPECT_NEAR(std::abs(bp.getCascade().response(w / (2 * M_PI))), 1.0, 1e-9) << order;
        }
}

TEST(Butterworth, ResonanceMovesTheFirstPolePair)
{
    // Above 1 the pole closes in on the imaginary axis with its imaginary part kept at 1; below 1
    // it closes in on the real axis with its real part kept at −1.
    const std::tuple<double, complex_t> rows[] = { { 1.0, { -1.0, 1.0 } },
                                                   { 40.0, { -0.0787017068246, 1.0 } },
                                                   { 0.02, { -1.0, 0.0787017068246 } } };
    for (const auto& [resonance, pole] : rows)
    {
        Butterworth::AnalogLowPass prototype;
        prototype.design(2, resonance);
        EXPECT_NEAR(prototype[0].poles[0].real(), pole.real(), 1e-4) << resonance;
        // The absolute value is compared because either pole of the conjugate pair may be stored
        // first.
        EXPECT_NEAR(std::abs(prototype[0].poles[0].imag()), pole.imag(), 1e-4) << resonance;
        EXPECT_EQ(prototype[0].poles[1], std::conj(prototype[0].poles[0]));
    }
}

TEST(Butterworth, OddOrdersEndWithASinglePoleStageAndTheScaleIsSpreadEvenly)
{
    Butterworth::Design::LowPass<6> lp;
    lp.setup(3, 44100.0, 1000.0, 1.0);
    // Order 3 makes two stages, a pair followed by the single pole, so index 1 is the last.
    const auto& last = lp.getCascade()[1];
    const double scale = lp.getCascade().getStageScale();
    EXPECT_EQ(last.a2, 0.0);
    EXPECT_DOUBLE_EQ(last.b1, scale);
    EXPECT_EQ(last.b2, 0.0);

    // Three pair stages: every numerator (b0 = 1 before scaling) carries the same cube root.
    lp.setup(6, 44100.0, 1000.0, 1.0);
    const Cascade& c = lp.getCascade();
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(c[i].b0, c.getStageScale());
    // The three equal stage scales multiply back to the full normalisation, so the gain at zero
    // frequency is still 1.
    EXPECT_NEAR(std::abs(c.response(0.0)), 1.0, 1e-9);
}

TEST(Butterworth, OrdersBeyondTheStorageAreClamped)
{
    Butterworth::Design::BandPass<6> bp;
    // The storage is sized for order 6, so 9 is cut to 6. At the other end, order 0 is raised to 1
    // and still yields a stage.
    bp.setup(9, 44100.0, 2000.0, 1000.0);
    EXPECT_EQ(bp.getCascade().getNumStages(), 6);
    Butterworth::Design::LowPass<6> lp;
    lp.setup(0, 44100.0, 1000.0, 1.0);
    EXPECT_EQ(lp.getCascade().getNumStages(), 1);
}

// Laguerre's step is exact for a quadratic. From 0.5 the value is 1.25 and the derivatives are 1
// and 2, so the step is 0.5 − j and lands on j. The root is written back into x, which also
// carries the starting guess in.
TEST(RootFinder, LaguerreFindsJOnXSquaredPlusOneInTwoIterations)
{
    const complex_t a[] = { 1.0, 0.0, 1.0 };
    complex_t x = 0.5;
    int iterations = 0;
    ASSERT_TRUE(RootFinderBase::laguerre(2, a, x, iterations));
    EXPECT_NEAR(x.real(), 0.0, 1e-12);
    EXPECT_NEAR(x.imag(), 1.0, 1e-12);
    EXPECT_EQ(iterations, 2);
}

namespace
{
// Starts from the filter's defaults and overwrites three values found by their ids, so the
// remaining parameter keeps its default and callers need not know the table's order.
Params lowPassParams(Filter& f, double rate, double cutoff, int order = 2)
{
    auto p = f.getDefaultParams();
    p[f.findParamId(idSampleRate)] = rate;
    p[f.findParamId(idFrequency)] = cutoff;
    p[f.findParamId(idOrder)] = order;
    return p;
}

// The same seed repeats the same samples, which lets separate runs be compared exactly. Values lie
// between −0.5 and 0.5, and another seed gives an independent channel.
std::vector<float> noise(int n, int seed = 3)
{
    juce::Random random(seed);
    std::vector<float> x(static_cast<size_t>(n));
    for (auto& v : x)
        v = random.nextFloat() - 0.5f;
    return x;
}
} // namespace

TEST(SmoothedFilterDesign, TheGlideIsAStraightLineOver2048Samples)
{
    for (const double rate : testRates)
    {
        LowPassSmoothed filter(2048);
        filter.setParams(lowPassParams(filter, rate, 1000.0));
        // The first parameters given to a new filter take effect at once; the second set below
        // starts a glide, having something to glide from.
        EXPECT_EQ(filter.getRemainingTransitionSamples(), 0);
        filter.setParams(lowPassParams(filter, rate, 2000.0));
        auto x = noise(2048);
        filter.processMono(1024, x.data());
        // Index 2 is the cutoff. After 1024 of 2048 samples it is halfway from 1000 to 2000 Hz.
        EXPECT_NEAR(filter.getTransitionParams()[2], 1500.0, 1e-6);
        filter.processMono(1024, x.data() + 1024);
        // The end of the glide must hit the target exactly, without rounding left over from the
        // steps, hence no tolerance here.
        EXPECT_EQ(filter.getTransitionParams()[2], 2000.0);
        EXPECT_EQ(filter.getRemainingTransitionSamples(), 0);
    }
}

TEST(SmoothedFilterDesign, OutputIsTheSameForAnyBlockSize)
{
    for (const double rate : testRates)
    {
        std::vector<std::vector<float>> outputs;
        // Single samples, blocks that do not divide the glide (100 leaves a last one of 48) and
        // one block for the whole signal.
        for (const int block : { 1, 100, 4096 })
        {
            LowPassSmoothed filter(2048);
            filter.setParams(lowPassParams(filter, rate, 1000.0));
            // The order changes from 2 to 6 along with the cutoff, so the glide also runs through
            // designs with different stage counts.
            filter.setParams(lowPassParams(filter, rate, 2000.0, 6));
            auto x = noise(2048);
            for (int start = 0; start < 2048; start += block)
                filter.processMono(std::min(block, 2048 - start), x.data() + start);
            outputs.push_back(x);
        }
        // Exact equality means the parameters must advance by sample position; updating them once
        // per block would make the outputs differ.
        EXPECT_EQ(outputs[0], outputs[1]) << rate;
        EXPECT_EQ(outputs[0], outputs[2]) << rate;
    }
}

TEST(Cascade, BlocksAndChannelPairsGiveTheSampleBySampleOutputToTheBit)
{
    Butterworth::Design::BandPass<6> bp;
    bp.setup(5, 44100.0, 1500.0, 900.0);
    const Cascade& cascade = bp.getCascade();
    using State = ChannelState<12>;
    // Different seeds keep the channels distinct, so swapped or shared states would show up in the
    // comparison.
    const auto left = noise(1000), right = noise(1000, 7);
    std::vector<float> expectedLeft = left, expectedRight = right;
    State referenceLeft, referenceRight;
    for (size_t i = 0; i < left.size(); ++i)
    {
        expectedLeft[i] = cascade.processSample(expectedLeft[i], referenceLeft);
        expectedRight[i] = cascade.processSample(expectedRight[i], referenceRight);
    }
    // Odd runs and runs across the stage-wise chunk length, so the alternating offset must carry over.
    std::vector<float> outLeft = left, outRight = right, mono = left;
    // Declared outside the loop because the filter history has to carry over from one block to the
    // next.
    State states[2], monoState;
    size_t start = 0;
    for (const int block : { 1, 63, 64, 65, 3, 200, 604 })
    {
        float* pair[2] = { outLeft.data() + start, outRight.data() + start };
        cascade.processChannels<2>(block, pair, states);
        cascade.process(block, mono.data() + start, monoState);
        start += static_cast<size_t>(block);
    }
    // The block sizes must add up to 1000; otherwise the tail would stay unfiltered and the
    // comparisons below would fail for the wrong reason.
    ASSERT_EQ(start, left.size());
    EXPECT_EQ(outLeft, expectedLeft);
    EXPECT_EQ(outRight, expectedRight);
    EXPECT_EQ(mono, expectedLeft);
    // The offset's phase must also match after the last sample, or the next block would start
    // differently from the reference.
    EXPECT_EQ(states[0].antiDenormal, referenceLeft.antiDenormal);
}

TEST(SmoothedFilterDesign, ParameterTablesAndTexts)
{
    LowPassSmoothed lp(2048);
    EXPECT_STREQ(lp.getName(), "Butterworth Low Pass");
    // The low pass has four parameters, numbered 0 to 3, so 4 is the first index out of range.
    EXPECT_THROW(lp.getParamInfo(4), std::logic_error);
    // Hertz and integer texts cut the fraction off instead of rounding: 1999.7 becomes 1999 and
    // 2.9 becomes 2.
    EXPECT_EQ(ParamInfo::Hz_toString(1999.7), "1999 Hz");
    EXPECT_EQ(ParamInfo::Real_toString(1.0), "1.000");
    EXPECT_EQ(ParamInfo::Int_toString(2.9), "2");
    const auto q = lp.getParamInfo(3);
    // The control's top is 16 while its middle is 1, as on a logarithmic scale centred on 1.
    EXPECT_DOUBLE_EQ(q.toNativeValue(1.0), 16.0);
    EXPECT_DOUBLE_EQ(q.toControlValue(1.0), 0.5);
}

TEST(BiquadFilter, CookbookResponses)
{
    for (const double rate : testRates)
    {
        const float fs = static_cast<float>(rate);
        BiquadFilter flat;
        flat.prepare(rbjPeak, fs, 1000.0f, 1.0f, 0.0f);
        // A peak with 0 dB gain must be flat throughout. The frequencies are in radians per
        // sample, up to just below π, and the result is in decibels.
        for (const float w : { 0.01f, 0.1f, 1.0f, 3.0f })
            EXPECT_NEAR(flat.magnitudeResponse(w), 0.0f, 1e-4f);

        BiquadFilter shelf;
        shelf.prepare(rbjLowShelf, fs, 100.0f, 1.0f, 6.0f);
        // Far below the 100 Hz corner the shelf gives its full 6 dB; near Nyquist it has returned
        // to 0.
        EXPECT_NEAR(shelf.magnitudeResponse(1e-4f), 6.0f, 0.05f);
        EXPECT_NEAR(shelf.magnitudeResponse(3.1f), 0.0f, 0.05f);

        BiquadFilter hp;
        hp.prepare(rbjHighPass, fs, 1000.0f, 1.0f, 0.0f);
        // A cookbook high pass has a gain equal to its Q at the cutoff. −3.01 dB is a factor of
        // 0.7071, so the 1.0 passed here acts as a Butterworth response rather than as a plain Q
        // of 1.
        EXPECT_NEAR(hp.magnitudeResponse(static_cast<float>(2 * M_PI * 1000 / rate)), -3.01f, 0.05f);
    }
}

TEST(BiquadFilter, InvalidPreparesAreIgnoredAndChannelsKeepSeparateHistories)
{
    BiquadFilter never;
    // A filter that was never prepared reports a floor of −100 dB.
    EXPECT_EQ(never.magnitudeResponse(1.0f), -100.0f);
    BiquadFilter f;
    f.prepare(rbjLowPass, 44100.0f, 1000.0f, 1.0f, 0.0f);
    const double b0 = f.getBiquad(0).b0;
    // A zero in the Q position and then a negative sample rate: both calls must leave the 1000 Hz
    // design in place.
    f.prepare(rbjLowPass, 44100.0f, 3000.0f, 0.0f, 0.0f);
    f.prepare(rbjLowPass, -1.0f, 3000.0f, 1.0f, 0.0f);
    // Saved from section 0 and compared with section 1, so this also shows that both channels
    // carry the same design.
    EXPECT_EQ(f.getBiquad(1).b0, b0);
    float left[4] = { 1, 0, 0, 0 }, right[4] = { 0, 0, 0, 0 };
    float* channels[2] = { left, right };
    // The impulse goes to the left only, so anything but zero on the right would be leaked
    // history.
    f.process(4, channels);
    EXPECT_EQ(right[3], 0.0f);
    EXPECT_NE(left[3], 0.0f);
    f.processMono(1, left);
    EXPECT_EQ(f.getBiquad(1).x1, 0.0);
}

TEST(BiquadFilter, FiltersInSeriesAndBothChannelsAtOnceGiveWhatEachChannelsCallsGiveToTheBit)
{
    // Chains of one to five sections (pairs and a single one left over), over blocks that cross the
    // series' inner run of 64 samples, with history carried from block to block; the reference runs
    // each channel on its own, sample by sample.
    const RBJFilterType types[] = { rbjLowShelf, rbjPeak, rbjHighPass, rbjPeak, rbjHighShelf };
    const auto left = noise(1000), right = noise(1000, 7);
    for (int count = 1; count <= 5; ++count)
    {
        // Three separate sets with equal settings, because each filter keeps its own history and
        // sharing one would mix the runs.
        std::array<BiquadFilter, 5> one, series, stereo;
        for (int k = 0; k < count; ++k)
            for (auto* f :
                 { &one[static_cast<size_t>(k)], &series[static_cast<size_t>(k)], &stereo[static_cast<size_t>(k)] })
                f->prepare(types[k], 44100.0f, 120.0f * static_cast<float>(k + 1), 1.5f, k % 2 == 0 ? 9.0f : -6.0f);
        std::vector<float> expectedLeft = left, expectedRight = right, outLeft = left, outRight = right,
                           stereoLeft = left, stereoRight = right;
        BiquadFilter* chain[5] = { &series[0], &series[1], &series[2], &series[3], &series[4] };
        size_t start = 0;
        for (const int block : { 1, 63, 130, 3, 200, 603 })
        {
            float* expected[2] = { expectedLeft.data() + start, expectedRight.data() + start };
            float* both[2] = { stereoLeft.data() + start, stereoRight.data() + start };
            // The reference and the stereo run finish one filter over the whole block before
            // starting the next, while processSeries takes the chain in a single call.
            for (int k = 0; k < count; ++k)
            {
                for (int c = 0; c < 2; ++c)
                    one[static_cast<size_t>(k)].process(c, expected[c], expected[c], block);
                stereo[static_cast<size_t>(k)].process(block, both);
            }
            float* out[2] = { outLeft.data() + start, outRight.data() + start };
            BiquadFilter::processSeries(chain, count, block, out);
            start += static_cast<size_t>(block);
        }
        ASSERT_EQ(start, left.size());
        EXPECT_EQ(outLeft, expectedLeft) << count;
        EXPECT_EQ(outRight, expectedRight) << count;
        EXPECT_EQ(stereoLeft, expectedLeft) << count;
        EXPECT_EQ(stereoRight, expectedRight) << count;
        // Guards against a vacuous pass: filters that did nothing would satisfy all the equalities
        // above.
        EXPECT_NE(outLeft, left) << count;
    }
}

TEST(NXAmpFilter, FrequencyAndGainLinksAreOffsetsFromTheBase)
{
    for (const double rate : testRates)
    {
        SingleValueControl knob(0.0f);
        NXAmpFilter node;
        node.createPeakFilter(static_cast<float>(rate), 500.0f, 1.0f, 2.0f);
        // The helper stays at its first output up to 1.5, then moves to its last at 10 and holds
        // there. The node adds the change from the start to its own base value.
        node.addFreqControl(&knob, GainHelperV2(0, 1.5f, 10, 500, 500, 600));
        node.addGainControl(&knob, GainHelperV2(0, 1.5f, 10, -3, -3, -2.5f));
        node.addQControl(&knob, GainHelperV2(0, 1.5f, 10, 1, 1, 1));
        // Three links to the same knob must register the node just once.
        EXPECT_EQ(knob.getLinkedProcessors().size(), 1);
        // 5.75 is halfway between 1.5 and 10. Frequency moves geometrically, √(500 × 600) =
        // 547.72, while gain moves linearly: −3 to −2.75 is +0.25 on the base of 2.
        const std::tuple<float, float, float> rows[] = {
            { 0, 500, 2 }, { 1.5f, 500, 2 }, { 5.75f, 547.72256f, 2.25f }, { 10, 600, 2.5f }, { 12, 600, 2.5f }
        };
        for (const auto& [value, frequency, gain] : rows)
        {
            knob.setValue(value);
            EXPECT_NEAR(node.getFrequency(), frequency, 0.01f) << value;
            EXPECT_NEAR(node.getGain(), gain, 1e-5f) << value;
        }
    }
}

TEST(NXAmpFilter, FrequencyIsClampedAndRatesReDesign)
{
    NXAmpFilter lp;
    lp.createLPF(44100.0f, 1000.0f, 7.0f, 2);
    // The 7 passed above does not reach getQ(), which reports 1 for this low pass.
    EXPECT_EQ(lp.getQ(), 1.0f);
    lp.changeFreq(10.0f);
    // Frequencies are held between 20 and 20000 Hz, so 10 and 30000 end at the nearer limit.
    EXPECT_EQ(lp.getFrequency(), 20.0f);
    lp.changeFreq(30000.0f);
    EXPECT_EQ(lp.getFrequency(), 20000.0f);

    NXAmpFilter bp;
    bp.createBPF(44100.0f, 700.0f, 20000.0f, 6);
    bp.setSampleRate(48000.0f);
    const auto& object = static_cast<NXAmpLHPFilter*>(bp.getFilter())->getObject().getParams();
    // The band edges 700 and 20000 Hz are stored as centre and width: (700 + 20000) / 2 = 10350
    // and 20000 − 700 = 19300. Both must survive the change of sample rate.
    EXPECT_EQ(object[2], 10350.0);
    EXPECT_EQ(object[3], 19300.0);
    EXPECT_EQ(object[0], 48000.0);
    std::vector<float> out { 5.0f };
    bp.getFilter()->calculateMagnitudeResponse({ 0.1f, 0.2f }, out);
    // For this filter the response call leaves the vector alone, neither resizing it to the two
    // frequencies nor overwriting the 5.
    EXPECT_EQ(out, std::vector<float> { 5.0f });
    EXPECT_EQ(bp.getFilter()->magnitudeResponse(0.1f), 0.0f);
}

TEST(EQBandFilters, CutoffLimitsAndMagnitudeResponse)
{
    // The low-pass cutoff has a floor of 50 Hz, so 20 is raised and 1000 passes unchanged.
    const std::tuple<float, float, double> lowPassRows[] = { { 44100, 20, 50 }, { 48000, 1000, 1000 } };
    for (const auto& [rate, asked, expected] : lowPassRows)
    {
        LowPassFilter lp;
        lp.prepare(rate, asked, 2, 1.0f);
        EXPECT_EQ(lp.getObject()->getParams()[2], expected);
    }
    // The high-pass cutoff stops 100 Hz short of Nyquist: 32000 / 2 − 100 = 15900 and 48000 / 2 −
    // 100 = 23900. At 44.1 kHz the limit is 21950, so 20000 stays.
    const std::tuple<float, float, double> highPassRows[] = { { 32000, 20000, 15900 },
                                                              { 44100, 20000, 20000 },
                                                              { 48000, 30000, 23900 } };
    for (const auto& [rate, asked, expected] : highPassRows)
    {
        HighPassFilter hp;
        hp.prepare(rate, asked, 2, 1.0f);
        EXPECT_EQ(hp.getObject()->getParams()[2], expected);
    }
    LowPassFilter lp;
    lp.prepare(44100.0f, 1000.0f, 12, 1.0f); // more than the storage holds
    EXPECT_EQ(lp.getObject()->getParams()[1], 6.0);
    // Starts with the wrong size and non-zero contents, so the call has to resize it to the two
    // frequencies and overwrite the old values.
    std::vector<float> db(7, 1.0f);
    lp.calculateMagnitudeResponse({ 0.0f, 3.14159265f }, db);
    ASSERT_EQ(db.size(), 2u);
    EXPECT_NEAR(db[0], 0.0f, 1e-4f);
    // The second frequency is π, which is Nyquist, where a low pass of this kind has its zeros.
    EXPECT_LT(db[1], -99.0f);
}

TEST(EQBandFilters, AChainRunsItsCurrentListInOrder)
{
    std::vector<RBJFilter*> list;
    // The chain keeps a pointer to the list, so the list must outlive it, and later changes to the
    // list take effect without telling the chain.
    SwitchableFilters chain(&list);
    auto x = noise(64);
    const auto dry = x;
    chain.processMono(64, x.data());
    // An empty list passes the signal through untouched, which also leaves x equal to dry for the
    // comparison below.
    EXPECT_EQ(x, dry);

    // a2 and b2 are twins of a and b with their own histories, so the reference run does not
    // disturb the chain's filters.
    BiquadFilter a, b, a2, b2;
    for (auto* f : { &a, &a2 })
        f->prepare(rbjPeak, 44100.0f, 1000.0f, 1.0f, 6.0f);
    for (auto* f : { &b, &b2 })
        f->prepare(rbjLowPass, 44100.0f, 3000.0f, 1.0f, 0.0f);
    list = { &a, &b };
    chain.processMono(64, x.data());
    auto y = dry;
    a2.processMono(64, y.data());
    b2.processMono(64, y.data());
    EXPECT_EQ(x, y);
}
