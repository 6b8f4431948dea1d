// The effects rack as the configurator runs it, set through the parameter list at 44.1 and 48 kHz:
// what a musician hears of the delay's echoes, the compressor's gain, the EQ's bands and switches,
// the reverb's pre-delay and fades, and what the rack leaves alone.

#include "../../guitar/GuitarRig.h"
#include "dsp/convolution/ConvolutionProcessor.h"
#include "dsp/effects/NXFxModuleV1.h"
#include "params/QOMParamIds.h"
#include <ZorvImpulseResponses.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace
{
namespace id = QOMParamId;

using Channels = std::array<std::vector<float>, 2>;

Channels silence(int n)
{
    return { std::vector<float>(static_cast<size_t>(n), 0.0f), std::vector<float>(static_cast<size_t>(n), 0.0f) };
}

// The phase is worked out from the index and starts at zero on each call, so no rounding error
// builds up and equal arguments give equal signals. Successive calls join without a jump when the
// length holds whole periods: 11025 samples at 44.1 kHz are 250 periods of 1 kHz.
Channels sine(int n, double hz, double rate, float amplitude)
{
    auto x = silence(n);
    for (int i = 0; i < n; ++i)
        x[0][static_cast<size_t>(i)] = x[1][static_cast<size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * hz * i / rate));
    return x;
}

// The range is half open and must lie within the vector. An empty range gives 0, which decibels()
// would turn into minus infinity.
float peakOf(const std::vector<float>& x, size_t from, size_t to)
{
    float p = 0.0f;
    for (size_t i = from; i < to; ++i)
        p = std::max(p, std::abs(x[i]));
    return p;
}

float decibels(float x)
{
    return 20.0f * std::log10(x);
}

// Runs each TEST_P once per sample rate. Settings go in through set() and the rig's parameter
// list, audio through run() and the configurator's FX hook, and serviceNow() does on the test's
// own thread what is otherwise left to a worker, so that a test need not wait for one.
class EffectsRackTest : public ::testing::TestWithParam<double>
{
protected:
    EffectsRackTest()
    {
        // The sample rate has to be in place before reInit(), since the rack's lengths in samples
        // depend on it.
        rig.instrument.setSampleRate(static_cast<float>(rate));
        rig.params.initParams();
        fx.reInit(false);
        // Only what a test switches on runs.
        for (const int off : { id::reverbOn, id::compressorOn, id::delayOn, id::eqOn })
            set(off, 0.0f);
        fx.serviceNow();
        // The reverb, on by default, fades out first.
        auto fade = silence(static_cast<int>(rate / 5));
        // A fifth of a second of silence is twice the tenth of a second that the reverb's fade is
        // given in the tests below, so a test starts without a leftover tail in its signal.
        run(fade);
    }

    void set(int parameter, float value) { rig.params.setParameter(parameter, value); }

    /** Runs the FX hook over the channels in blocks of the given size. */
    void run(Channels& x, int block = 512)
    {
        const int n = static_cast<int>(x[0].size());
        // The channels are processed in place, so a test that compares with the input must copy it
        // first. The last block is cut to what is left: 22050 samples in blocks of 512 are 43 full
        // blocks and one of 34.
        for (int done = 0; done < n; done += block)
        {
            float* channels[2] = { x[0].data() + done, x[1].data() + done };
            rig.configurator.configInstFX1(channels, 2, std::min(block, n - done), &fx);
        }
    }

    /** One tap at "4", units 1, feedback 0, centre, without filters, wet 0 dB, 120 bpm in 4/4. */
    void setUpQuarterNoteTaps(int taps, float wetDb)
    {
        set(id::delayOn, 1.0f);
        set(id::delayGrid, 2.0f);
        set(id::delaySend, wetDb);
        // The taps that stay off are set explicitly too, so the result does not depend on their
        // defaults. The ones that are on get the same time and therefore echo together.
        for (int t = 0; t < NXDelayV1::numTaps; ++t)
        {
            const bool on = t < taps;
            set(id::delayFirstActivated + t, on ? 1.0f : 0.0f);
            set(id::delayFirstEnabled + t, on ? 1.0f : 0.0f);
            set(id::delayFirstTime + t, 1.0f);
            set(id::delayFirstFeedback + t, 0.0f);
            set(id::delayFirstPan + t, 0.0f);
            set(id::delayFirstHighCutOn + t, 0.0f);
            set(id::delayFirstLowCutOn + t, 0.0f);
        }
        fx.updateBPM(120.0, 4);
        fx.serviceNow(); // the taps sound once the worker has backed their lines
    }

    // The members are initialised in this order: the rate is known before the constructor's body
    // uses it, and the rig exists before the rack takes pointers to its instrument and parameters.
    // The rack is destroyed first, while what it points to is still alive.
    const double rate = GetParam();
    zorvtest::GuitarRig rig;
    NXFxModuleV1 fx { &rig.instrument, &rig.params };
};

