// The Metal Treble amp model: what construction selects, how setParam routes channels, voicings
// and knobs (hidden ones included), where the knob links put filters and clippers at their
// extremes, and what each voicing does to a signal.

#include "../dsp/AmpRenderRig.h"
#include "../dsp/DspTestNodes.h"
#include "dsp/amps/NXGuitarAmpTriple.h"
#include "dsp/framework/GainHelperV2.h"
#include <functional>
#include <gtest/gtest.h>

using namespace GAMP_MESATRIPLE;
using P = NXGuitarAmpTriple::ParamIndex;

namespace
{
// Shared by the rig around the whole model and the rig around channel 3 alone, so that two renders
// compared bit for bit are also cut into the same blocks.
constexpr int blockSize = 256;

/** A guitar-like test tone: a decaying plucked A2 with its harmonics, repeated every 0.25 s. */
juce::AudioBuffer<float> plucks(double rate, double seconds, float level = 0.5f)
{
    const int n = static_cast<int>(rate * seconds);
    juce::AudioBuffer<float> buffer(2, n);
    // At 48 kHz this is 12000 samples. It holds 27.5 cycles of 110 Hz, so the fundamental and its
    // harmonics all cross zero where a pluck restarts, and the repeat adds no jump of its own.
    const int period = static_cast<int>(rate * 0.25);
    for (int i = 0; i < n; ++i)
    {
        // Time restarts with each pluck, which resets both the phase and the envelope. The
        // envelope falls from 1 to exp(-1.5), about 0.22, before the next pluck.
        const double t = (i % period) / rate;
        double x = 0;
        for (int h = 1; h <= 8; ++h)
            x += std::sin(2.0 * juce::MathConstants<double>::pi * 110.0 * h * t) / h;
        const auto y = static_cast<float>(level * 0.5 * x * std::exp(-6.0 * t));
        buffer.setSample(0, i, y);
        buffer.setSample(1, i, y);
    }
    return buffer;
}

/** Renders input through a fresh amp after setup, with "offset:index=value" changes (index = ParamIndex). */
juce::AudioBuffer<float> renderAmp(NXGuitarAmpTriple& amp, double rate, const juce::AudioBuffer<float>& input,
                                   const juce::String& changes = {})
{
    // The amp belongs to the caller, so a test can set parameters before the render and inspect
    // channels and modes after it.
    AmpRenderRig rig(amp, rate, blockSize);
    // Parameters are registered under their decimal index, which is what lets a change such as
    // "4410:0=2" address ParamIndex 0 at sample 4410.
    for (int i = 0; i < P::numParams; ++i)
        rig.addParameter<&NXGuitarAmpTriple::Port::set>(juce::String(i), amp.port(static_cast<P>(i)));
    return rig.render(input, AmpRenderRig::parseChanges(changes));
}

// Exact comparison of both channels from sample `from` on, with no tolerance. The length comes
// from a, so b must be at least as long. A NaN compares unequal even to itself and so makes the
// result false.
bool identical(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
{
    for (int c = 0; c < 2; ++c)
        for (int i = from; i < a.getNumSamples(); ++i)
            if (a.getSample(c, i) != b.getSample(c, i))
                return false;
    return true;
}

// Reads the value the gain is heading for, not its momentary one, so a link can be checked right
// after setParam without rendering until a ramp ends.
float targetDb(NXAmpGain& g)
{
    return gainToDecibels(g.getTargetValue());
}

// Measures the left channel only. The window must lie inside the buffer and length must be above
// zero, because it is the divisor.
double rms(const juce::AudioBuffer<float>& b, int start, int length)
{
    double sum = 0;
    for (int i = start; i < start + length; ++i)
        sum += static_cast<double>(b.getSample(0, i)) * b.getSample(0, i);
    return std::sqrt(sum / length);
}

/** Energy below 200 Hz over the total, by a one-pole split (enough to rank voicings). */
double lowShare(const juce::AudioBuffer<float>& b, double rate)
{
    // Pole of the low-pass for a 200 Hz corner, about 0.974 at 48 kHz. Deriving it from the rate
    // keeps the split at the same frequency at all rates.
    const double a = std::exp(-2.0 * juce::MathConstants<double>::pi * 200.0 / rate);
    double lp = 0, low = 0, all = 0;
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const double x = b.getSample(0, i);
        lp = (1 - a) * x + a * lp;
        low += lp * lp;
        all += x * x;
    }
    // The floor keeps a silent buffer from dividing zero by zero; it yields 0 instead.
    return low / std::max(all, 1e-30);
}
} // namespace

