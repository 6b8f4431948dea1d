// Fixed delays, the delay taps' lines and the lock-free display histories.

#include "dsp/effects/NXDelayV1.h"
#include "dsp/framework/CircularBuffer.h"
#include "dsp/framework/NXWaveSimple.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace
{
/** Pages of the line the system has backed. */
size_t residentPages(DelayLine& line)
{
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const auto bytes = static_cast<size_t>(line.size()) * sizeof(float);
    std::vector<unsigned char> pages((bytes + page - 1) / page);
    if (mincore(line.data(), bytes, pages.data()) != 0)
        return pages.size() + 1;
    return static_cast<size_t>(std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return (p & 1) != 0; }));
}

void processSeconds(NXDelayV1& delay, float rate, float seconds)
{
    std::vector<float> left(500, 0.5f), right(500, 0.5f), wetL(500), wetR(500), sendL(500), sendR(500);
    float* wet[2] = { wetL.data(), wetR.data() };
    float* send[2] = { sendL.data(), sendR.data() };
    for (int done = 0; done < static_cast<int>(rate * seconds); done += 500)
    {
        delay.applySettings();
        delay.process(500, left.data(), right.data(), wet, send);
    }
}

long minorFaultsOfThisThread()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

struct ImpulseRun
{
    std::vector<float> wetLeft;
    /** Pages the system backed for this thread inside the delay's calls. */
    long faults = 0;
};

/** The input on both channels, block by block as the effects chain runs them. */
ImpulseRun runInput(NXDelayV1& delay, const std::vector<float>& left)
{
    const size_t size = left.size();
    const std::vector<float> right = left;
    std::vector<float> wetRight(size), sendLeft(size), sendRight(size);
    ImpulseRun run { std::vector<float>(size) };
    for (size_t done = 0; done < size; done += 500)
    {
        const int n = static_cast<int>(std::min<size_t>(500, size - done));
        float* wet[2] = { run.wetLeft.data() + done, wetRight.data() + done };
        float* send[2] = { sendLeft.data() + done, sendRight.data() + done };
        const long before = minorFaultsOfThisThread();
        delay.applySettings();
        delay.process(n, left.data() + done, right.data() + done, wet, send);
        run.faults += minorFaultsOfThisThread() - before;
    }
    return run;
}

/** Frames of input with an impulse at the first. */
ImpulseRun runImpulse(NXDelayV1& delay, int frames)
{
    std::vector<float> input(static_cast<size_t>(frames));
    input[0] = 1.0f;
    return runInput(delay, input);
}

/** Where the run's echoes are. */
std::vector<size_t> echoesOf(const ImpulseRun& run)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < run.wetLeft.size(); ++i)
        if (run.wetLeft[i] != 0.0f)
            at.push_back(i);
    return at;
}

/** One tap alone, at full level without feedback, switched on. */
void switchOnFirstTap(NXDelayV1& delay, int units)
{
    delay.setWetLevel(0.0f);
    delay.setTapFeedback(0, 0.0f);
    delay.setTapTime(0, units);
    delay.setTapActivated(0, true);
    delay.setTapEnabled(0, true);
}

/** Page faults the audio thread may take for the block procedure's own few stack and buffer
    pages; a line's first write would take one a page: 188 for a tap's second at 48 kHz. Under a
    sanitizer the lines' shadow faults in at their first access: there the count is not ours. */
#if defined(ZORV_SANITIZED)
constexpr long strayFaults = std::numeric_limits<long>::max();
#else
constexpr long strayFaults = 2;
#endif
} // namespace

TEST(CircularBuffer, StereoDelayOfThreeSamples)
{
    CircularBufferStereo line(44100.0f, 0.0f);
    line.changeDelaySamples(3);
    float left[5] = { 1, 2, 3, 4, 5 }, right[5] = { 1, 2, 3, 4, 5 };
    float* channels[2] = { left, right };
    line.process(5, channels);
    for (const float* out : { left, right })
        EXPECT_EQ(std::vector<float>(out, out + 5), (std::vector<float> { 0, 0, 0, 1, 2 }));
}

TEST(CircularBuffer, LengthsFromTimesAndLinesNeverShrink)
{
    CircularBufferMono line(44100.0f, 0.001f);
    EXPECT_EQ(line.getLength(), 44);
    const std::pair<float, int> rows[] = { { 0.0001f, 4 }, { 0.0f, 1 } };
    for (const auto& [seconds, samples] : rows)
    {
        line.changeDelayTime(seconds);
        EXPECT_EQ(line.getLength(), samples);
    }
    line.changeDelaySamples(100);
    line.resize();
    line.changeDelaySamples(10);
    line.resize();
    EXPECT_EQ(line.line.size(), 100u);
    for (int i = 0; i < 10; ++i)
        line.process(static_cast<float>(i + 1));
    EXPECT_EQ(line.process(0.0f), 1.0f); // wraps at 10
}