TEST_P(EffectsRackTest, AQuarterNoteTapEchoesOnceHalfASecondLaterAtFullLevel)
{
    setUpQuarterNoteTaps(1, 0.0f);
    // 1.2 s reaches past 1.0 s, where a second echo would land if any feedback were left, so the
    // check of each sample also proves that the tap echoes once.
    auto x = silence(static_cast<int>(rate * 1.2));
    x[0][0] = x[1][0] = 1.0f;
    run(x);
    const size_t echo = static_cast<size_t>(rate / 2); // 22050 at 44.1 kHz, 24000 at 48 kHz
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < x[c].size(); ++i)
            EXPECT_FLOAT_EQ(x[c][i], i == 0 || i == echo ? 1.0f : 0.0f) << "channel " << c << " sample " << i;
}

TEST_P(EffectsRackTest, TwoTapsShareTheWetLevelAndTheRightEchoesComeSevenMillisecondsLater)
{
    setUpQuarterNoteTaps(2, -9.0f);
    auto x = silence(static_cast<int>(rate * 1.2));
    x[0][0] = x[1][0] = 1.0f;
    run(x);
    const size_t echo = static_cast<size_t>(rate / 2);
    // The product is cut to whole samples: 0.007 s at 44.1 kHz is 308.7 samples and gives 308, at
    // 48 kHz it gives 336.
    const auto preDelay = static_cast<size_t>(0.007f * static_cast<float>(rate)); // 308 at 44.1 kHz
    // −9 dB is a factor of 0.354813, and the two taps divide it between them. As they echo at the
    // same moment, their halves add up to the full wet level again.
    const float each = 0.354813f / 2.0f;
    EXPECT_NEAR(x[0][echo], 2.0f * each, 1e-5f); // both taps, same time
    EXPECT_NEAR(x[1][echo + preDelay], 2.0f * each, 1e-5f);
    EXPECT_EQ(x[1][echo], 0.0f);
}

TEST_P(EffectsRackTest, AHostWithoutATempoLeavesTheDelayAsItWas)
{
    setUpQuarterNoteTaps(1, 0.0f);
    auto x = silence(256);
    run(x);
    const int length = fx.delay.taps[0].length;
    // NaN is a case of its own because every ordered comparison with it is false: a guard that
    // only rejected tempos at or below zero would let it through. A block runs after each update
    // so that a changed length would have the chance to be taken up.
    for (const double bpm : { 0.0, -5.0, std::nan("") })
    {
        fx.updateBPM(bpm, 4);
        run(x);
        EXPECT_EQ(fx.delay.taps[0].length, length) << bpm;
    }
}

TEST_P(EffectsRackTest, TheDelayFollowsTheHostsTempoAsItIsAndReportsTheTimeItPlays)
{
    setUpQuarterNoteTaps(1, 0.0f);
    auto x = silence(256);
    struct Case
    {
        double bpm;
        double seconds; // of one quarter-note echo
    };
    // 90 bpm as a MIDI tempo carries it (60 000 000 / 666 667 µs), a fractional tempo, slow tempos
    // limited to 1 bpm.
    for (const auto& c : { Case { 89.99997, 60.0 / 89.99997 }, Case { 127.5, 60.0 / 127.5 }, Case { 300.0, 0.2 },
                           Case { 400.0, 0.2 }, Case { 15.0, 4.0 } })
    {
        fx.updateBPM(c.bpm, 4);
        fx.serviceNow(); // a slower echo plays once the worker has made its longer lines
        run(x);
        const auto& tap = fx.delay.taps[0];
        // Lengths are truncated, not rounded: 127.5 bpm gives 0.470588 s, which is 20752.94
        // samples at 44.1 kHz and so 20752. The 400 bpm case expects the same 0.2 s as 300 bpm,
        // the fastest tempo the delay follows.
        const int expected =
            std::min(static_cast<int>(c.seconds * rate), static_cast<int>(NXDelayCore::maxDelaySeconds * rate));
        EXPECT_EQ(tap.length, expected) << c.bpm;
        EXPECT_NEAR(tap.time * rate, tap.length, 1.0) << c.bpm << ": the time shown is the time heard";
    }
    // The longest setting at the slowest tempo is cut to the longest echo the lines hold.
    set(id::delayGrid, 12.0f); // "1D"
    set(id::delayFirstTime, 8.0f);
    fx.updateBPM(1.0, 4);
    fx.serviceNow();
    run(x);
    EXPECT_EQ(fx.delay.taps[0].length, static_cast<int>(NXDelayCore::maxDelaySeconds * rate));
    // The reported time is derived from the length after the cut, so it agrees with what is heard
    // and not with what the setting asks for, while the tempo keeps the 1 bpm it was given.
    EXPECT_FLOAT_EQ(fx.delay.taps[0].time, static_cast<float>(fx.delay.taps[0].length / rate));
    EXPECT_DOUBLE_EQ(fx.delay.taps[0].tempo, 1.0);
}