// Channel indices count from 0, so index 2 is channel 3. Both the model's own index and its
// selector are checked, since they are read separately and must agree.
TEST(MetalTreble, ConstructionSelectsChannelThreeCleanAndRawWithoutACrossfade)
{
    NXGuitarAmpTriple amp;
    EXPECT_EQ(amp.getChannelIndex(), 2);
    EXPECT_EQ(amp.getChannelSelector().getSelected(), 2);
    EXPECT_EQ(amp.channel1.getMode(), Ch1Module::clean);
    EXPECT_EQ(amp.channel2.getMode(), Ch2Module::raw);
    EXPECT_EQ(amp.channel3.getMode(), Ch3Module::raw);
    EXPECT_EQ(amp.channel1.getSelector().getSelected(), 1);
    EXPECT_EQ(amp.channel3.getSelector().getSelected(), 2);

    // No crossfade runs: the model sounds exactly like channel 3's Raw voicing and master alone, at
    // the head's output level.
    for (const double rate : testRates)
    {
        // The model is rendered with no changes and the bare channel with no parameters set, so
        // the comparison covers the values both have as built.
        NXGuitarAmpTriple model;
        Ch3Module alone;
        const auto input = plucks(rate, 0.5);
        const auto heard = renderAmp(model, rate, input);
        AmpRenderRig rig(alone, rate, blockSize);
        auto expected = rig.render(input, {});
        // The head's level is the one thing the bare channel lacks. The match is exact, so any
        // extra gain, leftover fade or second channel mixed in would fail the test.
        expected.applyGain(juce::Decibels::decibelsToGain(NXGuitarAmpTriple::outputLevelDb));
        EXPECT_TRUE(identical(heard, expected)) << rate;
    }
}

// Fractions are dropped before the channel is chosen: 1.99 gives 1, 7.9 becomes 7 and is limited
// to 2, and -0.9 gives 0. The value 1e30 does not fit in an int, so the limit has to be applied
// before any conversion to one.
TEST(MetalTreble, ChannelValuesAreTruncatedAndLimited)
{
    struct Case
    {
        float from, value;
        int channel;
    };
    for (const auto& c : { Case { 0, 7.9f, 2 }, Case { 2, -3, 0 }, Case { 0, 1.99f, 1 }, Case { 0, 7, 2 },
                           Case { 2, -1, 0 }, Case { 2, -0.9f, 0 }, Case { 0, 1e30f, 2 } })
    {
        NXGuitarAmpTriple amp;
        // Starts from a channel other than the expected one in the rows that end at an outer
        // channel. A fresh model is already on 2, so without this step a row expecting 2 would
        // pass even if the value were ignored.
        amp.setParam(P::ChannelIndex, c.from);
        amp.setParam(P::ChannelIndex, c.value);
        EXPECT_EQ(amp.getChannelIndex(), c.channel) << c.value;
        EXPECT_EQ(amp.getChannelSelector().getSelected(), c.channel) << c.value;
    }
}

// Index 0 is the channel, and seven parameters per channel follow, each group led by its mode: 1,
// 8 and 15. The valid indices therefore run from 0 to 21, and 22 is the first past the end.
TEST(MetalTreble, SettingTheCurrentChannelOrModeRendersIdenticallyAndIndicesPastTheEndDoNothing)
{
    for (const double rate : testRates)
    {
        const auto input = plucks(rate, 0.6);
        NXGuitarAmpTriple reference;
        const auto expected = renderAmp(reference, rate, input);
        // The first list repeats the values as built. The second gives fractions, 2.7 and 2.2,
        // that truncate to the current 2. A crossfade or state reset started by either would
        // change samples and break the exact match.
        for (const auto* changes : { "4410:0=2 4410:15=2 8000:8=2 9000:1=1", "3000:0=2.7 6000:15=2.2" })
        {
            NXGuitarAmpTriple amp;
            EXPECT_TRUE(identical(renderAmp(amp, rate, input, changes), expected)) << changes;
        }
        NXGuitarAmpTriple amp;
        // The value 0 differs from the selected channel 2, so an index that was wrongly taken for
        // the channel would show up in the check below.
        for (const int index : { 22, 23, 100, -1 })
            amp.setParam(static_cast<P>(index), 0.0f);
        EXPECT_EQ(amp.getChannelIndex(), 2);
        EXPECT_TRUE(identical(renderAmp(amp, rate, input), expected));
    }
}

