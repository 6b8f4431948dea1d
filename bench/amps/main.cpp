// zorv-bench-amps: the cost of each amp head and pedal (4x oversampling included) beside Guitarix's
// LV2 amps (Debian's guitarix-lv2), hosted with lilv in the same run.
//
//   zorv-bench-amps [name]
//
// With a name, only the heads and pedals whose name holds it (and the JCM800 preamp they are
// measured against) run: a quick look at one head, or a steady run to profile.
// Prints nanoseconds per sample frame at 44.1 kHz, the best chunk of 4096 frames in five seconds of
// noise. The headline is the whole amp chain per head as the plug-in runs it (pedal, head, both
// microphones on the cabinet, room, DI) at blocks of 64 and 512, over the Guitarix JCM800 preamp's
// stereo cost measured in turns with it, chunk by chunk, so that a busy neighbour slows both alike
// (the goal: at most 1); the Mesa Double at its defaults (channel 3) with its plate-current tables
// loaded. Then the parts of that figure: the same chain with the head's Butterworth-linked knobs
// swept every block and with only the first microphone (as a new instance starts); the cost of an
// amp switch (both heads running for 0.2 s); and each head and pedal alone, mono and stereo
// (Guitarix's mono and stereo plug-ins), over the preamp. Each peer is told the block size it runs
// at; a peer figure whose run shows no processing is dropped.
//
//   zorv-bench-amps --count [name]
//
// Runs each head's whole chain (at its defaults, both microphones) and the JCM800 preamp over the
// same second of noise in blocks of 64 and 512, unpaced, for bench/amps/instructions.sh, which
// counts their instructions under valgrind's callgrind: counts do not move from run to run as
// times on a shared machine do. Prints what each count divides by, and a digest of the output: a
// change meant only to save time must leave it as it was.

#include "PlainLv2Host.h"
#include "WholeChain.h"
#include "dsp/amps/NXGuitarAmp57D.h"
#include "dsp/amps/NXGuitarAmpDouble.h"
#include "dsp/amps/NXGuitarAmpJC120.h"
#include "dsp/amps/NXGuitarAmpJCM800.h"
#include "dsp/amps/NXGuitarAmpTwinReverb.h"
#include "dsp/amps/NXGuitarPedalModule.h"
#include "dsp/circuits/TriodeTableCache.h"
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZORV_HAS_CALLGRIND 1
#else
#define ZORV_HAS_CALLGRIND 0
#endif
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSizes[] = { 64, 512 };
using Block = std::function<void(int n, float* const* channels)>;

/** Best nanoseconds per frame of each block over the chunks of about 0.1 s in five seconds of
    audio each: on a shared machine a chunk short enough is often left alone, where a whole second
    seldom is. The blocks take turns chunk by chunk, each on its own copy of the same noise, so
    that a neighbour slowing the machine for a while slows them alike. */
std::vector<double> nsPerFrame(const std::vector<Block>& blocks, int blockSize)
{
    struct Run
    {
        std::vector<float> left, right;
        juce::Random random { 1 };
        double best = 1e30;
    };
    std::vector<Run> runs(blocks.size());
    for (auto& run : runs)
    {
        run.left.resize(static_cast<size_t>(blockSize));
        run.right.resize(static_cast<size_t>(blockSize));
    }
    const int perChunk = std::max(1, 4096 / blockSize);
    const int chunks = 5 * static_cast<int>(rate) / (perChunk * blockSize);
    for (int chunk = 0; chunk < chunks; ++chunk)
        for (size_t k = 0; k < blocks.size(); ++k)
        {
            auto& run = runs[k];
            float* channels[2] = { run.left.data(), run.right.data() };
            double ns = 0.0;
            for (int b = 0; b < perChunk; ++b)
            {
                for (size_t i = 0; i < run.left.size(); ++i)
                    run.left[i] = run.right[i] = 0.5f * (run.random.nextFloat() - 0.5f);
                const auto start = std::chrono::steady_clock::now();
                blocks[k](blockSize, channels);
                ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
            }
            run.best = std::min(run.best, ns / (static_cast<double>(perChunk) * blockSize));
        }
    std::vector<double> best;
    for (const auto& run : runs)
        best.push_back(run.best);
    return best;
}