TEST_P(EffectsRackTest, AQuarterNoteAtAMidiTempoOfNinetyEchoesEvery666Milliseconds)
{
    setUpQuarterNoteTaps(1, 0.0f);
    fx.updateBPM(60.0e6 / 666667.0, 4);
    auto x = silence(static_cast<int>(rate * 0.7));
    x[0][0] = x[1][0] = 1.0f;
    run(x);
    // The tempo set above is 89.999955 bpm and the one here 89.99997, yet both truncate to the
    // same sample: 29400 at 44.1 kHz and 32000 at 48 kHz. The signal of 0.7 s ends shortly after
    // that echo.
    const auto echo = static_cast<size_t>(60.0 / 89.99997 * rate);
    EXPECT_FLOAT_EQ(x[0][echo], 1.0f);
    EXPECT_NEAR(static_cast<double>(echo) / rate, 0.6667, 0.0005);
}

TEST_P(EffectsRackTest, CompressorAtMinus18DbRatio4HoldsASineAtMinus6DbToMinus15Db)
{
    set(id::compressorOn, 1.0f);
    set(id::compressorThreshold, -18.0f);
    set(id::compressorRatio, 4.0f);
    // A level release slower than the sine's half period, so the detector holds its peaks.
    set(id::compressorDetectorRelease, 200.0f);
    fx.serviceNow();
    // −6 dB lies 12 dB over the threshold, and a ratio of 4 leaves 12 / 4 = 3 dB of that, hence
    // −15 dB. −24 dB lies under the threshold and must pass unchanged, which also requires the
    // gain reduction of the first round to have been released.
    for (const auto& [inDb, outDb] : { std::pair { -6.0f, -15.0f }, std::pair { -24.0f, -24.0f } })
    {
        auto x = sine(static_cast<int>(rate * 3), 1000.0, rate, std::pow(10.0f, inDb / 20.0f));
        run(x);
        const size_t n = x[0].size();
        // Only the last tenth of a second is read, after attack and release have settled. At 44.1
        // kHz a period of 1 kHz is 44.1 samples, so the samples meet each period at other points,
        // and the window's hundred periods are sure to catch the crest.
        EXPECT_NEAR(decibels(peakOf(x[0], n - static_cast<size_t>(rate / 10), n)), outDb, 0.2f) << inDb;
    }
}

TEST_P(EffectsRackTest, CompressorAtItsDefaultsLeavesEverythingBelowTheThresholdAsItWas)
{
    set(id::compressorOn, 1.0f);
    fx.serviceNow();
    // A loud strum first, then tails below the threshold: once the release has run, a tail comes out
    // at the level it went in.
    auto loud = sine(static_cast<int>(rate), 330.0, rate, 0.5f);
    run(loud);
    // The tails go through the same compressor as the strum, with no reset between them, so a gain
    // that did not come back to one would show as a lower level. Three levels also reveal an error
    // that grows as the signal gets quieter.
    for (const float inDb : { -24.0f, -36.0f, -48.0f })
    {
        auto x = sine(static_cast<int>(rate * 3), 330.0, rate, std::pow(10.0f, inDb / 20.0f));
        run(x);
        const size_t n = x[0].size();
        EXPECT_NEAR(decibels(peakOf(x[0], n - static_cast<size_t>(rate / 10), n)), inDb, 0.1f) << inDb;
    }
}

TEST_P(EffectsRackTest, CompressorPeakDetectionReadsTheLargerMagnitudeNotItsSquare)
{
    // This test drives the compressor directly, past the parameter list and the rack, because it
    // reads the gain state and not only the sound.
    auto& c = fx.compressor;
    c.setThreshold(-18.0f);
    c.setRatio(4.0f);
    c.serviceCurve();
    // Auto-release peak detection: a steady -6 dBFS block must be read as -6 dB (gain -9 dB), not
    // as its square (-12 dB, gain -4.5 dB).
    c.setAutoRelease(true);
    auto x = sine(static_cast<int>(rate * 3), 1000.0, rate, 0.5f);
    for (size_t i = 0; i < x[0].size(); i += 512)
        c.process(static_cast<int>(std::min<size_t>(512, x[0].size() - i)), x[0].data() + i, x[1].data() + i);
    // The limit lies between the two readings: −9 dB is a gain of 0.355 and passes, −4.5 dB is
    // 0.596 and fails, and −7 dB is 0.447.
    EXPECT_LT(c.gainState, std::pow(10.0, -7.0 / 20.0));
}

TEST_P(EffectsRackTest, EqDefaultsAreANullAfterTheStartUpFade)
{
    set(id::eqOn, 1.0f);
    auto x = sine(static_cast<int>(rate), 440.0, rate, 0.5f);
    const auto dry = x;
    run(x);
    // The fade lasts a tenth of a second; one block more allows for a switch that is only taken up
    // at a block's edge. At 44.1 kHz this is 4410 + 512 = 4922 samples.
    const auto fadeEnd = static_cast<size_t>(0.1 * rate) + 512;
    for (size_t i = fadeEnd; i < x[0].size(); ++i)
        ASSERT_NEAR(x[0][i], dry[0][i], 1e-5f) << i;
}