// Modes are rejected when out of range, whereas channel values are limited to the nearest end.
// Channel 1 has two modes, so 2 is already outside; the other channels have three, so there the
// first invalid value is 3.
TEST(MetalTreble, AVoicingOutsideTheChannelsModesIsIgnored)
{
    NXGuitarAmpTriple amp;
    for (const float m : { -1.0f, 3.0f, 2.0f })
        amp.setParam(P::Ch1Mode, m);
    EXPECT_EQ(amp.channel1.getMode(), Ch1Module::clean);
    for (const float m : { 3.0f, 7.5f, -2.0f })
        amp.setParam(P::Ch2Mode, m);
    EXPECT_EQ(amp.channel2.getMode(), Ch2Module::raw);
    // Truncation gives 1, Vintage. Rounding would give 2, which is the mode already set, so the
    // two rules can be told apart here.
    amp.setParam(P::Ch2Mode, 1.6f);
    EXPECT_EQ(amp.channel2.getMode(), Ch2Module::vintage);
    EXPECT_EQ(amp.channel2.getSelector().getSelected(), 1);
}

TEST(MetalTreble, KnobsOfHiddenChannelsReachEveryVoicing)
{
    NXGuitarAmpTriple amp;
    // With channel 1 selected, the knobs of channels 2 and 3 are set while those channels are
    // hidden.
    amp.setParam(P::ChannelIndex, 0);
    struct Case
    {
        P index;
        int channel;
        Knob knob;
    };
    for (const auto& c :
         { Case { P::Ch1Presence, 0, Knob::presence }, Case { P::Ch1Gain, 0, Knob::gain },
           Case { P::Ch1Bass, 0, Knob::bass }, Case { P::Ch1Mid, 0, Knob::middle },
           Case { P::Ch1Treble, 0, Knob::treble }, Case { P::Ch2Presence, 1, Knob::presence },
           Case { P::Ch2Gain, 1, Knob::gain }, Case { P::Ch2Bass, 1, Knob::bass }, Case { P::Ch2Mid, 1, Knob::middle },
           Case { P::Ch2Treble, 1, Knob::treble }, Case { P::Ch3Presence, 2, Knob::presence },
           Case { P::Ch3Gain, 2, Knob::gain }, Case { P::Ch3Bass, 2, Knob::bass }, Case { P::Ch3Mid, 2, Knob::middle },
           Case { P::Ch3Treble, 2, Knob::treble } })
    {
        // Gives each knob its own value, from 1.5 at index 2 to 6.25 at index 21, so a knob routed
        // to the wrong control or channel is noticed. Steps of a quarter are exact in float.
        const float v = 1.0f + static_cast<float>(c.index) / 4.0f;
        amp.setParam(c.index, v);
        auto& ch = amp.channel(c.channel);
        // Each voicing has its own controls, so a knob must be written to all of them. Otherwise a
        // later mode change would bring back an old setting.
        for (int m = 0; m < ch.numModes(); ++m)
            EXPECT_FLOAT_EQ(ch.voicing(m).control(c.knob).getValue(), v) << c.index << " mode " << m;
    }
    // Master is held once per channel, not per voicing, so there is no loop over modes here.
    for (const auto& [index, channel] : { std::pair { P::Ch1Master, 0 }, { P::Ch2Master, 1 }, { P::Ch3Master, 2 } })
    {
        amp.setParam(index, 9.0f);
        EXPECT_FLOAT_EQ(amp.channel(channel).master.getValue(), 9.0f);
    }
}