TEST(NXWaveSimple, TheQueueHoldsThreeAndDropsTheRest)
{
    NXWaveHistory history(75.0f, -70.0f, 0.000316227757f);
    EXPECT_EQ(history.getValue(), -70.0f);
    for (const float peak : { 1.0f, 0.5f, 0.25f, 0.125f })
    {
        history.runningPeak = peak;
        history.insert();
    }
    EXPECT_EQ(history.getSize(), 3);
    EXPECT_EQ(history.runningPeak, 0.125f); // the fourth stays in the running value
    EXPECT_EQ(history.getValue(), 0.0f);
    EXPECT_NEAR(history.getValue(), -6.0206f, 1e-3f);
    NXWaveSend send;
    std::pair<float, float> pair;
    send.getValue(pair);
    EXPECT_EQ(pair, std::make_pair(-200.0f, -200.0f));
    NXGRHistory gr(75.0f, 1.0f);
    gr.runningMinimum = 0.0f;
    gr.insert();
    EXPECT_EQ(gr.getValue(), -100.0f);
}

TEST(NXWaveSimple, ValuesFallDueEverySamplesPerValueAcrossBlocks)
{
    NXWaveHistory history(75.0f, -70.0f, 0.0f);
    ASSERT_EQ(history.getSamplesPerValue(), 588);
    std::vector<int> points;
    points.reserve(8);
    const std::vector<int> expected[] = { {}, { 75 }, { 151 } };
    for (const auto& due : expected)
    {
        history.checkAndInsert(512, points);
        EXPECT_EQ(points, due);
    }
}

TEST(NXDelayCore, ABlockEchoesAsSampleBySampleDoesToTheBit)
{
    // Echoes shorter than a block (they wrap inside it) and longer, with feedback, both filters,
    // pan and volume; blocks of odd lengths.
    juce::Random random(5);
    std::vector<float> left(3000), right(3000);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = random.nextFloat() - 0.5f, right[i] = random.nextFloat() - 0.5f;
    for (const int grid : { 11, 2 }) // "32T" and "4" at 300 bpm: 183 and 2205 samples
    {
        NXDelayCore block, sample;
        for (auto* tap : { &block, &sample })
        {
            tap->grid = grid;
            tap->units = 1;
            tap->setBPM(300.0, 1);
            tap->feedback = 0.7f;
            tap->lowCutOn = tap->highCutOn = true;
            tap->setPan(40.0f);
            tap->volume = 0.7f;
        }
        std::vector<float> expectedLeft = left, expectedRight = right, outLeft(left.size()), outRight(left.size());
        for (size_t i = 0; i < left.size(); ++i)
            sample.process(expectedLeft[i], expectedRight[i]);
        size_t start = 0;
        for (const int n : { 1, 100, 512, 37, 300, 512, 512, 512, 514 })
        {
            block.processBlock(n, left.data() + start, right.data() + start, outLeft.data() + start,
                               outRight.data() + start);
            start += static_cast<size_t>(n);
        }
        ASSERT_EQ(start, left.size());
        EXPECT_EQ(outLeft, expectedLeft) << grid;
        EXPECT_EQ(outRight, expectedRight) << grid;
        EXPECT_EQ(block.position, sample.position) << grid;
    }
}

TEST(NXDelayCore, ARetimeOfAHeardTapFadesItsEchoesOutBeforeItClearsTheLines)
{
    // A steady echo (constant input, no feedback, "32" at 300 bpm: 275 samples), then a retime to
    // "16" (551 samples): the echo falls in a straight line to zero over 10 ms (441 samples), the
    // new, longer echo starts after its own time; a block gives to the bit what samples give.
    constexpr int fade = 441;
    NXDelayCore block, sample;
    for (auto* tap : { &block, &sample })
    {
        tap->grid = 5;
        tap->units = 1;
        tap->feedback = 0.0f;
        tap->setBPM(300.0, 1);
    }
    const int oldLength = block.length;
    std::vector<float> in(2000, 1.0f), outLeft(in.size()), outRight(in.size());
    std::vector<float> expected = in, expectedRight = in;
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (i == 300)
        {
            sample.grid = 4;
            sample.retimeAfterFade(300.0, 1);
        }
        sample.process(expected[i], expectedRight[i]);
    }
    size_t done = 0;
    for (const int n : { 300, 100, 37, 512, 1051 })
    {
        if (done == 300)
        {
            block.grid = 4;
            block.retimeAfterFade(300.0, 1);
            EXPECT_EQ(block.length, oldLength) << "the old echo plays on while it fades";
        }
        block.processBlock(n, in.data() + done, in.data() + done, outLeft.data() + done, outRight.data() + done);
        done += static_cast<size_t>(n);
    }
    EXPECT_EQ(outLeft, expected);
    EXPECT_EQ(outRight, expectedRight);
    const int newLength = block.length;
    EXPECT_EQ(newLength, 551);
    for (int i = 0; i < fade; ++i)
        EXPECT_FLOAT_EQ(outLeft[static_cast<size_t>(300 + i)], static_cast<float>(fade - 1 - i) / fade) << i;
    const auto cleared = static_cast<size_t>(300 + fade);
    for (size_t i = cleared; i < cleared + static_cast<size_t>(newLength); ++i)
        EXPECT_EQ(outLeft[i], 0.0f) << i;
    EXPECT_EQ(outLeft[cleared + static_cast<size_t>(newLength)], 1.0f);
}

