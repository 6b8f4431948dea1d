// zorv-bench-scan <plug-in>...: what a host pays to scan the plug-in, and how soon an offline render
// made right after instantiation sounds. For each .vst3, .lv2 bundle or VST2 .so given:
//   - instantiate, get state, destroy: CPU time of the whole process (every thread) and wall time,
//     the first time in the process (with the host's description scan of the file, which for a VST3
//     or VST2 is one more instance) and the median of the next runs, made from the description the
//     host keeps as a DAW does (goal: 0.3 s of CPU or less);
//   - instantiate, then render offline a chord struck at time 0: wall time from the start of the
//     instantiation to the first block that sounds (goal: 1 s or less);
//   - an idle instance: the share of one core that 20 s of silence cost (every thread of the
//     process), once 10 s of silence have let every tail die away (goal: 0.5 % or less);
//   - memory: the resident size that the first instance adds (prepared, its library loaded), what
//     each further one adds up to 16, and what is left once all are destroyed (goals: 120 MiB,
//     15 MiB, and the memory given back);
//   - beside each of ours, the ratio of its scan cost to the peer's (Guitarix's amp, Debian's
//     guitarix-lv2) measured in the same host in the same run (goal: 2x or less).
// The plug-in runs in a scratch installation with the full generated demo library; the plate-current
// table cache is the user's own (warm it first with zorv-triode-tables).
//
//   zorv-bench-scan [--runs N] [--peer <.lv2 bundle>] [--memory | --scan] <plug-in>...
//
// --memory measures the memory alone, and prints the resident size after each instance; --scan
// measures the scan alone (quick enough to repeat, and to run under a profiler).

#include "BenchLibrary.h"
#include "shell/LocalAppInfo.h"
#include "tools/zorv-render/OfflineHost.h"
#include <algorithm>
#include <chrono>
#include <iostream>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
/** The default tab a new instance loads, where run.sh installs it: the scratch home is a whole one. */
void installDefaultTab()
{
    const auto tab = juce::File(LocalAppInfo::getInstance().getTabPath()).getChildFile("Welcome to Ziruvi Zad Odorud.gpx");
    tab.getParentDirectory().createDirectory();
    juce::File(ZORV_DEMO_TAB).copyFileTo(tab);
}

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Cost
{
    double cpu = 0.0;
    double wall = 0.0;
};

Cost scanOnce(OfflineHost& host, const juce::File& plugin)
{
    const double cpu = processCpuSeconds();
    const double wall = wallSeconds();
    const auto loaded = host.load(plugin);
    if (loaded.failed())
    {
        std::cerr << loaded.getErrorMessage() << "\n";
        std::exit(1);
    }
    const auto state = host.saveState();
    host.unload();
    return { processCpuSeconds() - cpu, wallSeconds() - wall };
}

struct ScanCost
{
    Cost first, median;
};

ScanCost scanCost(const juce::File& plugin, int runs)
{
    OfflineHost host(rate, blockSize);
    ScanCost cost { scanOnce(host, plugin), {} };
    std::vector<Cost> next;
    for (int r = 0; r < runs; ++r)
        next.push_back(scanOnce(host, plugin));
    std::sort(next.begin(), next.end(), [](const Cost& a, const Cost& b) { return a.cpu < b.cpu; });
    cost.median = next[next.size() / 2];
    return cost;
}

/** Loads the plug-in and prepares it for an offline render; null when it does not load. */
juce::AudioPluginInstance* loadPrepared(OfflineHost& host, const juce::File& plugin)
{
    if (host.load(plugin).failed())
        return nullptr;
    auto& processor = host.getPlugin();
    processor.setNonRealtime(true);
    processor.setRateAndBufferSizeDetails(rate, blockSize);
    processor.prepareToPlay(rate, blockSize);
    return &processor;
}

void renderSilence(juce::AudioPluginInstance& processor, double seconds)
{
    juce::AudioBuffer<float> block(std::max(2, processor.getTotalNumInputChannels()), blockSize);
    juce::MidiBuffer midi;
    for (int n = 0; n < static_cast<int>(seconds * rate / blockSize); ++n)
    {
        block.clear();
        processor.processBlock(block, midi);
    }
}