TEST(MetalTreble, AVoicingChangeInAHiddenChannelLeavesWhatIsHeardAlone)
{
    for (const double rate : testRates)
    {
        const auto input = plucks(rate, 0.6);
        NXGuitarAmpTriple reference, amp;
        // Both models start with the same switch away from channel 3, so the opening crossfade is
        // identical in the two renders and cancels out of the comparison.
        reference.setParam(P::ChannelIndex, 0);
        amp.setParam(P::ChannelIndex, 0);
        // Changes after the switch to channel 1 (0.2 s) has ended.
        const auto expected = renderAmp(reference, rate, input);
        // Index 15 sets channel 3 to Modern and index 8 sets channel 2 to Vintage; 18 and 21 are
        // channel 3 knobs. Offsets are in samples, so 12000 is 0.25 s at 48 kHz.
        EXPECT_TRUE(identical(renderAmp(amp, rate, input, "12000:15=0 14000:8=1 16000:18=2 16000:21=1"), expected));
        // Confirms that the changes did arrive, since the renders would also match if the rig had
        // dropped them.
        EXPECT_EQ(amp.channel3.getMode(), Ch3Module::modern);
        EXPECT_EQ(amp.channel2.getMode(), Ch2Module::vintage);
    }
}

TEST(MetalTreble, AKnobSetWhileHiddenSoundsAtOnceWhenItsChannelIsSelected)
{
    // Channel 3 at treble 1 set while channel 1 plays (after the opening switch to channel 1 and
    // the treble ramp have ended), then selected, sounds like a model built with treble 1.
    for (const double rate : testRates)
    {
        const auto input = plucks(rate, 0.8);
        NXGuitarAmpTriple early, late;
        early.setParam(P::Ch3Treble, 1);
        early.setParam(P::ChannelIndex, 0);
        late.setParam(P::ChannelIndex, 0);
        const auto a = renderAmp(early, rate, input, "16000:0=2");
        const auto b = renderAmp(late, rate, input, "10000:21=1 16000:0=2");
        // Compares from the sample where channel 3 is selected. If the treble were still ramping
        // then, or were applied only on selection, the two renders would differ.
        EXPECT_TRUE(identical(a, b, 16000)) << rate;
        // Guards the check above against passing for nothing: if treble had no effect on channel
        // 3, the whole renders would be equal.
        EXPECT_FALSE(identical(a, b)) << "the first 0.2 s play channel 3 at two trebles";
    }
}

