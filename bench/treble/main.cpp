// zorv-bench-treble: the cost of the Metal Treble amp model, per channel and voicing, beside
// guitarix's circuit-model JCM800 preamp alone (package guitarix-lv2, loaded straight from its
// LV2 bundle) when it is installed.
//
//   zorv-bench-treble [rate]
//
// Prints nanoseconds per stereo frame in blocks of 512 (default 44.1 kHz), best of five runs over
// one second of guitar-level noise, and each figure's ratio to the peer's.

#include "dsp/amps/NXGuitarAmpTriple.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <map>

namespace
{
constexpr int blockSize = 512;
using Block = std::function<void(int n, float* const* channels)>;

/** Nanoseconds per frame of one run over a quarter of a second of audio. */
double timeRun(double rate, const Block& block, juce::Random& random)
{
    std::vector<float> left(blockSize), right(blockSize);
    const int blocks = static_cast<int>(rate / 4) / blockSize;
    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
            left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] = 0.2f * (random.nextFloat() - 0.5f);
        float* channels[2] = { left.data(), right.data() };
        block(blockSize, channels);
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return ns / (static_cast<double>(blocks) * blockSize);
}

/** Best of nine runs of ours and of the peer's (when given), taken in turns so that a shared
    machine's changing load weighs on both alike. */
std::pair<double, double> nsPerFrame(double rate, const Block& ours, const Block& peer)
{
    juce::Random random(1);
    double bestOurs = 1e30, bestPeer = 1e30;
    for (int run = 0; run < 9; ++run)
    {
        bestOurs = std::min(bestOurs, timeRun(rate, ours, random));
        if (peer)
            bestPeer = std::min(bestPeer, timeRun(rate, peer, random));
    }
    return { bestOurs, peer ? bestPeer : 0.0 };
}