double nsPerFrame(const Block& block, int blockSize)
{
    return nsPerFrame(std::vector<Block> { block }, blockSize).front();
}

struct Ours
{
    const char* name;
    std::function<std::unique_ptr<AmpProcessor>()> make;
};

template <class Model> std::unique_ptr<AmpProcessor> built()
{
    return std::make_unique<Model>();
}

std::unique_ptr<AmpProcessor> pedal(int index)
{
    auto module = std::make_unique<NXGuitarPedalModule>();
    module->selectPedal(index);
    module->setEnabled(true);
    return module;
}

const Ours ours[] = {
    { "57 Tweed", built<NXGuitarAmp57D> },
    { "65 Twang", built<NXGuitarAmpTwinReverb> },
    { "Jazz 120", built<NXGuitarAmpJC120> },
    { "Jazz 120, distortion + chorus",
      []
      {
          auto a = std::make_unique<NXGuitarAmpJC120>();
          a->setDistortion(5.0f);
          a->chorusSwitch.setEnabled(true);
          return std::unique_ptr<AmpProcessor>(std::move(a));
      } },
    { "Lead 800", built<NXGuitarAmpJCM800> },
    { "Mesa Double (channel 3, tables)",
      []
      {
          auto a = std::make_unique<NXGuitarAmpDouble>();
          a->prepareTables(); // computed once into the user's cache when missing
          TriodeTableCache::instance().waitUntilIdle(3600000);
          return std::unique_ptr<AmpProcessor>(std::move(a));
      } },
    { "pedal delux", [] { return pedal(0); } },
    { "pedal champ", [] { return pedal(1); } },
    { "pedal ts808", [] { return pedal(2); } },
    { "pedal bossHm2", [] { return pedal(3); } },
};

struct Peer
{
    const char* name;
    const char* mono;
    const char* stereo;
};

const Peer peers[] = {
    { "Guitarix JCM800 preamp", "http://guitarix.sourceforge.net/plugins/gx_jcm800pre_#_jcm800pre_",
      "http://guitarix.sourceforge.net/plugins/gx_jcm800pre_st#_jcm800pre_st" },
    { "Guitarix tube amp (GxAmplifier)", "http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX",
      "http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST" },
};

/** ns per frame for [block size][mono, stereo]. */
using Figures = std::array<std::array<double, 2>, 2>;

Figures measureOurs(const Ours& o)
{
    Figures f {};
    for (size_t b = 0; b < 2; ++b)
        for (int stereo = 0; stereo < 2; ++stereo)
        {
            auto p = o.make();
            p->setSampleRate(static_cast<float>(rate));
            p->reset();
            f[b][static_cast<size_t>(stereo)] = nsPerFrame(
                [&p, stereo](int n, float* const* x)
                {
                    if (stereo != 0)
                        p->process(n, x);
                    else
                        p->process(n, x[0]);
                },
                blockSizes[b]);
        }
    return f;
}

/** The output level over the input level of one second of a 220 Hz tone, in dB: a plug-in that
    passes its input unchanged (still starting, or bypassed) reads 0 and is not a fair peer. */
double levelChangeDb(const Block& block, int blockSize)
{
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    float* channels[2] = { left.data(), right.data() };
    double in = 0.0, out = 0.0, difference = 0.0;
    for (int start = 0; start < static_cast<int>(rate); start += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
            left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] =
                0.1f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * 220.0 * (start + i) / rate));
        std::vector<float> dry(left);
        block(blockSize, channels);
        for (int i = 0; i < blockSize; ++i)
        {
            in += dry[static_cast<size_t>(i)] * dry[static_cast<size_t>(i)];
            out += left[static_cast<size_t>(i)] * left[static_cast<size_t>(i)];
            difference += std::abs(left[static_cast<size_t>(i)] - dry[static_cast<size_t>(i)]);
        }
    }
    return difference == 0.0 ? 0.0 : 10.0 * std::log10(out / in);
}