// Each row turns some knobs, reads one linked filter or clipper setting and compares it with the
// table. Nothing is rendered, as the links take effect inside setParam and the readings are
// settings or ramp targets.
TEST(MetalTreble, LinkExtremesMatchTheTables)
{
    using Reading = std::function<float(NXGuitarAmpTriple&)>;
    struct Case
    {
        const char* what;
        // Knobs not listed keep their built values, and the expected figure depends on them. The
        // channel 2 treble 0 row, for example, holds for gain 0.
        std::vector<std::pair<P, float>> knobs;
        Reading read;
        float expected;
    };
    // The member pointer picks which property to read, frequency or gain, so one helper serves
    // both. The returned lambda copies its arguments, which lets the row outlive this call.
    auto f = [](int ch, int mode, int number, float (NXAmpFilter::*get)() const noexcept) -> Reading
    { return [=](NXGuitarAmpTriple& a) { return (a.channel(ch).voicing(mode).preEQ.filter(number).*get)(); }; };
    auto lowPass = [](int ch, int mode, int band) -> Reading
    {
        return [=](NXGuitarAmpTriple& a)
        { return a.channel(ch).voicing(mode).gainStage.bandLowPass(band)->getFrequency(); };
    };
    auto bandOut = [](int ch, int mode, int band) -> Reading
    {
        return [=](NXGuitarAmpTriple& a)
        { return targetDb(a.channel(ch).voicing(mode).gainStage.band(band).getModel().outputGain); };
    };
    // Valid for Vintage and Modern only: the Raw voicings have a null bassBoost, which this would
    // dereference.
    auto bassPath = [](int ch, int mode) -> Reading
    {
        return [=](NXGuitarAmpTriple& a)
        { return targetDb(a.channel(ch).voicing(mode).bassBoost->core.getClipper().getModel().outputGain); };
    };
    auto preGain = [](int ch, int mode) -> Reading
    {
        return [=](NXGuitarAmpTriple& a)
        { return targetDb(a.channel(ch).voicing(mode).gainStage.preGainWrap().getGain()); };
    };
    const auto freq = &NXAmpFilter::getFrequency;
    const auto gain = &NXAmpFilter::getGain;
    constexpr int clean = Ch1Module::clean, pushed = Ch1Module::pushed;
    // Mode numbers shared by channels 2 and 3. The channel argument of the helpers counts from 0,
    // so the rows named ch2 pass 1 and those named ch3 pass 2.
    constexpr int modern = 0, vintage = 1, raw = 2;
    const std::vector<Case> cases {
        { "clean gain 10: low-pass", { { P::Ch1Gain, 10 } }, f(0, clean, 6, freq), 2500 },
        { "clean gain 10: 40 Hz shelf", { { P::Ch1Gain, 10 } }, f(0, clean, 1, gain), -4 },
        { "clean gain 2.5: shelf at base", { { P::Ch1Gain, 2.5f } }, f(0, clean, 1, gain), -15 },
        { "clean gain 0: peak at base", { { P::Ch1Gain, 0 } }, f(0, clean, 2, freq), 50 },
        { "clean treble 0: low-pass", { { P::Ch1Gain, 2.5f }, { P::Ch1Treble, 0 } }, f(0, clean, 6, freq), 2100 },
        { "clean presence 10", { { P::Ch1Presence, 10 } }, f(0, clean, 5, gain), 12 },
        { "pushed gain 0: pre gain", { { P::Ch1Gain, 0 } }, preGain(0, pushed), 0 },
        { "pushed gain 10: pre gain", { { P::Ch1Gain, 10 } }, preGain(0, pushed), 42 },
        { "pushed presence 10: band 3", { { P::Ch1Presence, 10 } }, lowPass(0, pushed, 3), 20000 },
        { "pushed presence 0: band 4", { { P::Ch1Presence, 0 } }, lowPass(0, pushed, 4), 3000 },
        { "pushed bass 0: band 1 out", { { P::Ch1Bass, 0 } }, bandOut(0, pushed, 1), -12 },
        { "ch2 tones 5, gain 1.5: shelf", { { P::Ch2Gain, 1.5f } }, f(1, modern, 1, gain), -18 },
        { "ch2 tones 5, gain 1.5: low-pass", { { P::Ch2Gain, 1.5f } }, f(1, vintage, 5, freq), 1800 },
        { "ch2 gain 10: low-pass", { { P::Ch2Gain, 10 } }, f(1, raw, 5, freq), 1300 },
        { "ch2 vintage presence 0: band 3", { { P::Ch2Presence, 0 } }, lowPass(1, vintage, 3), 6000 },
        { "ch2 vintage presence 0: band 4", { { P::Ch2Presence, 0 } }, lowPass(1, vintage, 4), 6000 },
        { "ch2 vintage presence 10: band 3", { { P::Ch2Presence, 10 } }, lowPass(1, vintage, 3), 11000 },
        { "ch2 modern presence 0: band 3", { { P::Ch2Presence, 0 } }, lowPass(1, modern, 3), 3500 },
        { "ch2 modern presence 0: band 4", { { P::Ch2Presence, 0 } }, lowPass(1, modern, 4), 4500 },
        { "ch2 modern gain 0 bass 5: bass path", { { P::Ch2Gain, 0 } }, bassPath(1, modern), -36 },
        { "ch2 vintage gain 10 bass 10: bass path",
          { { P::Ch2Gain, 10 }, { P::Ch2Bass, 10 } },
          bassPath(1, vintage),
          -12 },
        { "ch2 treble 0: band 3 out", { { P::Ch2Treble, 0 } }, bandOut(1, modern, 3), 8 },
        { "ch3 tones 5, gain 1.5: raw peak", { { P::Ch3Gain, 1.5f } }, f(2, raw, 4, freq), 1300 },
        { "ch3 tones 5, gain 1.5: modern low-pass", { { P::Ch3Gain, 1.5f } }, f(2, modern, 5, freq), 2000 },
        { "ch3 tones 5, gain 1.5: raw mid cut", { { P::Ch3Gain, 1.5f } }, f(2, raw, 3, gain), -2.5f },
        { "ch3 tones 5, gain 1.5: vintage peak", { { P::Ch3Gain, 1.5f } }, f(2, vintage, 4, gain), 8 },
        { "ch3 tones 5, gain 1.5: modern shelf", { { P::Ch3Gain, 1.5f } }, f(2, modern, 1, gain), -26 },
        { "ch3 gain 10: raw low-pass", { { P::Ch3Gain, 10 } }, f(2, raw, 5, freq), 1200 },
        { "ch3 modern gain 0 bass 5: bass path", { { P::Ch3Gain, 0 } }, bassPath(2, modern), -36 },
        { "ch3 vintage gain 10 bass 10: bass path",
          { { P::Ch3Gain, 10 }, { P::Ch3Bass, 10 } },
          bassPath(2, vintage),
          -12 },
        { "ch3 raw treble 0: band 3 out", { { P::Ch3Treble, 0 } }, bandOut(2, raw, 3), 4 },
        { "ch3 raw treble 10: band 3 out", { { P::Ch3Treble, 10 } }, bandOut(2, raw, 3), 13 },
        { "ch3 presence 0: raw band 3", { { P::Ch3Presence, 0 } }, lowPass(2, raw, 3), 3000 },
        { "ch3 presence 10: modern band 4", { { P::Ch3Presence, 10 } }, lowPass(2, modern, 4), 20000 },
        { "ch3 modern gain 0: pre gain", { { P::Ch3Gain, 0 } }, preGain(2, modern), 0 },
        { "ch3 modern gain 10: pre gain", { { P::Ch3Gain, 10 } }, preGain(2, modern), 42 },
        { "ch3 raw gain 10: pre gain", { { P::Ch3Gain, 10 } }, preGain(2, raw), 51 },
    };
    // One model; after each case its knobs go back to their values as built: tones 5, gain 3, 0
    // and 10 in channels 1, 2 and 3.
    auto builtValue = [](P index)
    {
        const bool gain = index == P::Ch1Gain || index == P::Ch2Gain || index == P::Ch3Gain;
        // Dividing the distance from Ch1Mode by 7 gives the channel. Ch2Gain lies 7 to 13 places
        // after Ch1Mode, so it gives 1 and the built gain 0. The 5 holds for the tone and presence
        // knobs in the table.
        return gain ? std::array { 3.0f, 0.0f, 10.0f }[static_cast<size_t>((index - P::Ch1Mode) / 7)] : 5.0f;
    };
    NXGuitarAmpTriple amp;
    for (const auto& c : cases)
    {
        for (const auto& [index, value] : c.knobs)
            amp.setParam(index, value);
        // The tolerance is 0.1 % plus 0.001: about 20 Hz at 20000, and still 0.001 dB where the
        // expected value is 0 and a relative margin alone would vanish.
        EXPECT_NEAR(c.read(amp), c.expected, std::abs(c.expected) * 1e-3f + 1e-3f) << c.what;
        // Without this reset, the next row would be read with the knobs of this one, and several
        // links depend on more than one knob.
        for (const auto& [index, value] : c.knobs)
            amp.setParam(index, builtValue(index));
    }
}