TEST_P(EffectsRackTest, EqPeakOf6DbAt1kHzLiftsA1kHzSineBy6Db)
{
    set(id::eqOn, 1.0f);
    set(id::eqFirstGain, 6.0f);
    auto x = sine(static_cast<int>(rate), 1000.0, rate, 0.25f);
    run(x);
    const size_t n = x[0].size();
    // The second half of the signal lies well behind the start-up fade. An input of 0.25 lifted by
    // 6 dB comes to about 0.5.
    EXPECT_NEAR(decibels(peakOf(x[0], n / 2, n) / 0.25f), 6.0f, 0.1f);
}

TEST_P(EffectsRackTest, EqTypeChangeHolds2205SamplesThenCrossfadesOverATenthOfASecond)
{
    set(id::eqOn, 1.0f);
    auto settle = silence(static_cast<int>(rate / 2));
    // Half a second of silence lets the crossfade of switching the EQ on finish. Without it the
    // type change would meet a switch still under way and the sample counts below would not hold.
    run(settle);
    set(id::eqFirstType, 4.0f); // low-pass at 1 kHz
    auto x = sine(static_cast<int>(rate / 2), 8000.0, rate, 0.5f);
    const auto dry = x;
    // The wait of 2205 samples is not a multiple of 256: it ends inside the ninth block, so the
    // switch has to be counted in samples and not in blocks.
    run(x, 256);
    for (size_t i = 0; i < static_cast<size_t>(NXEQV1::switchWait); ++i)
        ASSERT_NEAR(x[0][i], dry[0][i], 1e-5f) << i; // the old peak band is still heard
    const auto crossfadeEnd = static_cast<size_t>(NXEQV1::switchWait + 0.1 * rate);
    const auto early = static_cast<size_t>(NXEQV1::switchWait + 0.01 * rate);
    // The old band's 0.5 lowered by 18 dB is 0.063, so 0.04 is passed only while that band is
    // still fading. The limit of 0.02 below is 28 dB under the input and can be met only once the
    // old band is gone.
    EXPECT_GT(peakOf(x[0], early, early + 200), 0.04f); // a tenth into the crossfade: the peak band 18 dB down
    EXPECT_LT(peakOf(x[0], crossfadeEnd + 300, x[0].size()), 0.02f); // the low-pass
    EXPECT_EQ(fx.eq.getSwitchingState(), 0);
}

/** The level of every 10 ms window (ten periods of 1 kHz) in dB relative to a sine of that amplitude. */
std::vector<float> windowLevels(const std::vector<float>& x, double rate, float amplitude)
{
    std::vector<float> levels;
    // The window is 441 or 480 samples, a whole number of 1 kHz periods at both rates, so a steady
    // sine reads the same in each window. Samples left over at the end that do not fill a window
    // are ignored.
    const auto w = static_cast<size_t>(rate / 100.0);
    for (size_t start = 0; start + w <= x.size(); start += w)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + w; ++i)
            sum += static_cast<double>(x[i]) * x[i];
        // Twice the mean square of a sine is its amplitude squared: at 0.25 the mean square is
        // 0.03125, doubled 0.0625, whose root is 0.25 again, so an unchanged sine reads 0 dB.
        levels.push_back(decibels(static_cast<float>(std::sqrt(2.0 * sum / static_cast<double>(w))) / amplitude));
    }
    return levels;
}

TEST_P(EffectsRackTest, NoSwitchOfATransparentEqMovesTheLevel)
{
    // Every switch of a 0 dB EQ runs two sides that sound alike: the crossfade must keep the level.
    const std::vector<std::pair<const char*, std::function<void()>>> switches {
        { "EQ on", [&] { set(id::eqOn, 1.0f); } },
        { "band type", [&] { set(id::eqFirstType, 1.0f); } },
        { "second band in", [&] { set(id::eqFirstActivated + 1, 1.0f), set(id::eqFirstEnabled + 1, 1.0f); } },
        { "band removed", [&] { set(id::eqFirstEnabled + 1, 0.0f); } },
        { "preset load", [&] { fx.eq.beginBatch(), set(id::eqFirstType, 3.0f), fx.eq.endBatch(); } },
        { "EQ off", [&] { set(id::eqOn, 0.0f); } },
    };
    // The order matters, as each switch starts from the state the one before it left: the second
    // band must be in before it can be removed. A quarter of a second, 11025 samples at 44.1 kHz,
    // outlasts the wait and crossfade of 2205 + 4410, so no two switches overlap.
    for (const auto& [name, make] : switches)
    {
        make();
        auto x = sine(static_cast<int>(rate / 4), 1000.0, rate, 0.25f);
        run(x);
        // Two like signals mixed with equal-power weights would add up to 1.414 halfway, 3 dB too
        // loud, which this limit rejects. For sides that sound alike the weights have to sum to
        // about one throughout.
        for (const float level : windowLevels(x[0], rate, 0.25f))
            ASSERT_NEAR(level, 0.0f, 0.5f) << name;
    }
}

