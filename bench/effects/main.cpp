// zorv-bench-effects: the cost of the effects rack.
//
//   zorv-bench-effects
//
// 1. The reverb with its 4.2 s large hall, 44.1 kHz stereo, at blocks of 64 and 256 frames: mean
//    nanoseconds per frame and the 99th-percentile block time as a share of the block's period,
//    beside zita-convolver on the same response (when the bench was built with it).
// 2. The whole rack (compressor, EQ with eight bands, delay with six taps, reverb) at blocks of 256:
//    nanoseconds per frame.
// Each figure runs over 20 s of noise after one second of warm-up.

#include "dsp/NXFxModuleV1.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "guitar/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "shell/KRLocalPluginController.h"
#include "shell/NXMidiKeyboardState.h"
#include "shell/NXPluginExtAPI.h"
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <vector>
#if ZORV_BENCH_ZITA
#include <zita-convolver.h>
#endif

namespace
{
constexpr double rate = 44100.0;
constexpr int largeHall = 3;

struct Figures
{
    double nsPerFrame = 0, p99Share = 0;
};

/** Runs block(n, channels) over 20 s of noise after a second of warm-up. */
Figures measure(int blockSize, const std::function<void(int, float* const*)>& block)
{
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    juce::Random random(7);
    const int warmUp = static_cast<int>(rate) / blockSize, blocks = 20 * warmUp;
    std::vector<double> times;
    times.reserve(static_cast<size_t>(blocks));
    for (int b = 0; b < warmUp + blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
            left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] = 0.5f * (random.nextFloat() - 0.5f);
        float* channels[2] = { left.data(), right.data() };
        const auto start = std::chrono::steady_clock::now();
        block(blockSize, channels);
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        if (b >= warmUp)
            times.push_back(ns);
    }
    Figures f;
    double total = 0;
    for (double t : times)
        total += t;
    f.nsPerFrame = total / (static_cast<double>(times.size()) * blockSize);
    std::sort(times.begin(), times.end());
    const double period = 1e9 * blockSize / rate;
    f.p99Share = times[static_cast<size_t>(0.99 * static_cast<double>(times.size()))] / period;
    return f;
}

void print(const char* name, int blockSize, const Figures& f)
{
    std::printf("%-34s %6d %12.1f %14.1f %%\n", name, blockSize, f.nsPerFrame, 100.0 * f.p99Share);
}

Figures reverbFigures(int blockSize)
{
    NXReverbV1 reverb;
    reverb.setIRType(largeHall);
    reverb.setReverbOn(true);
    reverb.service();
    std::vector<float> outL(static_cast<size_t>(blockSize)), outR(static_cast<size_t>(blockSize));
    float* out[2] = { outL.data(), outR.data() };
    return measure(blockSize, [&](int n, float* const* in) { reverb.process(in, out, 2, n); });
}

juce::AudioBuffer<float> largeHallResponse()
{
    NXReverbV1 reverb; // the same response, read the same way
    juce::AudioBuffer<float> response;
    reverb.responses[largeHall]->getProcessedAudioBuffer(response, reverb.responses[largeHall]->area);
    juce::AudioBuffer<float> copy; // a copy of a view would be another view
    copy.makeCopyOf(response);
    return copy;
}

/** The reverb's engine alone with another layout of partitions. */
Figures layoutFigures(int blockSize, int head, int largest, int growth)
{
    PartitionedConvolution engine(head, largest, growth);
    engine.load(largeHallResponse());
    std::vector<float> outL(static_cast<size_t>(blockSize)), outR(static_cast<size_t>(blockSize));
    float* out[2] = { outL.data(), outR.data() };
    return measure(blockSize, [&](int n, float* const* in) { engine.process(in, out, 2, n); });
}