TEST(MetalTreble, RawVoicingsHaveNoBassPathAndAreThePlainChain)
{
    for (const double rate : testRates)
    {
        // Two instances of each voicing are needed because the stages carry state from block to
        // block: one runs as a whole, the other stage by stage.
        Ch2ModuleRaw raw2, chain2;
        Ch3ModuleRaw raw3, chain3;
        EXPECT_EQ(raw2.bassBoost, nullptr);
        EXPECT_EQ(raw3.bassBoost, nullptr);
        for (auto* v : { static_cast<TrebleVoicing*>(&raw2), static_cast<TrebleVoicing*>(&chain2),
                         static_cast<TrebleVoicing*>(&raw3), static_cast<TrebleVoicing*>(&chain3) })
        {
            v->setSampleRate(static_cast<float>(rate));
            v->reset();
        }
        const auto input = plucks(rate, 0.2);
        for (auto [voicing, plain] :
             { std::pair<TrebleVoicing*, TrebleVoicing*> { &raw2, &chain2 }, { &raw3, &chain3 } })
        {
            juce::AudioBuffer<float> a(input), b(input);
            for (int start = 0; start < input.getNumSamples(); start += 512)
            {
                // The last piece is shorter: 0.2 s at 44.1 kHz is 8820 samples, or 17 pieces of
                // 512 and one of 116.
                const int n = std::min(512, input.getNumSamples() - start);
                float* x[2] = { a.getWritePointer(0, start), a.getWritePointer(1, start) };
                float* y[2] = { b.getWritePointer(0, start), b.getWritePointer(1, start) };
                voicing->process(n, x);
                // The order matters, as the drive stage is not linear: equalising before it and
                // after it are not interchangeable.
                plain->preEQ.process(n, y);
                plain->driveOversampling.process(n, y);
                plain->postEQ.process(n, y);
            }
            EXPECT_TRUE(identical(a, b)) << rate;
        }
    }
}