/** A plug-in that will not load reads as -1; so does a figure whose run shows the plug-in did not
    process (its level change differs by more than 1 dB from the one at the largest block, or it
    passed its input unchanged). The host announces the block size the plug-in then runs at. */
Figures measurePeer(LilvWorld* world, const Peer& peer)
{
    Figures f {};
    for (int stereo = 0; stereo < 2; ++stereo)
    {
        const char* uri = stereo != 0 ? peer.stereo : peer.mono;
        double reference = 0.0;
        {
            PlainLv2Host host(world, uri, rate, blockSizes[1]);
            if (host.ok())
                reference = levelChangeDb([&host](int n, float* const* x) { host.run(n, x); }, blockSizes[1]);
        }
        for (size_t b = 0; b < 2; ++b)
        {
            PlainLv2Host host(world, uri, rate, blockSizes[b]);
            const Block run = [&host](int n, float* const* x) { host.run(n, x); };
            f[b][static_cast<size_t>(stereo)] = host.ok() ? nsPerFrame(run, blockSizes[b]) : -1.0;
            if (!host.ok())
                continue;
            const double level = levelChangeDb(run, blockSizes[b]);
            const bool processed = level != 0.0 && std::abs(level - reference) <= 1.0;
            std::printf("%s, %s, block %d: level change %.1f dB after the run (%.1f dB at block %d)%s\n", peer.name,
                        stereo != 0 ? "stereo" : "mono", blockSizes[b], level, reference, blockSizes[1],
                        processed ? "" : ": did not process, figure dropped");
            if (!processed)
                f[b][static_cast<size_t>(stereo)] = -1.0;
        }
    }
    return f;
}

void print(const char* name, const Figures& f, const Figures& reference)
{
    std::printf("%-34s", name);
    for (size_t b = 0; b < 2; ++b)
        for (size_t s = 0; s < 2; ++s)
            std::printf(f[b][s] < 0 ? "      n/a" : "  %7.1f", f[b][s]);
    for (size_t b = 0; b < 2; ++b)
        for (size_t s = 0; s < 2; ++s)
            std::printf(reference[b][s] > 0 && f[b][s] > 0 ? "  %5.2f" : "      -", f[b][s] / reference[b][s]);
    std::printf("\n");
}
/** The chain with the knobs swept up and down by one step every block. */
Block swept(WholeChain& chain, const std::vector<int>& knobs)
{
    return [&chain, knobs, step = 0](int n, float* const* x) mutable
    {
        const float v = static_cast<float>(std::abs((step++ % 40) - 20)) * 0.5f; // 0..10 and back
        for (const int knob : knobs)
            chain.set(knob, v);
        chain.process(n, x);
    };
}

/** Ours and the peer measured in turns, chunk by chunk: ours in ns per frame and its ratio over
    the peer's figure of the same five seconds; no ratio (-1) where the peer's own run was dropped
    or the peer is missing. */
std::pair<double, double> besidePeer(const Block& block, PlainLv2Host& peer, int blockSize, double reference)
{
    if (reference <= 0 || !peer.ok())
        return { nsPerFrame(block, blockSize), -1.0 };
    const auto figures = nsPerFrame({ block, [&peer](int n, float* const* x) { peer.run(n, x); } }, blockSize);
    return { figures[0], figures[0] / figures[1] };
}

/** ns per frame over the 0.2 s of a switch between two heads (and the block after, which resets
    the old head), best of five switches. */