TEST_P(EffectsRackTest, AReactivatedBandSoundsAtItsNewSettingsFromItsFirstSample)
{
    set(id::eqOn, 1.0f);
    set(id::eqFirstType + 1, 4.0f); // low-pass
    set(id::eqFirstFrequency + 1, 200.0f);
    set(id::eqFirstActivated + 1, 1.0f);
    set(id::eqFirstEnabled + 1, 1.0f);
    auto quiet = silence(static_cast<int>(rate / 4));
    // The band first has to settle at 200 Hz, because that is the old value a glide would start
    // from. The frequency then changes only while the band is inactive, with a quarter of a second
    // for each switch to finish.
    run(quiet);
    set(id::eqFirstActivated + 1, 0.0f);
    run(quiet);
    set(id::eqFirstFrequency + 1, 8000.0f);
    run(quiet);
    set(id::eqFirstActivated + 1, 1.0f);
    // 512 samples hold a single whole window at either rate, so the level read below is that of
    // the band's very first moments.
    auto x = sine(512, 1000.0, rate, 0.25f);
    run(x);
    // The first 10 ms: a band gliding in from 200 Hz would hold the sine down at its start.
    EXPECT_NEAR(windowLevels(x[0], rate, 0.25f).front(), 0.0f, 0.3f) << "an 8 kHz low-pass passes 1 kHz";
}

TEST_P(EffectsRackTest, AStateThatChangesTwoBandsCrossfadesOnceWithoutAStep)
{
    set(id::eqOn, 1.0f);
    set(id::eqFirstGain, 12.0f);
    set(id::eqFirstType + 1, 2.0f);
    set(id::eqFirstFrequency + 1, 200.0f);
    set(id::eqFirstGain + 1, 12.0f);
    set(id::eqFirstActivated + 1, 1.0f);
    set(id::eqFirstEnabled + 1, 1.0f);
    const int n = static_cast<int>(rate * 0.6);
    auto x = sine(n, 300.0, rate, 0.25f);
    // The signal is captured by reference, so each call measures what the vector holds at that
    // time. A sample is compared with the one before it, so the index starts at 1 at the lowest,
    // and a range starting at the load also covers the step across it.
    const auto maxStep = [&](size_t from, size_t to)
    {
        float m = 0.0f;
        for (size_t i = std::max<size_t>(from, 1); i < to; ++i)
            m = std::max(m, std::abs(x[0][i] - x[0][i - 1]));
        return m;
    };
    const auto loadAt = static_cast<size_t>(rate * 0.3);
    // One continuous sine is cut in two so that the state can be loaded between the halves. The
    // second half is still unprocessed when it is copied out below, and both outputs are put back
    // in place so that the seam is measured too.
    Channels before { std::vector<float>(x[0].begin(), x[0].begin() + static_cast<long>(loadAt)),
                      std::vector<float>(x[1].begin(), x[1].begin() + static_cast<long>(loadAt)) };
    run(before);
    std::copy(before[0].begin(), before[0].end(), x[0].begin());
    // Both bands change type in one state: a low-pass at 1 kHz and a high-pass at 200 Hz.
    juce::XmlElement state("QEF_STATE");
    for (const auto& [name, value] : { std::pair { "FX-EQ-FilterType1", "4" }, std::pair { "FX-EQ-FilterType2", "0" } })
    {
        auto* p = state.createNewChildElement("Parameter");
        p->setAttribute("Name", name);
        p->setAttribute("Value", value);
    }
    rig.params.loadState(state);
    Channels after { std::vector<float>(x[0].begin() + static_cast<long>(loadAt), x[0].end()),
                     std::vector<float>(x[1].begin() + static_cast<long>(loadAt), x[1].end()) };
    run(after);
    std::copy(after[0].begin(), after[0].end(), x[0].begin() + static_cast<long>(loadAt));
    // A settled sine has steps of its own, so the yardstick is the larger of those before the load
    // and those at the very end. The stretches are chosen to lie behind the start-up switch and
    // behind the crossfade of the load; a click would exceed them.
    const float steady = std::max(maxStep(loadAt / 2, loadAt), maxStep(x[0].size() - loadAt / 4, x[0].size()));
    EXPECT_LE(maxStep(loadAt, x[0].size()), steady * 1.1f);
}

TEST_P(EffectsRackTest, SoloingAPeakBandListensBetweenItsEdges)
{
    set(id::eqOn, 1.0f);
    fx.eq.setSoloInstanceIndex(0);
    auto x = silence(512);
    // A block runs after the band is chosen, before the solo filter is looked at.
    run(x);
    auto* solo = dynamic_cast<const BandPassFilter*>(fx.eq.getSoloFilter());
    // The cast gives null if the solo filter is of another kind, so the test has to stop here
    // before it is used.
    ASSERT_NE(solo, nullptr);
    const auto& p = solo->getObject()->getParams();
    // The band at 1 kHz has its edges at 618.034 and 1618.034 Hz: their geometric mean is 1000 Hz
    // and they are 1000 Hz apart. The band-pass is centred on the arithmetic mean instead,
    // 1118.034 Hz. Parameters are looked up by id because their position depends on the filter
    // design.
    EXPECT_NEAR(p[solo->getObject()->findParamId(Dsp::idFrequency)], (618.034 + 1618.034) / 2.0, 0.01);
    EXPECT_NEAR(p[solo->getObject()->findParamId(Dsp::idBandwidthHz)], 1000.0, 0.01);
    EXPECT_EQ(p[solo->getObject()->findParamId(Dsp::idOrder)], 4.0);
}