struct FirstSound
{
    double created = 0.0, prepared = 0.0, firstBlock = 0.0, sounded = -1.0; // seconds after the start
};

/** When, after the start of the instantiation, an offline render of a chord struck at once sounds. */
FirstSound firstSound(OfflineHost& host, const juce::File& plugin)
{
    FirstSound times;
    const double start = wallSeconds();
    if (host.load(plugin).failed())
        return times;
    times.created = wallSeconds() - start;
    auto& processor = host.getPlugin();
    processor.setNonRealtime(true);
    processor.setRateAndBufferSizeDetails(rate, blockSize);
    processor.prepareToPlay(rate, blockSize);
    times.prepared = wallSeconds() - start;
    juce::AudioBuffer<float> block(std::max(2, processor.getTotalNumInputChannels()), blockSize);
    juce::MidiBuffer midi;
    for (int n = 0; n < 200 && times.sounded < 0.0; ++n)
    {
        midi.clear();
        if (n == 0)
            for (int note : { 40, 47, 52, 55, 59, 64 })
                midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(120)), 0);
        block.clear();
        processor.processBlock(block, midi);
        if (n == 0)
            times.firstBlock = wallSeconds() - start;
        if (block.getMagnitude(0, blockSize) > 1.0e-4f)
            times.sounded = wallSeconds() - start;
    }
    processor.releaseResources();
    host.unload();
    return times;
}

/** Share of one core (0..1) that rendering silence costs once the instance's tails have died. */
double idleShare(OfflineHost& host, const juce::File& plugin)
{
    auto* processor = loadPrepared(host, plugin);
    if (processor == nullptr)
        return -1.0;
    renderSilence(*processor, 10.0);
    constexpr double measured = 20.0;
    const double cpu = processCpuSeconds();
    renderSilence(*processor, measured);
    const double share = (processCpuSeconds() - cpu) / measured;
    processor->releaseResources();
    host.unload();
    return share;
}

