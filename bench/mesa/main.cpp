// zorv-bench-mesa: the cost of the Mesa Double amp model, per channel, with its plate-current
// tables warm and cold (Newton's method every sample), beside guitarix's circuit-model JCM800
// preamp (package guitarix-lv2, hosted through lilv) when it is installed; and how long the
// tables take to appear.
//
//   zorv-bench-mesa
//
// Prints nanoseconds per stereo frame at 44.1 kHz in blocks of 512, best of five runs over one
// second of guitar-level noise. Works in a temporary cache folder; the user's cache is not touched.

#include "PlainLv2Host.h"
#include "dsp/amps/NXGuitarAmpDouble.h"
#include "dsp/circuits/TriodeTableCache.h"
#include <chrono>
#include <cstdio>
#include <functional>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
using Block = std::function<void(int n, float* const* channels)>;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double nsPerFrame(const Block& block)
{
    std::vector<float> left(blockSize), right(blockSize);
    juce::Random random(1);
    const int blocks = static_cast<int>(rate) / blockSize;
    double best = 1e30;
    for (int run = 0; run < 5; ++run)
    {
        const auto start = Clock::now();
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
                left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] = 0.2f * (random.nextFloat() - 0.5f);
            float* channels[2] = { left.data(), right.data() };
            block(blockSize, channels);
        }
        best = std::min(best, seconds(start) * 1e9 / (static_cast<double>(blocks) * blockSize));
    }
    return best;
}

void benchChannels(const char* label)
{
    NXGuitarAmpDouble amp;
    amp.prepareTables();
    TriodeTableCache::instance().waitUntilIdle(60000);
    const char* names[3] = { "channel 1 (Push)", "channel 2 (Modern)", "channel 3 (Modern)" };
    for (int channel = 0; channel < 3; ++channel)
    {
        AmpProcessor* node = channel == 0   ? static_cast<AmpProcessor*>(amp.channel1.get())
                             : channel == 1 ? static_cast<AmpProcessor*>(amp.channel2.get())
                                            : static_cast<AmpProcessor*>(amp.channel3.get());
        std::printf("%-24s %-28s %8.1f ns/frame\n", names[channel], label,
                    nsPerFrame([node](int n, float* const* x) { node->process(n, x); }));
    }
}

void benchGuitarix()
{
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    {
        PlainLv2Host host(world, "http://guitarix.sourceforge.net/plugins/gx_jcm800pre_st#_jcm800pre_st", rate,
                          blockSize);
        if (host.ok())
            std::printf("%-24s %-28s %8.1f ns/frame\n", "guitarix JCM800 preamp", "gx_jcm800pre_st (stereo)",
                        nsPerFrame([&](int n, float* const* x) { host.run(n, x); }));
        else
            std::printf("guitarix JCM800 preamp      not installed (package guitarix-lv2)\n");
    }
    lilv_world_free(world);
}
} // namespace

int main()
{
    const auto folder = juce::File::createTempFile("bench-tables");
    TriodeTableCache::cacheDirPath = folder.getFullPathName();

    TriodeTableCache::computeMissingTables = false;
    benchChannels("tables cold (Newton)");

    TriodeTableCache::computeMissingTables = true;
    auto start = Clock::now();
    {
        NXGuitarAmpDouble first;
        first.prepareTables();
        std::printf("first instantiation, cold cache: %.3f s (tables continue in the background)\n", seconds(start));
        TriodeTableCache::instance().waitUntilIdle(3600000);
        std::printf("background table computation at 44.1 kHz: %.1f s (one thread)\n", seconds(start));
    }
    start = Clock::now();
    {
        NXGuitarAmpDouble second;
        second.prepareTables();
        TriodeTableCache::instance().waitUntilIdle(60000);
        std::printf("instantiation and table load with a warm cache: %.3f s\n", seconds(start));
    }
    benchChannels("tables warm");
    benchGuitarix();
    folder.deleteRecursively();
    return 0;
}