double switchNsPerFrame(int from, int to, int blockSize)
{
    WholeChain chain(rate, blockSize, from);
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    float* channels[2] = { left.data(), right.data() };
    juce::Random random(3);
    double best = 1e30;
    for (int run = 0; run < 5; ++run)
    {
        chain.set(QOMParamId::ampTypeIndex, static_cast<float>(run % 2 == 0 ? to : from));
        const int blocks = static_cast<int>(0.2 * rate) / blockSize + 2;
        double ns = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
                left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] = 0.5f * (random.nextFloat() - 0.5f);
            const auto start = std::chrono::steady_clock::now();
            chain.process(blockSize, channels);
            ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        }
        best = std::min(best, ns / (static_cast<double>(blocks) * blockSize));
        chain.settle(0.1);
    }
    return best;
}

void printRatio(double ours, double reference)
{
    std::printf(reference > 0 ? "  %8.1f  %5.2f" : "  %8.1f      -", ours, ours / reference);
}

void printRatio(const std::pair<double, double>& figure)
{
    std::printf(figure.second > 0 ? "  %8.1f  %5.2f" : "  %8.1f      -", figure.first, figure.second);
}

/** Per head: the chain steady at blocks 64 and 512, then with its knobs swept, then with its first
    microphone only, each beside the preamp. */
using ChainFigures = std::array<std::pair<double, double>, 6>;

void printChainTable(const char* title, const std::vector<const char*>& columns,
                     const std::vector<std::pair<int, ChainFigures>>& rows, size_t first)
{
    std::printf("\n%s\n%-14s", title, "head");
    for (const char* column : columns)
        std::printf("  %8s  %5s", column, "r");
    std::printf("\n");
    for (const auto& [head, figures] : rows)
    {
        std::printf("%-14s", NXAmpModule::ampTypeStrings_[head].toRawUTF8());
        for (size_t k = first; k < first + columns.size(); ++k)
            printRatio(figures[k]);
        std::printf("\n");
    }
    std::fflush(stdout);
}

void benchWholeChains(LilvWorld* world, const Figures& reference, const juce::String& only)
{
    // Measured first, printed after: building a chain prints from the engine.
    std::vector<std::pair<int, ChainFigures>> rows;
    for (int head = 0; head < NXAmpModule::ampTypeStrings_.size(); ++head)
    {
        if (!NXAmpModule::ampTypeStrings_[head].contains(only))
            continue;
        ChainFigures figures {};
        for (size_t b = 0; b < 2; ++b)
        {
            const int blockSize = blockSizes[b];
            PlainLv2Host peer(world, peers[0].stereo, rate, blockSize);
            WholeChain chain(rate, blockSize, head);
            figures[b] =
                besidePeer([&chain](int n, float* const* x) { chain.process(n, x); }, peer, blockSize, reference[b][1]);
            figures[b + 2] =
                besidePeer(swept(chain, WholeChain::butterworthKnobs(head)), peer, blockSize, reference[b][1]);
            WholeChain firstMicOnly(rate, blockSize, head, false);
            figures[b + 4] = besidePeer([&](int n, float* const* x) { firstMicOnly.process(n, x); }, peer, blockSize,
                                        reference[b][1]);
        }
        rows.emplace_back(head, figures);
    }
    // The headline: what a head costs as the plug-in plays it.
    printChainTable("The whole amp chain as the plug-in runs it (pedal, head, both microphones on the cabinet, room,\n"
                    "DI), stereo, ns per frame at 44.1 kHz; r = over the Guitarix JCM800 preamp (stereo), measured\n"
                    "in turns with it, chunk by chunk",
                    { "64", "512" }, rows, 0);
    printChainTable("The same chain with its Butterworth-linked knobs swept every block, and with only its first\n"
                    "microphone (as a new instance starts)",
                    { "sweep64", "sweep512", "mic1 64", "mic1 512" }, rows, 2);
    for (const auto& [from, to] : { std::pair { 4, 5 }, { 0, 3 } })
    {
        if (only.isNotEmpty())
            break;
        const double figures[2] = { switchNsPerFrame(from, to, blockSizes[0]),
                                    switchNsPerFrame(from, to, blockSizes[1]) };
        std::printf("switch %s <-> %s, blocks 64 and 512:", NXAmpModule::ampTypeStrings_[from].toRawUTF8(),
                    NXAmpModule::ampTypeStrings_[to].toRawUTF8());
        for (size_t b = 0; b < 2; ++b)
            printRatio({ figures[b], reference[b][1] > 0 ? figures[b] / reference[b][1] : -1.0 });
        std::printf("\n");
        std::fflush(stdout);
    }
}
/** One second of noise through the block in blocks of blockSize, as one counted case of its own. */
void countCase(const char* label, const Block& block, int blockSize)
{
    juce::uint64 digest = 14695981039346656037ull; // FNV-1a over the output's bits
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    float* channels[2] = { left.data(), right.data() };
    juce::Random random(1);
    const int blocks = static_cast<int>(rate) / blockSize;
#if ZORV_HAS_CALLGRIND
    CALLGRIND_ZERO_STATS;
#endif
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
            left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] = 0.5f * (random.nextFloat() - 0.5f);
        block(blockSize, channels);
        for (const float* channel : channels)
            for (int i = 0; i < blockSize; ++i)
            {
                juce::uint32 bits;
                std::memcpy(&bits, channel + i, sizeof bits);
                digest = (digest ^ bits) * 1099511628211ull;
            }
    }