TEST(MetalTreble, VintageAndModernAddTheirBassPathToTheMainChain)
{
    const double rate = 44100.0;
    Ch3ModuleMod modern, mainOnly;
    for (auto* v : { &modern, &mainOnly })
    {
        v->setSampleRate(static_cast<float>(rate));
        v->reset();
    }
    // Stops the test here when there is no bass path, because mainOnly.bassBoost is dereferenced
    // below.
    ASSERT_NE(modern.bassBoost, nullptr);
    const auto input = plucks(rate, 0.5);
    // The side buffer starts as a copy of the dry input, since the bass path runs in parallel with
    // the main chain and is not fed by its output.
    juce::AudioBuffer<float> a(input), b(input), side(input);
    // Takes whole blocks only. Of 22050 samples the last 34 stay untouched in both a and b, so
    // they still compare equal.
    for (int start = 0; start + 512 <= input.getNumSamples(); start += 512)
    {
        float* x[2] = { a.getWritePointer(0, start), a.getWritePointer(1, start) };
        float* y[2] = { b.getWritePointer(0, start), b.getWritePointer(1, start) };
        float* s[2] = { side.getWritePointer(0, start), side.getWritePointer(1, start) };
        modern.process(512, x);
        mainOnly.preEQ.process(512, y);
        mainOnly.driveOversampling.process(512, y);
        mainOnly.postEQ.process(512, y);
        mainOnly.bassBoost->process(512, s);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::add(y[c], s[c], 512);
    }
    EXPECT_TRUE(identical(a, b));
}

TEST(MetalTreble, AnEmptyBlockLeavesTheOutputAsItWasAndALongBlockIsTakenInFrames)
{
    Ch2ModuleVin a, b;
    const auto input = plucks(44100.0, 0.1);
    juce::AudioBuffer<float> x(input), y(input);
    float* px[2] = { x.getWritePointer(0), x.getWritePointer(1) };
    // Also shows that an empty call leaves the state alone: a goes on from here and must still
    // match b, which never had such a call.
    a.process(0, px);
    EXPECT_TRUE(identical(x, input));
    // Eight frames of 512 and one of 314. The loop below feeds b the same pieces by hand, so both
    // must advance their state in the same steps.
    a.process(x.getNumSamples(), px); // 4410 samples: nine frames
    for (int start = 0; start < y.getNumSamples(); start += 512)
    {
        float* py[2] = { y.getWritePointer(0, start), y.getWritePointer(1, start) };
        b.process(std::min(512, y.getNumSamples() - start), py);
    }
    EXPECT_TRUE(identical(x, y));
}

TEST(MetalTreble, EveryChannelAndVoicingStaysFiniteAndBelowPlus24dBFSOnFullScaleNoise)
{
    // One model per rate plays full-scale noise while every channel and voicing takes a turn of
    // 0.15 s with all its knobs at 0, then at 10 (switches and crossfades included).
    juce::Random random(28);
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        juce::String changes;
        int turn = 0;
        const int length = static_cast<int>(rate * 0.15);
        for (int ch = 0; ch < 3; ++ch)
            for (int mode = 0; mode < (ch == 0 ? 2 : 3); ++mode)
                for (const int knob : { 0, 10 })
                {
                    // Counting here leaves turn at the total after the loops: 8 voicings at 2 knob
                    // settings make 16 turns, about 2.4 s of noise.
                    const int at = turn++ * length;
                    changes << at << ":0=" << ch << " " << at << ":" << (P::Ch1Mode + 7 * ch) << "=" << mode << " ";
                    // Offsets 1 to 6 after the mode are the channel's knobs. For channel 2, whose
                    // mode is index 8, they are indices 9 to 14.
                    for (int k = 1; k < 7; ++k)
                        changes << at << ":" << (P::Ch1Mode + 7 * ch + k) << "=" << knob << " ";
                }
        juce::AudioBuffer<float> noise(2, turn * length);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample(c, i, random.nextFloat() * 2 - 1);
        NXGuitarAmpTriple amp;
        const auto out = renderAmp(amp, rate, noise, changes);
        for (int t = 0; t < turn; ++t)
        {
            float peak = 0;
            bool finite = true;
            for (int c = 0; c < 2; ++c)
                for (int i = t * length; i < (t + 1) * length; ++i)
                {
                    // Finiteness is tracked apart from the peak because std::max(peak, NaN)
                    // returns peak here, so a NaN would slip through the level check.
                    finite = finite && std::isfinite(out.getSample(c, i));
                    peak = std::max(peak, std::abs(out.getSample(c, i)));
                }
            EXPECT_TRUE(finite) << rate << " turn " << t;
            // 24 dB is a factor of about 15.8 over full scale. Measuring per turn lets the message
            // name the voicing and knob setting that failed.
            EXPECT_LT(gainToDecibels(peak), 24.0f) << rate << " turn " << t;
        }
    }
}

