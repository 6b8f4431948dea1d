#include "GuitarAmpRealtime.h"
#include "AmpChainRealtime.h"
#include "AudioThreadCounter.h"
#include "dsp/stage/NXGuitarAmpModule.h"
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
    changes; appends the left output to heard when given. */
void countedBlock(GuitarAmp& g, long& position, double rate, int n, const std::function<void()>& automate,
                  AudioThreadCounts& total, std::vector<float>* heard = nullptr)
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
    if (heard != nullptr)
        heard->insert(heard->end(), left.begin(), left.begin() + n);
}

float largestStep(const std::vector<float>& audio, size_t from)
{
    float largest = 0.0f;
    for (size_t i = std::max<size_t>(from, 1); i < audio.size(); ++i)
        largest = std::max(largest, std::abs(audio[i] - audio[i - 1]));
    return largest;
}

/** The largest step between neighbouring samples that any head makes on the tone on its own,
    settled, behind each pedal or none, with the pedal knobs as the heads' assignments leave them:
    a crossfade only mixes two such sounds, so it stays within this (plus its own slope). */
float largestSteadyStep(double rate)
{
    GuitarAmp g(rate, automatedBlockSize);
    AudioThreadCounts ignored;
    long position = 0;
    const auto play = [&](double seconds, const std::function<void()>& automate, std::vector<float>* heard)
    {
        for (int done = 0; done < static_cast<int>(seconds * rate); done += automatedBlockSize)
            countedBlock(
                g, position, rate, automatedBlockSize, done == 0 ? automate : [] {}, ignored, heard);
    };
    for (const int head : { 0, 1, 2, 5, 4, 3 }) // every assignment has set its pedal's knobs
        play(
            0.3, [&] { g.list.setParameter(id::ampTypeIndex, static_cast<float>(head)); }, nullptr);
    float largest = 0.0f;
    for (int head = 0; head < 6; ++head)
        for (int pedal = -1; pedal < NXGuitarPedalModule::numPedals; ++pedal)
        {
            play(
                0.45,
                [&]
                {
                    g.list.setParameter(id::ampTypeIndex, static_cast<float>(head));
                    g.amp.post<&SwitchableAmpProcessor::setEnabled>(g.amp.pedalModule_, pedal >= 0 ? 1.0f : 0.0f);
                    g.amp.post<&NXGuitarPedalModule::selectPedal>(g.amp.pedalModule_,
                                                                  static_cast<float>(std::max(pedal, 0)));
                },
                nullptr);
            std::vector<float> heard;
            play(
                0.25, [] {}, &heard);
            largest = std::max(largest, largestStep(heard, 0));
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
    for (int block = 0; block < blocks; ++block)
    {
        const int n = blockSize > 0 ? blockSize : 1 + random.nextInt(maximum);
        int chosen[3];
        float values[3];
        for (int a = 0; a < 3; ++a)
        {
            chosen[a] = ids[static_cast<size_t>(block * 3 + a) % ids.size()]; // every id in turn
            values[a] = random.nextFloat() * 14.0f - 2.0f;                    // beyond every range too
        }
        countedBlock(
            g, position, rate, n,
            [&]
            {
                for (int a = 0; a < 3; ++a)
                    g.list.setParameter(chosen[a], values[a]);
            },
            total);
    }
    return reportRun(rate, blockSize, blocks, total, "guitar amp: every amp parameter");
}

long automateTheAmpTypeEveryBlock(double rate)
{
    GuitarAmp g(rate, automatedBlockSize);
    juce::Random random(7);
    AudioThreadCounts total;
    long position = 0;
    std::vector<float> heard;
    heard.reserve(static_cast<size_t>(automatedBlocks * automatedBlockSize));
    for (int block = 0; block < automatedBlocks; ++block)
    {
        const float type = static_cast<float>(random.nextInt(6));
        countedBlock(
            g, position, rate, automatedBlockSize, [&] { g.list.setParameter(id::ampTypeIndex, type); }, total, &heard);
    }
    const long findings =
        reportRun(rate, automatedBlockSize, automatedBlocks, total, "guitar amp: amp type every block");
    // Past the amp's own 0.4 s switch-on fade.
    const float switching = largestStep(heard, static_cast<size_t>(0.5 * rate));
    const float steady = largestSteadyStep(rate);
    const bool clicks = switching > 1.1f * steady;
    std::cout << "         largest step " << switching << " while the amp type changed every block, " << steady
              << " from any head and pedal on its own" << (clicks ? ": a click" : "") << std::endl;
    return findings + (clicks ? 1 : 0);
}
} // namespace

long checkGuitarAmp()
{
    long findings = 0;
    for (const auto& [rate, blockSize] :
         ratesAndBlocks({ 44100.0, 96000.0 }, { 64, 512, 0 }, { { 44100.0, 64 }, { 96000.0, 0 } }))
        findings += driveEveryAmpParameter(rate, blockSize);
    findings += automateTheAmpTypeEveryBlock(44100.0);
    return findings;
}
