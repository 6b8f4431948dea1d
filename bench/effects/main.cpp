// zorv-bench-effects: the cost of the effects rack.
//
//   zorv-bench-effects
//   ZORV_BENCH_LAYOUTS="64,16384,4;64,8192,2" zorv-bench-effects   (other engine layouts as well)
//   ZORV_BENCH_RACK_ONLY=64 zorv-bench-effects    (the rack alone at one block size, to profile it;
//                                                  ZORV_BENCH_SETUP=name: one of the rendered set-ups)
//   ZORV_BENCH_RENDER=folder zorv-bench-effects   (renders set-ups of the rack into the folder; run
//                                                  again after a change, it compares with them)
//
// 1. The reverb with its 4.2 s large hall, 44.1 kHz stereo, at blocks of 64 and 256 frames: mean
//    nanoseconds per frame and the 99th-percentile block time as a share of the block's period,
//    beside zita-convolver on the same response (when the bench was built with it). zita-convolver
//    runs its later partitions on threads of its own: the last column counts the CPU time of all
//    threads. An engine left without a response (a reverb never prepared, a response never
//    decoded) would time nothing: it gets no figure.
// 2. The whole rack (compressor, EQ with eight bands, delay with six taps, reverb) beside Guitarix's
//    LV2 effects hosted with lilv (compressor and graphic EQ, one per side, and the stereo digital
//    delay; the same with its stereo reverb on another line), and the ratios of our rack to both,
//    in wall time and in CPU time of all threads.
// Each figure runs over 20 s of noise after one second of warm-up; the best of three rounds, the
// contenders taking turns, so that a machine busy with other work disturbs all of them alike.

#include "FakeHost.h"
#include "PlainLv2Host.h"
#include "base/KRLocalPluginController.h"
#include "dsp/effects/NXFxModuleV1.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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
    double nsPerFrame = 0, p99Share = 0, cpuNsPerFrame = 0;
    /** False for an engine that had no response to convolve: its time says nothing. */
    bool measured = true;
};
using Contender = std::function<Figures(int blockSize)>;

/** The best of three rounds of each contender, taking turns. */
std::vector<Figures> bestOfRounds(int blockSize, const std::vector<Contender>& contenders)
{
    std::vector<Figures> best(contenders.size(), Figures { 1e30, 1e30, 1e30 });
    for (int round = 0; round < 3; ++round)
        for (size_t k = 0; k < contenders.size(); ++k)
        {
            const auto f = contenders[k](blockSize);
            best[k].nsPerFrame = std::min(best[k].nsPerFrame, f.nsPerFrame);
            best[k].p99Share = std::min(best[k].p99Share, f.p99Share);
            best[k].cpuNsPerFrame = std::min(best[k].cpuNsPerFrame, f.cpuNsPerFrame);
            best[k].measured = best[k].measured && f.measured;
        }
    return best;
}