TEST(MetalTreble, EachVoicingSoundsAsItsNameSays)
{
    // Clean keeps the pluck's dynamics (it compresses least); the high-gain voicings flatten them;
    // Vintage and Modern carry more low end than Raw through their bass path.
    for (const double rate : testRates)
    {
        const auto input = plucks(rate, 0.8);
        auto render = [&](int ch, int mode)
        {
            // A fresh model for each voicing keeps filter state and fades of one render out of the
            // next.
            NXGuitarAmpTriple amp;
            amp.setParam(P::ChannelIndex, static_cast<float>(ch));
            amp.setParam(static_cast<P>(P::Ch1Mode + 7 * ch), static_cast<float>(mode));
            return renderAmp(amp, rate, input);
        };
        const int quarter = static_cast<int>(rate * 0.25);
        // Level late in a pluck over level early in it: the more the amp compresses, the nearer to 1.
        auto sustain = [&](const juce::AudioBuffer<float>& b) {
            // Both windows lie in the third pluck, which starts at 0.5 s, after the opening
            // channel switch. They begin 0.0125 s and 0.1875 s into it and last 0.05 s. The
            // input's own envelope falls by exp(-1.05) between them, so an uncompressed signal
            // gives about 0.35.
            return rms(b, 2 * quarter + quarter * 3 / 4, quarter / 5) / rms(b, 2 * quarter + quarter / 20, quarter / 5);
        };
        const auto clean = render(0, Ch1Module::clean);
        const auto pushed = render(0, Ch1Module::pushed);
        EXPECT_LT(sustain(clean), sustain(pushed)) << rate;
        for (int ch : { 1, 2 })
        {
            const auto raw = render(ch, 2), vintage = render(ch, 1), modern = render(ch, 0);
            EXPECT_LT(sustain(clean), sustain(raw)) << rate << " ch" << ch + 1;
            EXPECT_GT(lowShare(vintage, rate), lowShare(raw, rate)) << rate << " ch" << ch + 1;
            EXPECT_GT(lowShare(modern, rate), lowShare(raw, rate)) << rate << " ch" << ch + 1;
            // Both voicings beat Raw in low end, so this makes sure they are not simply the same
            // sound.
            EXPECT_FALSE(identical(vintage, modern));
        }
    }
}

TEST(MetalTreble, AChannelSwitchCrossfadesWithoutAClick)
{
    for (const double rate : testRates)
    {
        const auto input = AmpRenderRig::sine(rate, 220.0, static_cast<int>(rate * 0.8), 0.3f);
        NXGuitarAmpTriple amp;
        amp.setParam(P::ChannelIndex, 0);
        // By 0.3 s the opening switch from channel 3 to channel 1 has ended, and the 0.1 s before
        // this point can serve as a steady reference.
        const int at = static_cast<int>(rate * 0.3);
        const auto out = renderAmp(amp, rate, input, juce::String(at) + ":0=2");
        // The largest step between neighbouring samples around the switch is no larger than the
        // steady signals' own steps on either side.
        auto maxStep = [&](int from, int to)
        {
            float m = 0;
            for (int i = from + 1; i < to; ++i)
                m = std::max(m, std::abs(out.getSample(0, i) - out.getSample(0, i - 1)));
            return m;
        };
        // The fade is taken as 0.2 s long; the further 100 samples used below keep its end out of
        // the steady stretch.
        const int fadeEnd = at + static_cast<int>(rate * 0.2);
        // The two channels differ in level and waveform, so the limit is the larger of their
        // steps. A click would be a jump steeper than either signal makes by itself.
        const float steady =
            std::max(maxStep(at - static_cast<int>(rate * 0.1), at), maxStep(fadeEnd + 100, out.getNumSamples()));
        EXPECT_LE(maxStep(at, fadeEnd + 100), steady * 1.05f) << rate;
    }
}