#if ZORV_HAS_CALLGRIND
    CALLGRIND_DUMP_STATS_AT(label);
#endif
    std::printf("case %s %d %d %016llx\n", label, blockSize, blocks * blockSize,
                static_cast<unsigned long long>(digest));
    std::fflush(stdout);
}

void countChains(LilvWorld* world, const juce::String& only)
{
    for (const int blockSize : blockSizes)
    {
        PlainLv2Host peer(world, peers[0].stereo, rate, blockSize);
        if (peer.ok())
            countCase(
                "peer", [&peer](int n, float* const* x) { peer.run(n, x); }, blockSize);
        for (int head = 0; head < NXAmpModule::ampTypeStrings_.size(); ++head)
        {
            const auto& name = NXAmpModule::ampTypeStrings_[head];
            if (!name.contains(only))
                continue;
            WholeChain chain(rate, blockSize, head);
            countCase(
                name.replace(" ", "_").toRawUTF8(), [&chain](int n, float* const* x) { chain.process(n, x); },
                blockSize);
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    const bool count = argc > 1 && juce::String(argv[1]) == "--count";
    const int nameAt = count ? 2 : 1;
    const juce::String only = argc > nameAt ? juce::String(argv[nameAt]) : juce::String();
    // The amp module's parameter list reads and writes settings: keep them out of the user's folders.
    const auto home = juce::File::createTempFile("zorv-bench-amps");
    home.createDirectory();
    setenv("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
    juce::ScopedJuceInitialiser_GUI juceRunning;
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    if (count)
    {
        countChains(world, only);
        lilv_world_free(world);
        home.deleteRecursively();
        return 0;
    }
    std::vector<Figures> peerFigures;
    for (const auto& peer : peers)
        if (only.isEmpty() || peerFigures.empty())
            peerFigures.push_back(measurePeer(world, peer));
    const Figures& reference = peerFigures.front();
    benchWholeChains(world, reference, only);
    std::printf("\nThe heads and pedals alone, ns per frame at 44.1 kHz (best 4096-frame chunk of 5 s);\n"
                "ratio = ours / Guitarix JCM800 preamp\n");
    std::printf("%-34s  %7s  %7s  %7s  %7s  %5s  %5s  %5s  %5s\n", "", "64 mono", "64 st", "512 mono", "512 st", "r64m",
                "r64s", "r512m", "r512s");
    for (size_t k = 0; k < peerFigures.size(); ++k)
        print(peers[k].name, peerFigures[k], reference);
    for (const auto& o : ours)
        if (juce::String(o.name).contains(only))
            print(o.name, measureOurs(o), reference);
    lilv_world_free(world);
    home.deleteRecursively();
    return 0;
}