TEST_P(EffectsRackTest, ReverbInputGainAndPreDelay)
{
    set(id::reverbOn, 1.0f);
    // The two levels add up to −1 dB, a factor of 0.891.
    EXPECT_NEAR(fx.reverb.getInputGain(), 0.891f, 0.001f); // send −12 dB, hall +11 dB
    set(id::reverbPreDelay, 100.0f);
    fx.serviceNow();
    auto x = silence(static_cast<int>(rate / 2));
    x[0][0] = x[1][0] = 1.0f;
    run(x);
    const auto preDelay = static_cast<size_t>(0.1 * rate);
    // The range starts at 1 to leave out the dry impulse and stops 64 samples short of the
    // pre-delay as a margin. Up to there the output must be exactly zero.
    EXPECT_EQ(peakOf(x[0], 1, preDelay - 64), 0.0f);
    EXPECT_GT(peakOf(x[0], preDelay, x[0].size()), 0.001f);
}

TEST_P(EffectsRackTest, SwitchingTheRackOffLetsTheReverbFadeThenPassesTheBlockUnchanged)
{
    set(id::reverbOn, 1.0f);
    auto x = sine(static_cast<int>(rate / 2), 300.0, rate, 0.5f);
    run(x);
    set(id::fxOn, 0.0f);
    auto y = sine(static_cast<int>(rate / 2), 300.0, rate, 0.5f);
    const auto dry = y;
    run(y);
    const auto fadeEnd = static_cast<size_t>(0.1 * rate) + 512;
    // The dry sine peaks at 0.5, so whatever the first block has above that comes from the reverb.
    EXPECT_GT(peakOf(y[0], 0, 512) - 0.5f, 0.001f) << "the tail still sounds at first";
    // The comparison is exact on purpose: once the fade is over, the rack may not touch the
    // samples at all.
    for (size_t i = fadeEnd; i < y[0].size(); ++i)
        ASSERT_EQ(y[0][i], dry[0][i]) << i;
    EXPECT_FALSE(fx.reverb.isFadingOut());
}

TEST_P(EffectsRackTest, MonoBlocksPassAndLongBlocksMatchShortOnes)
{
    set(id::reverbOn, 1.0f);
    set(id::delayOn, 1.0f);
    set(id::compressorOn, 1.0f);
    auto mono = sine(2048, 200.0, rate, 0.5f);
    const auto dry = mono[0];
    float* channel[1] = { mono[0].data() };
    // With one channel the block must come out bit for bit as it went in, although three effects
    // are on.
    rig.configurator.configInstFX1(channel, 1, 2048, &fx);
    EXPECT_EQ(mono[0], dry);

    NXFxModuleV1 other { &rig.instrument, &rig.params };
    other.reInit(false);
    // The parameter list now reaches the second rack: it takes the same settings.
    for (int k = id::fxOn; k <= id::reverbSend; ++k)
        set(k, rig.params.getParameter(k));
    fx.serviceNow();
    other.serviceNow();
    auto a = sine(4096, 200.0, rate, 0.5f), b = a;
    run(a, 1024);
    for (int done = 0; done < 4096; done += 256)
    {
        float* channels[2] = { b[0].data() + done, b[1].data() + done };
        other.process(channels, 2, 256);
    }
    // The first rack ran through the configurator in blocks of 1024, the second directly in blocks
    // of 256. A small tolerance is left, as the two are not required to agree to the bit.
    for (size_t i = 0; i < a[0].size(); ++i)
        ASSERT_NEAR(a[0][i], b[0][i], 1e-4f) << i;
}

TEST_P(EffectsRackTest, CompressorTimeConstantsFollowTheirParameters)
{
    set(id::compressorAttack, 5.0f);
    set(id::compressorRelease, 500.0f);
    set(id::compressorDetectorAttack, 0.2f);
    // The smoother's constants are multiples of the parameters: 5 × 4 = 20 for the attack and 500
    // × 2.5 = 1250 for the release. The detector's attack is taken as it is and compared with a
    // tolerance, because 0.2 as a float is not 0.2 as a double.
    EXPECT_DOUBLE_EQ(fx.compressor.manualSmoother.attack.getTc(), 20.0);
    EXPECT_DOUBLE_EQ(fx.compressor.manualSmoother.release.getTc(), 1250.0);
    EXPECT_NEAR(fx.compressor.peakDetector.attack.getTc(), 0.2, 1e-6);
}

/** Times every thread of the process but the caller's went to sleep (its voluntary context
    switches: a thread preempted by a busy machine did not wake of its own), by thread id. */