TEST(NXDelayV1, LinesHoldTheEchoTheSettingsAskForAndGrowOffTheAudioThread)
{
    constexpr float rate = 48000.0f;
    NXDelayV1 delay;
    delay.reInit(rate);
    delay.updateBPM(120.0, 4);
    delay.setGrid(2); // "4": a quarter note is 0.5 s at 120 bpm
    delay.setTapActivated(0, true);
    delay.setTapEnabled(0, true);
    delay.setTapTime(0, 1);
    delay.setTapFeedback(0, 0.0f);
    delay.setWetLevel(0.0f);
    delay.service(true);
    delay.applySettings();
    const auto& tap = delay.taps[0];
    ASSERT_EQ(tap.length, 24000);
    EXPECT_LT(tap.capacity(), NXDelayCore::longestLength(rate)) << "no line for the longest echo";

    // Four quarter notes: the audio thread keeps the echo it has until the worker made longer lines.
    delay.setTapTime(0, 4);
    delay.applySettings();
    EXPECT_EQ(tap.length, 24000);
    delay.service(true);
    delay.applySettings();
    EXPECT_EQ(tap.length, 96000);
    EXPECT_EQ(tap.capacity(), 96000);

    // The longer echo sounds on time, from lines that held nothing before.
    std::vector<float> left(100000), right(100000);
    left[0] = right[0] = 1.0f;
    std::vector<float> wetLeft(left.size()), wetRight(left.size()), sendLeft(left.size()), sendRight(left.size());
    for (size_t done = 0; done < left.size(); done += 500)
    {
        float* wet[2] = { wetLeft.data() + done, wetRight.data() + done };
        float* send[2] = { sendLeft.data() + done, sendRight.data() + done };
        delay.process(500, left.data() + done, right.data() + done, wet, send);
    }
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_FLOAT_EQ(wetLeft[i], i == 96000 ? 1.0f : 0.0f) << i;
}

TEST(NXDelayV1, ATapHoldsNoneOfItsLineUntilItSoundsAndARetimeLeavesItSo)
{
    constexpr float rate = 48000.0f;
    NXDelayV1 delay;
    delay.reInit(rate);
    processSeconds(delay, rate, 1.5f);
    for (auto& tap : delay.taps)
    {
        ASSERT_GT(tap.capacity(), 10000);
        EXPECT_EQ(residentPages(tap.leftLine) + residentPages(tap.rightLine), 0u);
    }

    delay.setTapActivated(0, true);
    delay.setTapEnabled(0, true);
    delay.setTapTime(1, 1);    // a retime of a tap that never sounded
    delay.updateBPM(120.0, 1); // and of every tap, within the lines they have
    delay.service(false);      // the delay is not heard: nothing to back
    EXPECT_EQ(residentPages(delay.taps[0].leftLine), 0u);
    delay.service(true);
    processSeconds(delay, rate, 1.5f);
    EXPECT_GT(residentPages(delay.taps[0].leftLine), 0u);
    for (size_t t = 1; t < delay.taps.size(); ++t)
        EXPECT_EQ(residentPages(delay.taps[t].leftLine) + residentPages(delay.taps[t].rightLine), 0u) << t;
}