/** Runs block(n, channels) over 20 s of noise after a second of warm-up. */
Figures measure(int blockSize, const std::function<void(int, float* const*)>& block)
{
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    juce::Random random(7);
    const int warmUp = static_cast<int>(rate) / blockSize, blocks = 20 * warmUp;
    std::vector<double> times;
    times.reserve(static_cast<size_t>(blocks));
    std::clock_t cpuStart = 0;
    for (int b = 0; b < warmUp + blocks; ++b)
    {
        if (b == warmUp)
            cpuStart = std::clock();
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
    f.cpuNsPerFrame =
        1e9 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / (static_cast<double>(blocks) * blockSize);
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
    if (!f.measured)
    {
        std::printf("%-46s %6d   no figure: the engine had no response\n", name, blockSize);
        return;
    }
    std::printf("%-46s %6d %10.1f %12.1f %% %12.1f\n", name, blockSize, f.nsPerFrame, 100.0 * f.p99Share,
                f.cpuNsPerFrame);
}

const Figures noResponse { 0, 0, 0, false };

Figures reverbFigures(int blockSize)
{
    NXReverbV1 reverb;
    reverb.setIRType(largeHall);
    reverb.setReverbOn(true);
    // The reverb loads its engines when it is prepared, as the rack prepares it for the host's rate.
    reverb.prepareToPlay(static_cast<float>(rate), blockSize);
    if (reverb.getResponseLength() == 0)
        return noResponse;
    std::vector<float> outL(static_cast<size_t>(blockSize)), outR(static_cast<size_t>(blockSize));
    float* out[2] = { outL.data(), outR.data() };
    return measure(blockSize, [&](int n, float* const* in) { reverb.process(in, out, 2, n); });
}

/** The large hall as the reverb's engine plays it at its defaults. */
juce::AudioBuffer<float> largeHallResponse()
{
    NXReverbV1 reverb;
    auto& hall = *reverb.responses[largeHall];
    hall.reshape(100, nullptr, false, nullptr, false);
    juce::AudioBuffer<float> view;
    hall.getProcessedAudioBuffer(view, hall.area);
    return PartitionedConvolution::playableResponse(view, hall.sampleRate, rate);
}

/** The reverb's engine alone with another layout of partitions. */
Figures layoutFigures(int blockSize, int head, int largest, int growth)
{
    PartitionedConvolution engine(head, largest, growth);
    engine.load(largeHallResponse());
    if (engine.getResponseLength() == 0)
        return noResponse;
    std::vector<float> outL(static_cast<size_t>(blockSize)), outR(static_cast<size_t>(blockSize));
    float* out[2] = { outL.data(), outR.data() };
    return measure(blockSize, [&](int n, float* const* in) { engine.process(in, out, 2, n); });
}

#if ZORV_BENCH_ZITA
Figures zitaFigures(int blockSize)
{
    auto response = largeHallResponse();
    const auto length = static_cast<uint32_t>(response.getNumSamples());
    if (length == 0)
        return noResponse;
    Convproc zita;
    zita.configure(2, 2, length, static_cast<uint32_t>(blockSize), static_cast<uint32_t>(std::max(64, blockSize)),
                   Convproc::MAXPART, 0.0f);
    for (uint32_t c = 0; c < 2; ++c)
        zita.impdata_create(c, c, 1, response.getWritePointer(static_cast<int>(c)), 0, static_cast<int32_t>(length));
    zita.start_process(0, 0);
    const auto figures = measure(blockSize,
                                 [&](int n, float* const* in)
                                 {
                                     for (uint32_t c = 0; c < 2; ++c)
                                         std::copy(in[c], in[c] + n, zita.inpdata(c));
                                     zita.process(true);
                                 });
    zita.stop_process();
    zita.cleanup();
    return figures;
}
#endif

/** One rack of the instrument's effects with its own parameter list, as the configurator runs it. */
struct Rack
{
    Rack()
    {
        instrument.setSampleRate(static_cast<float>(rate));
        params.initParams();
        fx.reInit(false);
    }
    void set(int parameter, float value) { params.setParameter(parameter, value); }

    zorvtest::FakeHost api { true };
    NXInstrument instrument { 4096, NXSamplePool::getInstance(), &api, 64, false };
    KRLocalPluginController controller { nullptr };
    QOMParameterList params { &api, &instrument, &controller };
    NXFxModuleV1 fx { &instrument, &params };
};

/** The measured rack: every effect on, eight peak bands of +-3 dB, six taps, the large hall. */
void setUpWholeRack(Rack& rack)
{
    namespace id = QOMParamId;
    for (const int on : { id::fxOn, id::compressorOn, id::eqOn, id::delayOn, id::reverbOn })
        rack.set(on, 1.0f);
    rack.set(id::reverbType, largeHall);
    for (int b = 0; b < NXEQV1::numBands; ++b)
    {
        rack.set(id::eqFirstActivated + b, 1.0f);
        rack.set(id::eqFirstEnabled + b, 1.0f);
        rack.set(id::eqFirstFrequency + b, 60.0f * static_cast<float>(1 << b));
        rack.set(id::eqFirstGain + b, b % 2 == 0 ? 3.0f : -3.0f);
    }
    for (int t = 0; t < NXDelayV1::numTaps; ++t)
    {
        rack.set(id::delayFirstActivated + t, 1.0f);
        rack.set(id::delayFirstEnabled + t, 1.0f);
        rack.set(id::delayFirstTime + t, static_cast<float>(1 + t));
    }
    rack.fx.updateBPM(120.0, 4);
}

/** Set-ups whose output a change that only saves time must leave as it was (ZORV_BENCH_RENDER). */
const std::vector<std::pair<const char*, std::function<void(Rack&)>>>& renderedSetUps()
{
    namespace id = QOMParamId;
    const auto only = [](Rack& rack, int effect)
    {
        rack.set(id::fxOn, 1.0f);
        for (const int on : { id::compressorOn, id::eqOn, id::delayOn, id::reverbOn })
            rack.set(on, on == effect ? 1.0f : 0.0f);
    };
    // The whole rack's settings with one effect on: what that effect costs inside the rack.
    const auto alone = [=](int effect)
    {
        return [=](Rack& rack)
        {
            setUpWholeRack(rack);
            only(rack, effect);
        };
    };
    static const std::vector<std::pair<const char*, std::function<void(Rack&)>>> setUps = {
        { "defaults", [](Rack& rack) { rack.set(id::fxOn, 1.0f); } },
        { "effects-off", [=](Rack& rack) { only(rack, -1); } },
        { "compressor", [=](Rack& rack) { only(rack, id::compressorOn); } },
        { "compressor-rms-auto",
          [=](Rack& rack)
          {
              only(rack, id::compressorOn);
              for (const int k : { 5, 6, 7 }) // RMS detection, auto gain, auto release
                  rack.set(id::compressorAttack + k, 1.0f);
          } },
        { "eq", alone(id::eqOn) },
        { "eq-mixed",
          [=](Rack& rack)
          {
              alone(id::eqOn)(rack);
              const int types[NXEQV1::numBands] = { 0, 1, 2, 2, 2, 2, 3, 4 }; // high-pass ... low-pass
              for (int b = 0; b < NXEQV1::numBands; ++b)
                  rack.set(id::eqFirstType + b, static_cast<float>(types[b]));
              rack.set(id::eqFirstOrder, 4.0f);
          } },
        { "delay", alone(id::delayOn) },
        { "delay-cuts",
          [=](Rack& rack)
          {
              alone(id::delayOn)(rack);
              for (int t = 0; t < NXDelayV1::numTaps; ++t)
              {
                  rack.set(id::delayFirstHighCutOn + t, t % 2 == 0 ? 1.0f : 0.0f);
                  rack.set(id::delayFirstLowCutOn + t, t < 3 ? 1.0f : 0.0f);
                  rack.set(id::delayFirstPan + t, -60.0f + 20.0f * static_cast<float>(t));
              }
          } },
        { "reverb", alone(id::reverbOn) },
        { "whole", setUpWholeRack },
    };
    return setUps;
}

Figures rackFigures(int blockSize, const std::function<void(Rack&)>& setUp = setUpWholeRack)
{
    Rack rack;
    setUp(rack);
    rack.fx.serviceNow();
    if (rack.fx.reverb.isOn() && rack.fx.reverb.getResponseLength() == 0)
        return noResponse;
    return measure(blockSize,
                   [&](int n, float* const* channels) { rack.fx.process(const_cast<float**>(channels), 2, n); });
}

/** Four seconds of noise in swells, quiet and loud (the compressor acts on both sides of its
    threshold), through a rack in blocks of the given size; interleaved. */
std::vector<float> render(const std::function<void(Rack&)>& setUp, int blockSize)
{
    Rack rack;
    setUp(rack);
    rack.fx.serviceNow();
    const int length = 4 * static_cast<int>(rate);
    std::vector<float> left(static_cast<size_t>(length)), right(left.size());
    juce::Random random(7);
    for (size_t i = 0; i < left.size(); ++i)
    {
        const float swell =
            0.02f + 0.5f * std::pow(std::sin(juce::MathConstants<float>::pi * static_cast<float>(i) / 22050.0f), 4.0f);
        left[i] = swell * (random.nextFloat() - 0.5f);
        right[i] = swell * (random.nextFloat() - 0.5f);
    }
    for (int done = 0; done < length; done += blockSize)
    {
        float* channels[2] = { left.data() + done, right.data() + done };
        rack.fx.process(channels, 2, std::min(blockSize, length - done));
    }
    std::vector<float> out;
    for (size_t i = 0; i < left.size(); ++i)
        out.insert(out.end(), { left[i], right[i] });
    return out;
}

/** ZORV_BENCH_RENDER=folder: writes each set-up's output there, or when the folder already holds
    one, prints how far the output moved from it (difference energy against the signal's, in dB). */
int renderSetUps(const juce::File& folder)
{
    folder.createDirectory();
    int moved = 0;
    for (const auto& [name, setUp] : renderedSetUps())
        for (const int blockSize : { 64, 1000 })
        {
            const auto out = render(setUp, blockSize);
            const auto file = folder.getChildFile(juce::String(name) + "-" + juce::String(blockSize) + ".f32");
            if (!file.existsAsFile())
            {
                file.replaceWithData(out.data(), out.size() * sizeof(float));
                std::printf("%-24s %5d written\n", name, blockSize);
                continue;
            }
            juce::MemoryBlock before;
            file.loadFileAsData(before);
            const auto* old = static_cast<const float*>(before.getData());
            if (before.getSize() != out.size() * sizeof(float))
                return std::printf("%s: another length\n", file.getFullPathName().toRawUTF8()), 1;
            double signal = 0, difference = 0;
            for (size_t i = 0; i < out.size(); ++i)
            {
                signal += static_cast<double>(old[i]) * old[i];
                difference += (static_cast<double>(out[i]) - old[i]) * (static_cast<double>(out[i]) - old[i]);
            }
            const double dB = difference > 0 ? 10.0 * std::log10(difference / signal) : -999.0;
            moved += dB > -80.0 ? 1 : 0;
            std::printf("%-24s %5d difference %8.1f dB%s\n", name, blockSize, dB, dB > -80.0 ? "  MOVED" : "");
        }
    return moved;
}

const std::string gx = "http://guitarix.sourceforge.net/plugins/";

/** Guitarix's effects in a row: mono plug-ins once per side, stereo ones once. */
Figures guitarixFigures(int blockSize, const std::vector<std::string>& uris)
{
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    std::vector<std::unique_ptr<PlainLv2Host>> chain;
    for (const auto& uri : uris)
    {
        chain.push_back(std::make_unique<PlainLv2Host>(world, uri, rate, blockSize));
        if (!chain.back()->ok())
        {
            std::printf("(%s is not installed: install guitarix-lv2)\n", uri.c_str());
            lilv_world_free(world);
            return {};
        }
        if (chain.back()->numAudioInputs() == 1)
            chain.push_back(std::make_unique<PlainLv2Host>(world, uri, rate, blockSize));
    }
    const auto figures = measure(blockSize,
                                 [&](int n, float* const* channels)
                                 {
                                     for (size_t k = 0; k < chain.size(); ++k)
                                     {
                                         if (chain[k]->numAudioInputs() == 1)
                                         {
                                             float* right[1] = { channels[1] };
                                             chain[k]->run(n, channels);
                                             chain[++k]->run(n, right);
                                         }
                                         else
                                             chain[k]->run(n, channels);
                                     }
                                 });
    chain.clear();
    lilv_world_free(world);
    return figures;
}

const std::vector<std::string> guitarixRack = { gx + "gx_compressor#_compressor", gx + "gx_graphiceq_#_graphiceq_",
                                                gx + "gx_digital_delay_st_#_digital_delay_st_" };
} // namespace