std::map<juce::String, long> otherThreadsSwitches()
{
    std::map<juce::String, long> switches;
    const auto self = juce::String(static_cast<long>(gettid()));
    // Linux lists each thread of the process here as a directory named by its id, which is why the
    // caller's own id is kept as text.
    for (const auto& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
    {
        juce::StringArray lines;
        lines.addLines(task.getChildFile("status").loadFileAsString());
        long count = 0;
        // Matching the start of the line keeps out the nonvoluntary counter, whose name contains
        // this one. A thread that ended since the listing leaves an empty text and counts as 0.
        for (const auto& line : lines)
            if (line.startsWith("voluntary_ctxt_switches:"))
                count += line.fromFirstOccurrenceOf(":", false, false).trim().getLargeIntValue();
        if (task.getFileName() != self)
            switches[task.getFileName()] = count;
    }
    return switches;
}

TEST_P(EffectsRackTest, AnIdleRackAndItsConvolutionLoaderSleepBetweenBlocks)
{
    // An instance that plays nothing: the rack with every effect on, three convolutions that have
    // built their responses, blocks coming at the pace of 256 frames. Only what is due wakes a
    // worker, so their threads wake a few times a second, not hundreds.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
    GTEST_SKIP() << "ThreadSanitizer's own thread wakes about ten times a second in every process";
#endif
#endif
    for (const int on : { id::fxOn, id::reverbOn, id::compressorOn, id::delayOn, id::eqOn })
        set(on, 1.0f);
    std::vector<std::unique_ptr<ConvolutionProcessor>> convolutions;
    for (int k = 0; k < 3; ++k)
    {
        // The vector holds pointers, so a processor stays where it is when the vector grows.
        auto& c = *convolutions.emplace_back(
            std::make_unique<ConvolutionProcessor>(ZorvIR::RoomRecto87_wav, ZorvIR::RoomRecto87_wavSize));
        c.setSampleRate(static_cast<float>(GetParam()));
        c.setMaximumBlockSize(256);
    }
    auto block = silence(256);
    const auto playIdle = [&](double seconds)
    {
        for (int b = 0; b < static_cast<int>(seconds * GetParam() / 256); ++b)
        {
            run(block, 256);
            for (auto& c : convolutions)
                c->process(256, block[0].data());
            // A block of 256 frames lasts 5804 µs at 44.1 kHz and 5333 µs at 48 kHz. The time
            // spent processing comes on top, so the pace is slightly slower than real time.
            std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int>(256e6 / GetParam())));
        }
    };
    fx.serviceNow();
    // The warm-up lets the work of starting up finish before the first count is taken.
    playIdle(0.3);
    const auto before = otherThreadsSwitches();
    playIdle(1.0);
    long wakeUps = 0;
    // Only threads found in both counts are compared, since a new one has no earlier value to
    // subtract. One second is 172 blocks at 44.1 kHz, so a single worker woken by each block would
    // already be far over the limit.
    for (const auto& [task, switches] : otherThreadsSwitches())
        if (const auto earlier = before.find(task); earlier != before.end())
            wakeUps += switches - earlier->second;
    EXPECT_LE(wakeUps, 20) << "wake-ups in a second of idle blocks";
}

INSTANTIATE_TEST_SUITE_P(Rates, EffectsRackTest, ::testing::Values(44100.0, 48000.0));

TEST(ReverbResponse, RoomSize74KeepsTheFirstPartAndLowersTheRestBy24Db)
{
    NXReverbV1 reverb;
    auto& hall = *reverb.responses[2];
    BiquadFilter shelf;
    hall.reshape(74, &shelf, false, &shelf, false);
    const int l = hall.base.getNumSamples() - hall.area;
    // The first part is 74 × 0.95 / 75 + 0.05 = 0.9873 of the response behind its lead-in, so the
    // lowered rest is only its last 1.3 percent.
    const int n = static_cast<int>(l * (74 * 0.95 / 75 + 0.05));
    // One point lies just behind the boundary and one near the end. Samples that are zero in the
    // base are passed over because they have no ratio. The expected 0.0630957 is −24 dB.
    for (int i : { hall.area + n + 10, hall.area + l - 100 })
        if (hall.base.getSample(0, i) != 0.0f)
            EXPECT_NEAR(hall.processed.getSample(0, i) / hall.base.getSample(0, i), 0.0630957f, 1e-5f);
    const int early = hall.area + n / 2;
    EXPECT_NEAR(hall.processed.getSample(0, early) / hall.base.getSample(0, early), 1.0316f, 0.01f);
}

TEST(ReverbResponse, ABadUserFileKeepsThePreviousResponseAndSaysSo)
{
    NXReverbV1 reverb;
    const auto file = juce::File::createTempFile(".wav");
    file.replaceWithText("RIFF\x10\0\0\0WAVEjunk");
    reverb.setIRType(NXReverbV1::userType);
    reverb.loadUserIR(file.getFullPathName());
    // The checks come after this call, when the worker's share of the load has been done on the
    // test's thread.
    reverb.service();
    // These are EXPECTs, not ASSERTs, so the temporary file is deleted even when one of them
    // fails.
    EXPECT_EQ(reverb.responses.size(), 4u);
    EXPECT_TRUE(reverb.getUserIRStatus().contains(file.getFileName()));
    file.deleteFile();
}

