#include "GuitarAmpRealtime.h"
#include "AmpChainRealtime.h"
#include "AudioThreadCounter.h"
#include "dsp/NXGuitarAmpModule.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "params/QOMParameterList.h"
#include <iomanip>
#include <iostream>

namespace id = QOMParamId;

namespace
{
constexpr int automatedBlocks = 10000;
constexpr int automatedBlockSize = 64;

/** The amp module and its parameter list as the processor holds them, prepared and switched on. */
struct GuitarAmp
{
    explicit GuitarAmp(double rate, int maximumBlock)
    {
        list.initParams();
        amp.reset();
        amp.setSampleRate(static_cast<float>(rate));
        amp.setMaximumBlockSize(maximumBlock);
        list.firstPreparation = 1;
        list.setParameter(id::ampEnabled, 1.0f);
    }

    NXInstrument instrument { 4096, NXSamplePool::getInstance(), nullptr };
    QOMParameterList list { nullptr, &instrument, nullptr };
    NXGuitarAmpModule amp { &instrument, &list };
};

/** Every id of the amp section: switch, model, heads, channels and modes, cabinet and channel mix,
    solo and mute, pre-overdrive and pedal records. */
std::vector<int> ampParameterIds()
{
    std::vector<int> ids;
    for (int k = id::ampEnabled; k <= id::cabinetDIInverted; ++k)
        ids.push_back(k);
    for (int k = id::firstChannelSolo; k <= id::lastPedal; ++k)
        ids.push_back(k);
    return ids;
}

/** A guitar-like test tone: a low note and its fifth with a few harmonics. */
float tone(long i, double rate)
{
    const double t = static_cast<double>(i) / rate, w = 2.0 * juce::MathConstants<double>::pi;
    return static_cast<float>(0.25 * std::sin(w * 82.4 * t) + 0.15 * std::sin(w * 123.5 * t) +
                              0.08 * std::sin(w * 329.6 * t));
}

/** Processes n samples of the tone inside a counting scope, after the audio thread's parameter
    changes; returns the largest step between neighbouring output samples (last carries over). */
float countedBlock(GuitarAmp& g, long& position, double rate, int n, const std::function<void()>& automate,
                   AudioThreadCounts& total, float& last)
{
    static std::vector<float> left(4096), right(4096);
    for (int i = 0; i < n; ++i)
        left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] = tone(position + i, rate);
    position += n;
    float* channels[2] = { left.data(), right.data() };
    threadCounts() = {};
    {
        CountingScope audioThread;
        automate();
        g.amp.process(n, channels);
    }
    const auto counts = threadCounts();
    total.allocations += counts.allocations;
    total.frees += counts.frees;
    total.locks += counts.locks;
    float largest = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        largest = std::max(largest, std::abs(left[static_cast<size_t>(i)] - last));
        last = left[static_cast<size_t>(i)];
    }
    return largest;
}

long driveEveryAmpParameter(double rate, int blockSize)
{
    constexpr int blocks = 3000;
    const int maximum = blockSize > 0 ? blockSize : 1024;
    GuitarAmp g(rate, maximum);
    const auto ids = ampParameterIds();
    juce::Random random(static_cast<juce::int64>(rate) + maximum);
    AudioThreadCounts total;
    long position = 0;
    float last = 0.0f;
    for (int block = 0; block < blocks; ++block)
    {
        const int n = blockSize > 0 ? blockSize : 1 + random.nextInt(maximum);
        int chosen[3];
        float values[3];
        for (int a = 0; a < 3; ++a)
        {
            chosen[a] = ids[static_cast<size_t>(block * 3 + a) % ids.size()]; // every id in turn
            values[a] = random.nextFloat() * 14.0f - 2.0f;                     // beyond every range too
        }
        countedBlock(g, position, rate, n, [&] {
            for (int a = 0; a < 3; ++a)
                g.list.setParameter(chosen[a], values[a]);
        }, total, last);
    }
    return reportRun(rate, blockSize, blocks, total, "guitar amp: every amp parameter");
}

/** The largest step each head makes on the tone alone, settled: what a switch may reach. */
float largestHeadStep(double rate)
{
    float largest = 0.0f;
    for (int head = 0; head < 6; ++head)
    {
        GuitarAmp g(rate, automatedBlockSize);
        g.list.setParameter(id::ampTypeIndex, static_cast<float>(head));
        AudioThreadCounts ignored;
        long position = 0;
        float last = 0.0f;
        for (int block = 0; block < static_cast<int>(rate) / automatedBlockSize; ++block)
        {
            const float step = countedBlock(g, position, rate, automatedBlockSize, [] {}, ignored, last);
            if (block * automatedBlockSize > rate * 0.5) // past the amp's own switch-on fade
                largest = std::max(largest, step);
        }
    }
    return largest;
}

long automateTheAmpTypeEveryBlock(double rate)
{
    const float headStep = largestHeadStep(rate);
    GuitarAmp g(rate, automatedBlockSize);
    juce::Random random(7);
    AudioThreadCounts total;
    long position = 0;
    float last = 0.0f, largest = 0.0f;
    for (int block = 0; block < automatedBlocks; ++block)
    {
        const float type = static_cast<float>(random.nextInt(6));
        const float step = countedBlock(g, position, rate, automatedBlockSize,
                                        [&] { g.list.setParameter(id::ampTypeIndex, type); }, total, last);
        if (block * automatedBlockSize > rate * 0.5)
            largest = std::max(largest, step);
    }
    long findings = reportRun(rate, automatedBlockSize, automatedBlocks, total, "guitar amp: amp type every block");
    const bool clicks = largest > 1.25f * headStep;
    std::cout << "         largest step " << largest << " while switching, " << headStep
              << " from the heads alone" << (clicks ? ": a click" : "") << std::endl;
    return findings + (clicks ? 1 : 0);
}
} // namespace

long checkGuitarAmp()
{
    long findings = 0;
    for (const double rate : { 44100.0, 96000.0 })
        for (const int blockSize : { 64, 512, 0 })
            findings += driveEveryAmpParameter(rate, blockSize);
    findings += automateTheAmpTypeEveryBlock(44100.0);
    return findings;
}
