// zorv-bench-amps: the cost of the Mesa Double amp model, per channel, with its plate-current
// tables warm and cold (Newton's method every sample), beside guitarix's circuit-model JCM800
// preamp (package guitarix-lv2, hosted through lilv) when it is installed; and how long the
// tables take to appear.
//
//   zorv-bench-amps
//
// Prints nanoseconds per stereo frame at 44.1 kHz in blocks of 512, best of five runs over one
// second of guitar-level noise. Works in a temporary cache folder; the user's cache is not touched.

#include "dsp/TriodeTableCache.h"
#include "dsp/amps/NXGuitarAmpDouble.h"
#include <chrono>
#include <cstdio>
#include <functional>
#if ZORV_BENCH_LILV
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#endif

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

#if ZORV_BENCH_LILV
/** The host features the peer requires: a URID map and its block-length options. */
struct HostFeatures
{
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& uris = *static_cast<std::vector<std::string>*>(handle);
        for (size_t k = 0; k < uris.size(); ++k)
            if (uris[k] == uri)
                return static_cast<LV2_URID>(k + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }

    HostFeatures()
    {
        const LV2_URID intType = map(&uris, LV2_ATOM__Int);
        options[0] = { LV2_OPTIONS_INSTANCE, 0,       map(&uris, LV2_BUF_SIZE__minBlockLength),
                       sizeof(int32_t),      intType, &minimum };
        options[1] = { LV2_OPTIONS_INSTANCE, 0,       map(&uris, LV2_BUF_SIZE__maxBlockLength),
                       sizeof(int32_t),      intType, &maximum };
        options[2] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
    }

    std::vector<std::string> uris;
    LV2_URID_Map urid { &uris, &HostFeatures::map };
    int32_t minimum = blockSize, maximum = blockSize;
    LV2_Options_Option options[3];
    LV2_Feature mapFeature { LV2_URID__map, &urid };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* list[4] = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
};

void benchGuitarix()
{
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, "http://guitarix.sourceforge.net/plugins/gx_jcm800pre_st#_jcm800pre_st");
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    if (plugin == nullptr)
    {
        std::printf("guitarix JCM800 preamp      not installed (package guitarix-lv2)\n");
        lilv_node_free(uri);
        lilv_world_free(world);
        return;
    }
    HostFeatures features;
    LilvInstance* instance = lilv_plugin_instantiate(plugin, rate, features.list);
    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> defaults(ports), minimum(ports), maximum(ports), controls(ports);
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
    std::vector<float> in[2] = { std::vector<float>(blockSize), std::vector<float>(blockSize) };
    std::vector<float> out[2] = { std::vector<float>(blockSize), std::vector<float>(blockSize) };
    LilvNode* audio = lilv_new_uri(world, LILV_URI_AUDIO_PORT);
    LilvNode* input = lilv_new_uri(world, LILV_URI_INPUT_PORT);
    int ins = 0, outs = 0;
    for (uint32_t p = 0; p < ports; ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        if (lilv_port_is_a(plugin, port, audio))
        {
            const bool isInput = lilv_port_is_a(plugin, port, input);
            lilv_instance_connect_port(instance, p, isInput ? in[ins++ % 2].data() : out[outs++ % 2].data());
        }
        else
        {
            controls[p] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
            lilv_instance_connect_port(instance, p, &controls[p]);
        }
    }
    lilv_instance_activate(instance);
    const double ns = nsPerFrame(
        [&](int n, float* const* x)
        {
            std::copy(x[0], x[0] + n, in[0].begin());
            std::copy(x[1], x[1] + n, in[1].begin());
            lilv_instance_run(instance, static_cast<uint32_t>(n));
            std::copy(out[0].begin(), out[0].begin() + n, x[0]);
            std::copy(out[1].begin(), out[1].begin() + n, x[1]);
        });
    std::printf("%-24s %-28s %8.1f ns/frame\n", "guitarix JCM800 preamp", "gx_jcm800pre_st (stereo)", ns);
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    lilv_node_free(audio);
    lilv_node_free(input);
    lilv_node_free(uri);
    lilv_world_free(world);
}
#endif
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
        std::printf("first instantiation, cold cache: %.3f s (tables continue in the background)\n", seconds(start));
        TriodeTableCache::instance().waitUntilIdle(3600000);
        std::printf("background table computation at 44.1 kHz: %.1f s (one thread)\n", seconds(start));
    }
    start = Clock::now();
    {
        NXGuitarAmpDouble second;
        std::printf("instantiation with a warm cache: %.3f s\n", seconds(start));
    }
    benchChannels("tables warm");
#if ZORV_BENCH_LILV
    benchGuitarix();
#endif
    folder.deleteRecursively();
    return 0;
}