TEST(EqAnalyser, GridAndABinCentredSineReadsHalfTheFftSizeTimesItsAmplitude)
{
    NXEQHistory analyser;
    EXPECT_EQ(analyser.interpolator.fftSize, 2048);
    EXPECT_EQ(analyser.preInput->hop, 2940);
    EXPECT_EQ(analyser.interpolator.crossoverBin, 232);
    const int bin = analyser.interpolator.pointBins[450]; // above the spline's range
    // A frequency on a bin's centre completes a whole number of periods in 2048 samples, so the
    // peak falls on that bin and not between two. The signal is 40 hops long.
    auto x = sine(2940 * 40, bin * 44100.0 / 2048.0, 44100.0, 0.5f);
    const float* channels[1] = { x[0].data() };
    std::vector<EQHistoryData> pre(501), post(501);
    for (size_t done = 0; done < x[0].size(); done += 512)
    {
        // The channel pointers stay at the start of the signal and the offset tells where the
        // block begins.
        analyser.updateHistory(channels, 1, static_cast<int>(done),
                               static_cast<int>(std::min<size_t>(512, x[0].size() - done)), true);
        analyser.getHistoryData(pre, post);
    }
    // Several display points may share a bin, so the search can end before point 450, but no
    // later, since the bin was taken from there.
    const auto k = static_cast<size_t>(
        std::find(analyser.interpolator.pointBins.begin(), analyser.interpolator.pointBins.end(), bin) -
        analyser.interpolator.pointBins.begin());
    ASSERT_LT(k, 501u);
    EXPECT_NEAR(pre[k].magnitude, 0.5f * 2048 / 2, 0.5f * 2048 / 2 * 0.02f);
}

TEST(EqAnalyser, NaNsInTheSignalAreDroppedNotThrown)
{
    NXEQHistory analyser;
    std::vector<float> x(2940 * 2, std::nanf(""));
    const float* channels[1] = { x.data() };
    // Two hops, 5880 samples, are more than one transform of 2048 needs, so the NaNs do reach the
    // analysis. The read below must then report that there is nothing to show.
    EXPECT_NO_THROW(analyser.updateHistory(channels, 1, 0, static_cast<int>(x.size()), true));
    std::vector<EQHistoryData> pre(501), post(501);
    EXPECT_FALSE(analyser.getHistoryData(pre, post));
}
} // namespace

TEST(Compressor, TheBlockProcedureGivesWhatThePerSampleGainComputersGiveToTheBit)
{
    // Swelling noise through each of the four modes, in blocks of odd lengths (across the
    // procedure's inner runs), against the per-sample computers one sample at a time.
    std::vector<float> left(3000), right(3000);
    juce::Random random(11);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // The level climbs from 0.02 to about 0.82 over 1000 samples and then drops back, three
        // times in all, so the gain has to both fall and recover.
        const float swell = 0.02f + 0.8f * static_cast<float>(i % 1000) / 1000.0f;
        left[i] = swell * (random.nextFloat() - 0.5f), right[i] = swell * (random.nextFloat() - 0.5f);
    }
    using Computer = double (CompCore::*)(double) noexcept;
    // Each row pairs the switches for the block procedure with the per-sample computer that must
    // match them; a wrong pairing would compare two different modes.
    const std::tuple<bool, bool, Computer> modes[] = { { false, false, &CompCore::processManualRelPeak },
                                                       { false, true, &CompCore::processManualRelRms },
                                                       { true, false, &CompCore::processAutoRelPeak },
                                                       { true, true, &CompCore::processAutoRelRms } };
    for (const auto& [automatic, rms, computer] : modes)
    {
        NXCompressorV1 block, sample;
        for (auto* c : { &block, &sample })
        {
            c->setAutoRelease(automatic);
            c->setRmsDetection(rms);
            c->setAutoGain(automatic);
            // The per-sample instance needs this call as well: it is driven only through its gain
            // computer from here on and would not pick up a table otherwise. With no frames the
            // null channels are not read.
            c->process(0, nullptr, nullptr); // takes the first table
        }
        std::vector<float> expectedLeft = left, expectedRight = right;
        for (size_t i = 0; i < left.size(); ++i)
        {
            // One gain serves both channels, driven by the louder of the two, so the stereo image
            // does not shift.
            const float larger = std::max(std::abs(left[i]), std::abs(right[i]));
            // The cast comes before the multiplication so that the square is formed in double.
            // Squaring in float would round differently, and the comparison is to the bit.
            const double g = (sample.*computer)(rms ? static_cast<double>(larger) * larger : larger);
            expectedLeft[i] = static_cast<float>(left[i] * g);
            expectedRight[i] = static_cast<float>(right[i] * g);
        }
        std::vector<float> outLeft = left, outRight = right;
        size_t start = 0;
        // The sizes add up to 3000, which the assertion below checks in case the list is changed.
        for (const int n : { 1, 63, 130, 512, 294, 500, 500, 500, 500 })
        {
            block.process(n, outLeft.data() + start, outRight.data() + start);
            start += static_cast<size_t>(n);
        }
        ASSERT_EQ(start, left.size());
        EXPECT_EQ(outLeft, expectedLeft) << automatic << rms;
        EXPECT_EQ(outRight, expectedRight) << automatic << rms;
        // Guards against an empty success: if neither side changed the signal, the two comparisons
        // above would pass as well.
        EXPECT_NE(outLeft, left) << automatic << rms;
    }
}