/** guitarix's stereo JCM800 preamp with its controls at their defaults, or null when not installed. */
class GuitarixJcm800
{
public:
    explicit GuitarixJcm800(double rate)
    {
        library = dlopen((bundle + "gx_jcm800pre_st.so").c_str(), RTLD_NOW);
        if (library == nullptr)
            return;
        auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
        for (uint32_t i = 0; entry != nullptr && (descriptor = entry(i)) != nullptr; ++i)
            if (std::string(descriptor->URI).find("jcm800pre_st") != std::string::npos)
                break;
        // The preamp's presence convolver needs the host's block sizes.
        const LV2_URID intType = map(&uris, LV2_ATOM__Int);
        for (const char* key : { LV2_BUF_SIZE__maxBlockLength, LV2_BUF_SIZE__nominalBlockLength })
            options.push_back({ LV2_OPTIONS_INSTANCE, 0, map(&uris, key), sizeof(int32_t), intType, &blockLength });
        options.push_back({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
        optionsFeature.data = options.data();
        const LV2_Feature* features[] = { &mapFeature, &optionsFeature, nullptr };
        if (descriptor != nullptr)
            handle = descriptor->instantiate(descriptor, rate, bundle.c_str(), features);
        if (handle == nullptr)
            return;
        // Ports: 0, 1 out; 2, 3 in; 4.. controls (presence, middle, bass, treble at 0.5, wet/dry 50 %, gain 0 dB).
        const float defaults[] = { 0.5f, 0.5f, 0.5f, 0.5f, 50.0f, 0.0f };
        std::copy(std::begin(defaults), std::end(defaults), controls);
        for (uint32_t p = 0; p < 6; ++p)
            descriptor->connect_port(handle, 4 + p, &controls[p]);
        descriptor->activate(handle);
    }
    ~GuitarixJcm800()
    {
        if (handle != nullptr)
        {
            descriptor->deactivate(handle);
            descriptor->cleanup(handle);
        }
        if (library != nullptr)
            dlclose(library);
    }
    bool available() const { return handle != nullptr; }
    void process(int n, float* const* x)
    {
        descriptor->connect_port(handle, 2, x[0]);
        descriptor->connect_port(handle, 3, x[1]);
        descriptor->connect_port(handle, 0, x[0]);
        descriptor->connect_port(handle, 1, x[1]);
        descriptor->run(handle, static_cast<uint32_t>(n));
    }

private:
    const std::string bundle = "/usr/lib/lv2/gx_jcm800pre_st.lv2/";
    static LV2_URID map(LV2_URID_Map_Handle self, const char* uri)
    {
        auto& uris = *static_cast<std::map<std::string, LV2_URID>*>(self);
        return uris.emplace(uri, static_cast<LV2_URID>(uris.size() + 1)).first->second;
    }
    std::map<std::string, LV2_URID> uris;
    LV2_URID_Map mapper { &uris, &GuitarixJcm800::map };
    LV2_Feature mapFeature { LV2_URID__map, &mapper };
    int32_t blockLength = blockSize;
    std::vector<LV2_Options_Option> options;
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    float controls[6] {};
};
} // namespace

/** One line: our figure and, with a peer, the peer's beside it and the ratio. */
double report(const std::string& label, std::pair<double, double> ns)
{
    if (ns.second > 0)
        std::printf("  %-34s %8.1f   peer %8.1f   %.2fx peer\n", label.c_str(), ns.first, ns.second,
                    ns.first / ns.second);
    else
        std::printf("  %-34s %8.1f\n", label.c_str(), ns.first);
    return ns.second > 0 ? ns.first / ns.second : 0.0;
}

int main(int argc, char** argv)
{
    const double rate = argc > 1 ? std::atof(argv[1]) : 44100.0;
    std::printf("zorv-bench-treble: ns per stereo frame, %g Hz, blocks of %d\n", rate, blockSize);
    GuitarixJcm800 gx(rate);
    Block peer;
    if (gx.available())
        peer = [&](int n, float* const* x) { gx.process(n, x); };
    else
        std::printf("  guitarix JCM800 preamp: not installed (guitarix-lv2); our figures only\n");
    const char* names[3][3] = { { "Pushed", "Clean", nullptr },
                                { "Modern", "Vintage", "Raw" },
                                { "Modern", "Vintage", "Raw" } };
    double worst = 0;
    for (int ch = 0; ch < 3; ++ch)
        for (int mode = 0; mode < (ch == 0 ? 2 : 3); ++mode)
        {
            NXGuitarAmpTriple amp;
            amp.setSampleRate(static_cast<float>(rate));
            amp.setParam(NXGuitarAmpTriple::ChannelIndex, static_cast<float>(ch));
            amp.setParam(static_cast<NXGuitarAmpTriple::ParamIndex>(NXGuitarAmpTriple::Ch1Mode + 7 * ch),
                         static_cast<float>(mode));
            // Past the switches' crossfades, so one channel and voicing runs.
            std::vector<float> silence(blockSize);
            float* s[2] = { silence.data(), silence.data() };
            for (int b = 0; b < static_cast<int>(rate * 0.5) / blockSize; ++b)
                amp.process(blockSize, s);
            const auto label = "Metal Treble ch" + std::to_string(ch + 1) + " " + names[ch][mode];
            worst = std::max(worst, report(label, nsPerFrame(
                                                      rate, [&](int n, float* const* x) { amp.process(n, x); }, peer)));
        }
    NXGuitarAmpTriple amp;
    amp.setSampleRate(static_cast<float>(rate));
    int flip = 0;
    const auto switching = [&](int n, float* const* x)
    {
        // A channel change every 17 blocks (0.2 s): two channels run through most of the run.
        if (++flip % 17 == 0)
            amp.setParam(NXGuitarAmpTriple::ChannelIndex, static_cast<float>((flip / 17) % 3));
        amp.process(n, x);
    };
    report("Metal Treble switching channels", nsPerFrame(rate, switching, peer));
    if (peer)
        std::printf("slowest voicing: %.2fx the peer (goal: at most 1x)\n", worst);
    return 0;
}