int main()
{
    if (const char* folder = std::getenv("ZORV_BENCH_RENDER"))
        return renderSetUps(juce::File(folder));
    if (const char* block = std::getenv("ZORV_BENCH_RACK_ONLY"))
    {
        // The rack alone, or one of the rendered set-ups, to profile it.
        const int blockSize = std::atoi(block);
        const juce::String wanted = std::getenv("ZORV_BENCH_SETUP");
        for (const auto& [name, setUp] : renderedSetUps())
            if (wanted == name || (wanted.isEmpty() && juce::String(name) == "whole"))
            {
                const Contender rack = [&, &setUp = setUp](int b) { return rackFigures(b, setUp); };
                print(name, blockSize, bestOfRounds(blockSize, { rack, rack, rack })[0]);
            }
        return 0;
    }
    std::printf("%-46s %6s %10s %14s %12s\n", "44.1 kHz stereo, best of 3 rounds", "block", "ns/frame", "p99 of period",
                "cpu ns/frame");
    for (const int blockSize : { 64, 256 })
    {
        std::vector<Contender> contenders = { reverbFigures };
#if ZORV_BENCH_ZITA
        contenders.push_back(zitaFigures);
#endif
        const auto best = bestOfRounds(blockSize, contenders);
        print("reverb, 4.2 s large hall", blockSize, best[0]);
#if ZORV_BENCH_ZITA
        print("zita-convolver, same response", blockSize, best[1]);
#else
        std::printf("zita-convolver: not built (install libzita-convolver-dev and configure again)\n");
#endif
    }
    for (const int blockSize : { 64, 256 })
    {
        auto withReverb = guitarixRack;
        withReverb.push_back(gx + "gx_reverb_stereo#_reverb_stereo");
        const auto best = bestOfRounds(blockSize, { [](int b) { return rackFigures(b); },
                                                    [](int b) { return guitarixFigures(b, guitarixRack); },
                                                    [&](int b) { return guitarixFigures(b, withReverb); } });
        print("whole rack (comp, EQ 8, delay 6, reverb)", blockSize, best[0]);
        print("Guitarix: compressor, graphic EQ, delay", blockSize, best[1]);
        print("Guitarix: the same and its stereo reverb", blockSize, best[2]);
        // Our rack has a reverb: the fair peer is the chain with its reverb. Wall time and the CPU
        // time of all threads of the process.
        if (!best[0].measured || !best[1].measured || !best[2].measured)
            continue;
        std::printf("%-46s %6d %10.2f %27.2f\n", "ratio: our rack / Guitarix chain", blockSize,
                    best[0].nsPerFrame / best[1].nsPerFrame, best[0].cpuNsPerFrame / best[1].cpuNsPerFrame);
        std::printf("%-46s %6d %10.2f %27.2f\n", "ratio: our rack / Guitarix chain with reverb", blockSize,
                    best[0].nsPerFrame / best[2].nsPerFrame, best[0].cpuNsPerFrame / best[2].cpuNsPerFrame);
    }
    if (const char* layouts = std::getenv("ZORV_BENCH_LAYOUTS"))
    {
        // Other layouts of the reverb's engine ("head,largest,growth;..."), to choose one by.
        for (const auto& layout : juce::StringArray::fromTokens(layouts, ";", ""))
        {
            const auto v = juce::StringArray::fromTokens(layout, ",", "");
            for (const int blockSize : { 64, 256 })
                print(("engine " + layout).toRawUTF8(), blockSize,
                      bestOfRounds(blockSize, { [&](int b) {
                                       return layoutFigures(b, v[0].getIntValue(), v[1].getIntValue(),
                                                            v[2].getIntValue());
                                   } })[0]);
        }
    }
    return 0;
}