TEST(NXDelayV1, ATapSwitchedOnIsSilentUntilTheWorkerBackedItsLinesAndThenWritesThemWithoutAPageFault)
{
    // Its own lines of a second, or lines of two seconds the worker makes for it.
    constexpr float rate = 48000.0f;
    for (const int units : { 2, 4 })
    {
        NXDelayV1 delay;
        delay.reInit(rate);
        switchOnFirstTap(delay, units);
        const ImpulseRun before = runImpulse(delay, 2000);
        EXPECT_TRUE(echoesOf(before).empty()) << "silent, as a tap still off";
        EXPECT_EQ(delay.enabledCount, 1) << "counted as switched on";
        EXPECT_EQ(residentPages(delay.taps[0].leftLine) + residentPages(delay.taps[0].rightLine), 0u);

        delay.service(true);
        const int length = units * 24000;
        const ImpulseRun run = runImpulse(delay, length + 1000);
        EXPECT_EQ(delay.taps[0].length, length);
        EXPECT_EQ(echoesOf(run), std::vector<size_t> { static_cast<size_t>(length) }) << units;
        EXPECT_FLOAT_EQ(run.wetLeft[static_cast<size_t>(length)], 1.0f);
        EXPECT_LE(run.faults, strayFaults) << units;
    }
}

TEST(NXDelayV1, TheWorkerBacksATapsLinesWhileTheAudioThreadRunsTheDelay)
{
    constexpr float rate = 48000.0f;
    NXDelayV1 delay;
    delay.reInit(rate);
    switchOnFirstTap(delay, 2);
    std::thread worker([&delay] { delay.service(true); });
    runImpulse(delay, 48000);
    worker.join();
    const ImpulseRun run = runImpulse(delay, 49000);
    EXPECT_FLOAT_EQ(run.wetLeft[48000], 1.0f);
    EXPECT_LE(run.faults, strayFaults);
}

TEST(NXDelayV1, ASoundingTapRetimedToALongerEchoWritesOnlyBackedLines)
{
    // Half a second in lines of a second, heard; then a second (within the lines) or two (longer
    // lines the worker makes): the echo fades and the new one starts on backed pages.
    constexpr float rate = 48000.0f;
    for (const int units : { 2, 4 })
    {
        NXDelayV1 delay;
        delay.reInit(rate);
        switchOnFirstTap(delay, 1);
        delay.service(true);
        runInput(delay, std::vector<float>(30000, 0.5f));
        ASSERT_TRUE(delay.taps[0].sounded);
        delay.setTapTime(0, units);
        delay.service(true);
        const ImpulseRun run = runInput(delay, std::vector<float>(110000, 0.5f));
        EXPECT_EQ(delay.taps[0].length, units * 24000);
        EXPECT_FLOAT_EQ(run.wetLeft.back(), 0.5f) << "the new echo sounds";
        EXPECT_LE(run.faults, strayFaults) << units;
    }
}

TEST(NXDelayV1, ASoundingTapRetimedPastItsLinesFadesItsEchoOutOfThemWithoutAClick)
{
    // A steady echo of an eighth at 120 bpm in lines of a second, heard; then half a bar (within the
    // lines) or a whole bar (longer lines the worker makes, and frees the old ones meanwhile): the
    // old echo falls in steps of the fade to zero and the new one starts its own time after it.
    constexpr float rate = 48000.0f, level = 0.5f;
    const int fade = static_cast<int>(NXDelayCore::fadeSeconds * rate);
    for (const int units : { 4, 8 })
    {
        NXDelayV1 delay;
        delay.reInit(rate);
        delay.updateBPM(120.0, 4);
        delay.setGrid(3);
        switchOnFirstTap(delay, 1);
        delay.service(true);
        const std::vector<float> steady = runInput(delay, std::vector<float>(30000, level)).wetLeft;
        ASSERT_EQ(steady.back(), level);
        delay.setTapTime(0, units);
        delay.service(true);
        std::atomic<bool> stop { false };
        std::thread worker(
            [&]
            {
                while (!stop)
                    delay.service(true);
            });
        const int length = units * 12000;
        const ImpulseRun run = runInput(delay, std::vector<float>(static_cast<size_t>(fade + length + 1000), level));
        stop = true;
        worker.join();
        float step = std::abs(run.wetLeft.front() - steady.back());
        for (size_t i = 1; i < static_cast<size_t>(fade + length); ++i)
            step = std::max(step, std::abs(run.wetLeft[i] - run.wetLeft[i - 1]));
        RecordProperty("largestStep" + std::to_string(units), std::to_string(step));
        EXPECT_LE(step, level / static_cast<float>(fade) * 1.001f) << units;
        EXPECT_EQ(delay.taps[0].length, length);
        EXPECT_EQ(run.wetLeft[static_cast<size_t>(fade + length - 1)], 0.0f) << units;
        EXPECT_EQ(run.wetLeft[static_cast<size_t>(fade + length)], level) << units;
        EXPECT_LE(run.faults, strayFaults) << units;
    }
}