#if ZORV_BENCH_ZITA
Figures zitaFigures(int blockSize)
{
    auto response = largeHallResponse();
    const auto length = static_cast<uint32_t>(response.getNumSamples());
    Convproc zita;
    zita.configure(2, 2, length, static_cast<uint32_t>(blockSize), static_cast<uint32_t>(std::max(64, blockSize)),
                   Convproc::MAXPART, 0.0f);
    for (uint32_t c = 0; c < 2; ++c)
        zita.impdata_create(c, c, 1, response.getWritePointer(static_cast<int>(c)), 0, static_cast<int32_t>(length));
    zita.start_process(0, 0);
    const auto figures = measure(blockSize, [&](int n, float* const* in) {
        for (uint32_t c = 0; c < 2; ++c)
            std::copy(in[c], in[c] + n, zita.inpdata(c));
        zita.process(true);
    });
    zita.stop_process();
    zita.cleanup();
    return figures;
}
#endif

struct NullApi : NXPluginExtAPI
{
    void setParameterFromGUI(int, float) override {}
    void setParameterFromAudio(int, float) override {}
    NXMidiKeyboardState& getKeyboardState() override { return keyboard; }
    bool setInstDir(const juce::String&) override { return false; }
    void saveStateToFile(const juce::String&) override {}
    bool loadStateFromFile(const juce::String&) override { return false; }
    void suspendAudioIO(bool) override {}
    bool isHostNonRealtime() override { return true; }
    void updateBpm(double, int) override {}
    NXMidiKeyboardState keyboard;
};

Figures rackFigures(int blockSize)
{
    namespace id = QOMParamId;
    NullApi api;
    NXInstrument instrument(4096, NXSamplePool::getInstance(), &api, 64, false);
    instrument.setSampleRate(static_cast<float>(rate));
    KRLocalPluginController controller(nullptr);
    QOMParameterList params(&api, &instrument, &controller);
    NXFxModuleV1 fx(&instrument, &params);
    params.initParams();
    fx.reInit(false);
    for (const int on : { id::fxOn, id::compressorOn, id::eqOn, id::delayOn, id::reverbOn })
        params.setParameter(on, 1.0f);
    params.setParameter(id::reverbType, largeHall);
    for (int b = 0; b < NXEQV1::numBands; ++b)
    {
        params.setParameter(id::eqFirstActivated + b, 1.0f);
        params.setParameter(id::eqFirstEnabled + b, 1.0f);
        params.setParameter(id::eqFirstFrequency + b, 60.0f * static_cast<float>(1 << b));
        params.setParameter(id::eqFirstGain + b, b % 2 == 0 ? 3.0f : -3.0f);
    }
    for (int t = 0; t < NXDelayV1::numTaps; ++t)
    {
        params.setParameter(id::delayFirstActivated + t, 1.0f);
        params.setParameter(id::delayFirstEnabled + t, 1.0f);
        params.setParameter(id::delayFirstTime + t, static_cast<float>(1 + t));
    }
    fx.updateBPM(120.0, 4);
    fx.serviceNow();
    return measure(blockSize, [&](int n, float* const* channels) { fx.process(const_cast<float**>(channels), 2, n); });
}
} // namespace

int main()
{
    std::printf("%-34s %6s %12s %16s\n", "", "block", "ns/frame", "p99 of period");
    for (const int blockSize : { 64, 256 })
    {
        print("reverb, 4.2 s large hall", blockSize, reverbFigures(blockSize));
#if ZORV_BENCH_ZITA
        print("zita-convolver, same response", blockSize, zitaFigures(blockSize));
#else
        std::printf("zita-convolver: not built (install libzita-convolver-dev and configure again)\n");
#endif
    }
    print("whole rack (comp, EQ 8, delay 6, reverb)", 256, rackFigures(256));
    if (const char* layouts = std::getenv("ZORV_BENCH_LAYOUTS"))
    {
        // Other layouts of the reverb's engine ("head,largest,growth;..."), to choose one by.
        for (const auto& layout : juce::StringArray::fromTokens(layouts, ";", ""))
        {
            const auto v = juce::StringArray::fromTokens(layout, ",", "");
            for (const int blockSize : { 64, 256 })
                print(("engine " + layout).toRawUTF8(), blockSize,
                      layoutFigures(blockSize, v[0].getIntValue(), v[1].getIntValue(), v[2].getIntValue()));
        }
    }
    return 0;
}