double residentMiB()
{
    long pages = 0, resident = 0;
    if (auto* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Footprint
{
    double first = 0.0, further = 0.0, left = 0.0; // MiB
};

/** Holds 1..16 prepared instances that each rendered a second, then destroys them all; with
    curve, prints the resident size after each one. */
Footprint footprint(const juce::File& plugin, bool curve = false)
{
    constexpr int count = 16;
    const double before = residentMiB();
    std::vector<std::unique_ptr<OfflineHost>> hosts;
    double afterFirst = before;
    for (int k = 0; k < count; ++k)
    {
        auto* processor = loadPrepared(*hosts.emplace_back(std::make_unique<OfflineHost>(rate, blockSize)), plugin);
        if (processor == nullptr)
            return {};
        renderSilence(*processor, 1.0);
        if (k == 0)
            afterFirst = residentMiB();
        if (curve)
            std::cout << "  " << (k + 1) << " instances: " << juce::String(residentMiB() - before, 1) << " MiB\n";
    }
    const double all = residentMiB();
    hosts.clear();
    malloc_trim(0);
    return { afterFirst - before, (all - afterFirst) / (count - 1), residentMiB() - before };
}

void printScan(const juce::File& plugin, const ScanCost& cost, int runs, const juce::File& peer, const ScanCost* peerCost)
{
    std::cout << plugin.getFileName() << ":\n  instantiate + get state + destroy: first (with the scan) " << juce::String(cost.first.cpu, 3)
              << " s CPU (" << juce::String(cost.first.wall, 3) << " s wall), median of " << runs << " more "
              << juce::String(cost.median.cpu, 3) << " s CPU (" << juce::String(cost.median.wall, 3) << " s wall)\n";
    if (peerCost != nullptr)
        std::cout << "  against " << peer.getFileName() << " in the same host: first "
                  << juce::String(cost.first.cpu / peerCost->first.cpu, 2) << "x, median "
                  << juce::String(cost.median.cpu / peerCost->median.cpu, 2) << "x (goal 2x or less)\n";
}

void printFootprint(const Footprint& memory)
{
    std::cout << "  memory: first instance " << juce::String(memory.first, 1) << " MiB (goal 120), each further "
              << juce::String(memory.further, 1) << " MiB (goal 15), left after all 16 are destroyed "
              << juce::String(memory.left, 1) << " MiB\n";
}
} // namespace

int main(int argc, char* argv[])
{
    int runs = 5;
    bool memoryOnly = false;
    bool scanOnly = false;
    juce::StringArray plugins;
    juce::File peer("/usr/lib/lv2/gx_amp.lv2");
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, juce::String(argv[++i]).getIntValue());
        else if (arg == "--memory")
            memoryOnly = true;
        else if (arg == "--scan")
            scanOnly = true;
        else if (arg == "--peer" && i + 1 < argc)
            peer = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]);
        else
            plugins.add(juce::File::getCurrentWorkingDirectory().getChildFile(arg).getFullPathName());
    }
    if (plugins.isEmpty())
    {
        std::cerr << "usage: zorv-bench-scan [--runs N] [--peer <.lv2 bundle>] [--memory | --scan] <plug-in>...\n";
        return 2;
    }

    BenchLibrary library(ZorvMakeOptions {});
    installDefaultTab();
    const bool hasPeer = peer.existsAsFile() || peer.isDirectory();
    if (memoryOnly)
    {
        if (hasPeer)
        {
            std::cout << peer.getFileName() << ":\n";
            printFootprint(footprint(peer));
        }
        for (const auto& path : plugins)
        {
            std::cout << juce::File(path).getFileName() << ":\n";
            printFootprint(footprint(juce::File(path), true));
        }
        return 0;
    }
    const auto peerCost = hasPeer ? scanCost(peer, runs) : ScanCost {};
    if (scanOnly)
    {
        if (hasPeer)
            std::cout << "peer " << peer.getFileName() << ": first " << juce::String(peerCost.first.cpu, 3)
                      << " s CPU, median " << juce::String(peerCost.median.cpu, 3) << " s CPU\n";
        for (const auto& path : plugins)
            printScan(juce::File(path), scanCost(juce::File(path), runs), runs, peer, hasPeer ? &peerCost : nullptr);
        return 0;
    }
    OfflineHost peerHost(rate, blockSize);
    const double peerIdle = hasPeer ? idleShare(peerHost, peer) : -1.0;
    const auto peerFootprint = hasPeer ? footprint(peer) : Footprint {};
    if (hasPeer)
        std::cout << "peer " << peer.getFileName() << ": first " << juce::String(peerCost.first.cpu, 3)
                  << " s CPU, median " << juce::String(peerCost.median.cpu, 3) << " s CPU, idle "
                  << juce::String(100.0 * peerIdle, 2) << " % of a core, memory: first "
                  << juce::String(peerFootprint.first, 1) << " MiB, each further " << juce::String(peerFootprint.further, 1)
                  << " MiB, left after all are destroyed " << juce::String(peerFootprint.left, 1) << " MiB\n";
    for (const auto& path : plugins)
    {
        const juce::File plugin(path);
        const auto cost = scanCost(plugin, runs);
        OfflineHost host(rate, blockSize);
        const auto sound = firstSound(host, plugin);
        printScan(plugin, cost, runs, peer, hasPeer ? &peerCost : nullptr);
        std::cout << "  offline render: created after " << juce::String(sound.created, 3)
                  << " s, prepared after " << juce::String(sound.prepared, 3) << " s, first block returned after "
                  << juce::String(sound.firstBlock, 3) << " s, first sound " << juce::String(sound.sounded, 3)
                  << " s after the start of the instantiation\n";
        OfflineHost idleHost(rate, blockSize);
        const double idle = idleShare(idleHost, plugin);
        std::cout << "  idle: " << juce::String(100.0 * idle, 2) << " % of a core (goal 0.5 % or less)";
        if (hasPeer)
            std::cout << ", " << juce::String(idle / peerIdle, 2) << "x " << peer.getFileName();
        std::cout << "\n";
        printFootprint(footprint(plugin));
    }
    return 0;
}
