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
//     each further one adds up to 16, and what is left once all are destroyed, as the host sees it
//     (no heap trimming of the bench's own; goals: 32 MiB, 15 MiB, and at most 16 MiB left);
//   - beside each of ours, the ratio of its scan cost to the peer's (Guitarix's amp, Debian's
//     guitarix-lv2) measured in the same host in the same run (goal: 2x or less).
// An LV2 bundle and the peer are scanned, sounded and measured for memory in a plain lilv host
// (PlainLv2Host), as an LV2 host does: each instantiation opens the plug-in's library afresh and
// each free closes it; a scan does not activate the instance, the other measures do. A VST3 or VST2 build goes through
// the offline host.
//
// --instances measures, in the plain lilv host, what one instance playing costs against each of
// sixteen playing at once, at blocks of 64, 128 and 512 frames: the CPU of the whole process (every
// thread) and of the run() calls alone, per instance and frame (goal: sixteen cost at most 1.3x
// one each at 64 frames); the peer beside it in the same way. Each count is measured in a process of
// its own, one and sixteen in turns, every plug-in given (and the peer) in each round, --runs times,
// all on the core the bench started on; it prints the medians. Below each block's line it prints the
// same comparison made within one process, sixteen instances loaded: in each of 60 turns the first
// plays a second alone, then all sixteen play as long in CPU, and the median of the turns' ratios is
// the figure that the machine's drift (other machines on the same cores, which move the separate
// processes' figures by half) weighs on least. --instances-at COUNT BLOCK times only COUNT of ours at
// BLOCK frames, without the peer, in this process (one measure, to run under a profiler; --silence plays
// no notes); --turns-at BLOCK makes the comparison in turns alone, for each plug-in given.
//
// --idle measures four stopped tracks in the plain lilv host: after a note, 10 s of silence let
// every tail die away and the amp and effects come to rest (as on a track stopped for longer than
// that), then four instances run silent 128-frame blocks at the pace of real time for 10 s, as a
// stopped DAW runs them; it prints the share of a core the process takes and how often the threads
// other than the host's wake (goal: under 0.1 core, at most about 20 wake-ups a second per
// instance).
// The plug-in runs in a scratch installation with the full generated demo library; the plate-current
// table cache is the user's own (warm it first with zorv-triode-tables).
//
//   zorv-bench-scan [--runs N] [--peer <.lv2 bundle>]
//                   [--memory | --scan | --sound | --instances | --instances-at COUNT BLOCK | --turns-at BLOCK
//                    | --idle] <plug-in>...
//
// --memory measures the memory alone, and prints the resident size after each instance; --scan
// measures the scan alone (quick enough to repeat, and to run under a profiler); --sound the first
// sound alone, N times.

#include "BenchLibrary.h"
#include "PlainLv2Host.h"
#include "base/LocalAppInfo.h"
#include "tools/zorv-render/OfflineHost.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <iostream>
#include <map>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace
{
/** The default tab a new instance loads, where run.sh installs it: the scratch home is a whole one. */
void installDefaultTab()
{
    const auto tab =
        juce::File(LocalAppInfo::getInstance().getTabPath()).getChildFile("Welcome to Ziruvi Zad Odorud.gpx");
    tab.getParentDirectory().createDirectory();
    juce::File(ZORV_DEMO_TAB).copyFileTo(tab);
}

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** Every thread's CPU time, to the nanosecond: a turn of --turns-at lasts a few milliseconds. */
double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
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

/** The plain host's world: what an LV2 host loads once, before it scans anything. */
LilvWorld* lilvWorld()
{
    static LilvWorld* world = []
    {
        LilvWorld* w = lilv_world_new();
        lilv_world_load_all(w);
        return w;
    }();
    return world;
}

bool isLv2Bundle(const juce::File& plugin)
{
    return plugin.isDirectory() && plugin.hasFileExtension("lv2");
}

std::string lv2Uri(const juce::File& bundle)
{
    const auto uri = PlainLv2Host::loadBundle(lilvWorld(), bundle.getFullPathName().toStdString());
    if (uri.empty())
    {
        std::cerr << "no LV2 plug-in in " << bundle.getFullPathName() << "\n";
        std::exit(1);
    }
    return uri;
}

Cost lilvScanOnce(const std::string& uri)
{
    const double cpu = processCpuSeconds();
    const double wall = wallSeconds();
    {
        PlainLv2Host host(lilvWorld(), uri, rate, blockSize, false);
        if (!host.ok())
        {
            std::cerr << "cannot instantiate " << uri << "\n";
            std::exit(1);
        }
        host.saveState();
    }
    return { processCpuSeconds() - cpu, wallSeconds() - wall };
}

/** Scans each plug-in once, then each again in turn, runs times (A B A B ...): a machine whose
    speed drifts weighs on all of them alike. */
std::vector<ScanCost> scanCosts(const juce::Array<juce::File>& plugins, int runs)
{
    std::vector<std::function<Cost()>> scans;
    std::vector<std::unique_ptr<OfflineHost>> hosts;
    for (const auto& plugin : plugins)
    {
        if (isLv2Bundle(plugin))
            scans.emplace_back([uri = lv2Uri(plugin)] { return lilvScanOnce(uri); });
        else
        {
            auto* host = hosts.emplace_back(std::make_unique<OfflineHost>(rate, blockSize)).get();
            scans.emplace_back([host, plugin] { return scanOnce(*host, plugin); });
        }
    }
    std::vector<ScanCost> costs;
    for (auto& scan : scans)
        costs.push_back({ scan(), {} });
    std::vector<std::vector<Cost>> next(scans.size());
    for (int r = 0; r < runs; ++r)
        for (size_t i = 0; i < scans.size(); ++i)
            next[i].push_back(scans[i]());
    for (size_t i = 0; i < scans.size(); ++i)
    {
        std::sort(next[i].begin(), next[i].end(), [](const Cost& a, const Cost& b) { return a.cpu < b.cpu; });
        costs[i].median = next[i][next[i].size() / 2];
    }
    return costs;
}

ScanCost scanCost(const juce::File& plugin, int runs)
{
    return scanCosts({ plugin }, runs).front();
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct InstanceCost
{
    double process = 0.0, run = 0.0; // microseconds per instance and frame
};

/** Plays the hosts block by block, each striking a chord every second and releasing it half a
    second later; each host keeps its own place in that pattern, so that runs of any length, of any
    of the hosts, carry it on. */
class ChordPlayer
{
public:
    ChordPlayer(std::vector<std::unique_ptr<PlainLv2Host>>& playing, int frames)
        : hosts(playing), block(frames), blocksPlayed(playing.size(), 0)
    {
    }

    /** Runs the blocks in hosts [first, first + count), a block of each in turn. */
    void play(size_t first, size_t count, int blocks)
    {
        const int second = static_cast<int>(rate) / block;
        for (int b = 0; b < blocks; ++b)
            for (size_t k = first; k < first + count; ++k)
            {
                const int place = blocksPlayed[k]++ % second;
                if (place == 0 || place == second / 2)
                    for (int note : { 40, 47, 52, 55, 59, 64 })
                        hosts[k]->queueNote(note, place == 0 ? 100 : 0);
                hosts[k]->run(block);
            }
    }

    void playAll(double seconds) { play(0, hosts.size(), static_cast<int>(seconds * rate) / block); }

private:
    std::vector<std::unique_ptr<PlainLv2Host>>& hosts;
    const int block;
    std::vector<int> blocksPlayed;
};

/** Waits, running blocks as a host does, until a note sounds in the host (its sample set has
    loaded); false when it stays silent for 60 s. */
bool awaitSound(PlainLv2Host& host, int block)
{
    for (int round = 0; round < 600; ++round)
    {
        bool sounded = false;
        host.queueNote(64, 100);
        for (int b = 0; b < 40 && !sounded; ++b)
        {
            host.run(block);
            sounded = host.outputPeak(block) > 1.0e-4f;
        }
        host.queueNote(64, 0);
        host.run(block);
        if (sounded)
            return true;
        juce::Thread::sleep(100);
    }
    return false;
}

bool awaitSound(std::vector<std::unique_ptr<PlainLv2Host>>& hosts, int block)
{
    return std::all_of(hosts.begin(), hosts.end(), [block](auto& host) { return awaitSound(*host, block); });
}

/** count instances, each sounding once its sample set has loaded (when it is an instrument); none
    when one fails. */
std::vector<std::unique_ptr<PlainLv2Host>> soundingHosts(const std::string& uri, int count, int block, bool instrument)
{
    std::vector<std::unique_ptr<PlainLv2Host>> hosts;
    for (int k = 0; k < count; ++k)
        if (!hosts.emplace_back(std::make_unique<PlainLv2Host>(lilvWorld(), uri, rate, block))->ok())
            return {};
    if (instrument && !awaitSound(hosts, block))
        return {};
    return hosts;
}

InstanceCost instanceCost(const std::string& uri, int count, int block, bool instrument)
{
    constexpr double seconds = 6.0;
    auto hosts = soundingHosts(uri, count, block, instrument);
    if (hosts.empty())
        return {};
    ChordPlayer chords(hosts, block);
    chords.playAll(2.0); // the voices and the tails settle
    const double process = processCpuSeconds();
    const double run = threadCpuSeconds();
    chords.playAll(seconds);
    const double frames = static_cast<double>(count) * seconds * rate;
    return { (processCpuSeconds() - process) / frames * 1e6, (threadCpuSeconds() - run) / frames * 1e6 };
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

struct InstanceTurns
{
    double one = 0.0, sixteen = 0.0, ratio = 0.0; // medians: per instance and frame, and of the turns' ratios
};

/** One instance against sixteen within one process: sixteen play, and in each turn the first plays a
    second alone, then all sixteen play about as long in CPU. A machine whose speed drifts from one
    second to the next (a neighbour's burst, another machine on the same cores) then weighs on both
    alike within a turn, where processes of their own meet it at different times. The first blocks of
    each part are not timed: they refill the caches the other part took. */
InstanceTurns instancesInTurns(const std::string& uri, int block, bool instrument)
{
    constexpr size_t count = 16;
    constexpr int turns = 60;
    auto hosts = soundingHosts(uri, static_cast<int>(count), block, instrument);
    if (hosts.empty())
        return {};
    ChordPlayer chords(hosts, block);
    chords.playAll(2.0); // the voices and the tails settle
    const int oneBlocks = static_cast<int>(rate) / block, oneWarm = std::max(1, oneBlocks / 8);
    const int allBlocks = std::max(2, oneBlocks / static_cast<int>(count)), allWarm = 1;
    const auto timed = [](const std::function<void()>& part, double frames)
    {
        const double start = processCpuSeconds();
        part();
        return (processCpuSeconds() - start) / frames * 1e6;
    };
    std::vector<double> one, sixteen, ratios;
    for (int turn = 0; turn < turns; ++turn)
    {
        chords.play(0, 1, oneWarm);
        one.push_back(timed([&] { chords.play(0, 1, oneBlocks - oneWarm); }, (oneBlocks - oneWarm) * block));
        chords.play(0, count, allWarm);
        sixteen.push_back(timed([&] { chords.play(0, count, allBlocks - allWarm); },
                                static_cast<double>(count) * (allBlocks - allWarm) * block));
        ratios.push_back(sixteen.back() / one.back());
    }
    return { median(one), median(sixteen), median(ratios) };
}

/** Context switches of every thread of the process but the calling one, by thread id. */
std::map<juce::String, long> otherThreadsSwitches()
{
    std::map<juce::String, long> switches;
    const auto self = juce::String(static_cast<long>(gettid()));
    for (const auto& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
    {
        if (task.getFileName() == self)
            continue;
        long count = 0;
        juce::StringArray lines;
        lines.addLines(task.getChildFile("status").loadFileAsString());
        for (const auto& line : lines)
            if (line.contains("ctxt_switches:"))
                count += line.fromFirstOccurrenceOf(":", false, false).trim().getLargeIntValue();
        switches[task.getFileName()] = count;
    }
    return switches;
}

void printIdle(const juce::File& plugin, bool instrument)
{
    constexpr int count = 4, block = 128;
    constexpr double seconds = 10.0;
    const auto uri = lv2Uri(plugin);
    std::vector<std::unique_ptr<PlainLv2Host>> hosts;
    for (int k = 0; k < count; ++k)
        if (!hosts.emplace_back(std::make_unique<PlainLv2Host>(lilvWorld(), uri, rate, block))->ok())
            return;
    if (instrument && !awaitSound(hosts, block))
        return;
    const auto period = std::chrono::duration<double>(block / rate);
    const auto runPaced = [&](double length)
    {
        auto next = std::chrono::steady_clock::now();
        for (int b = 0; b < static_cast<int>(length * rate / block); ++b)
        {
            for (auto& host : hosts)
                host->run(block);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    };
    runPaced(10.0); // the tails die away, and the amp and effects rest
    const auto before = otherThreadsSwitches();
    const double cpu = processCpuSeconds();
    runPaced(seconds);
    const double share = (processCpuSeconds() - cpu) / seconds;
    long wakeUps = 0;
    for (const auto& [task, switches] : otherThreadsSwitches())
        if (const auto earlier = before.find(task); earlier != before.end())
            wakeUps += switches - earlier->second;
    std::cout << plugin.getFileName() << ": four stopped tracks (plain lilv host, 128 frames in real time) take "
              << juce::String(share, 3) << " of a core (goal under 0.1); the threads beside the host's wake "
              << juce::String(static_cast<double>(wakeUps) / seconds / count, 1)
              << " times a second per instance (goal about 20 or less)\n";
}

void printInstancesAt(const juce::File& plugin, int count, int block, bool instrument)
{
    const auto cost = instanceCost(lv2Uri(plugin), count, block, instrument);
    std::cout << plugin.getFileName() << ": " << count << " instances at " << block
              << " frames: " << juce::String(cost.process, 3) << " / " << juce::String(cost.run, 3)
              << " microseconds per instance and frame, whole process / run() alone\n";
}

void printInstancesInTurns(const juce::File& plugin, int block, bool instrument)
{
    const auto turns = instancesInTurns(lv2Uri(plugin), block, instrument);
    std::cout << plugin.getFileName() << " in turns in one process at " << block << " frames: 1 instance "
              << juce::String(turns.one, 3) << ", each of 16 " << juce::String(turns.sixteen, 3)
              << " microseconds per instance and frame, whole process; median of the turns' ratios "
              << juce::String(turns.ratio, 2) << "x\n";
}

/** The lines this bench prints when run with the arguments, in a process of its own (a fresh heap
    and caches, as a host starting afresh has; and one copy of the plug-in, where two bundles of one
    plug-in would meet in this one), on the core the bench is pinned to; empty when it fails. */
juce::StringArray linesAlone(juce::StringArray arguments, const juce::File& plugin, bool instrument)
{
    arguments.insert(0, juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName());
    if (!instrument)
        arguments.add("--silence");
    arguments.add(plugin.getFullPathName());
    juce::ChildProcess child;
    if (!child.start(arguments, juce::ChildProcess::wantStdOut))
        return {};
    return juce::StringArray::fromLines(child.readAllProcessOutput());
}

/** One --instances-at measure in a process of its own; zeros when it fails. */
InstanceCost instanceCostAlone(const juce::File& plugin, int count, int block, bool instrument)
{
    for (const auto& line :
         linesAlone({ "--instances-at", juce::String(count), juce::String(block) }, plugin, instrument))
    {
        InstanceCost cost;
        const auto figures = line.fromLastOccurrenceOf("frames:", false, false).toStdString();
        if (line.contains(" instances at ") && std::sscanf(figures.c_str(), "%lf / %lf", &cost.process, &cost.run) == 2)
            return cost;
    }
    return {};
}

/** Pins the bench, and so every process it starts, to the core it runs on: one instance and sixteen
    then meet the same caches and the same neighbours. */
void pinToOneCore()
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);
}

struct InstanceRuns
{
    std::vector<double> oneProcess, oneRun, sixteenProcess, sixteenRun, ratios;

    void add(const InstanceCost& one, const InstanceCost& sixteen)
    {
        oneProcess.push_back(one.process), oneRun.push_back(one.run);
        sixteenProcess.push_back(sixteen.process), sixteenRun.push_back(sixteen.run);
        ratios.push_back(one.process > 0.0 ? sixteen.process / one.process : 0.0);
    }
};

void printInstanceRuns(int block, const InstanceRuns& runs)
{
    const double one = median(runs.oneProcess), sixteen = median(runs.sixteenProcess);
    std::cout << "  " << block << " frames: 1 instance " << juce::String(one, 3) << " / "
              << juce::String(median(runs.oneRun), 3) << ", each of 16 " << juce::String(sixteen, 3) << " / "
              << juce::String(median(runs.sixteenRun), 3) << ": " << juce::String(sixteen / one, 2)
              << "x per instance (goal 1.3x or less at 64 frames; median of the pairs' ratios "
              << juce::String(median(runs.ratios), 2) << "x), background " << juce::String(one - median(runs.oneRun), 3)
              << " -> " << juce::String(sixteen - median(runs.sixteenRun), 3) << "\n";
}

/** One instance against sixteen, each measured in a process of its own, in turns (1 16 1 16 ...,
    each plug-in in turn within a round) runs times: a machine whose speed drifts weighs on all of
    them alike, and the medians leave out the runs that a neighbour's burst slowed. A plug-in whose
    instruments entry is false (the peer) runs in silence. */
void printInstances(const juce::Array<juce::File>& plugins, const std::vector<bool>& instruments, int runs)
{
    constexpr int blocks[] = { 64, 128, 512 };
    std::vector<std::vector<InstanceRuns>> measured(static_cast<size_t>(plugins.size()),
                                                    std::vector<InstanceRuns>(std::size(blocks)));
    for (size_t b = 0; b < std::size(blocks); ++b)
        for (int r = 0; r < runs; ++r)
            for (int i = 0; i < plugins.size(); ++i)
            {
                const bool instrument = instruments[static_cast<size_t>(i)];
                const auto one = instanceCostAlone(plugins[i], 1, blocks[b], instrument);
                measured[static_cast<size_t>(i)][b].add(one, instanceCostAlone(plugins[i], 16, blocks[b], instrument));
            }
    for (int i = 0; i < plugins.size(); ++i)
    {
        std::cout << plugins[i].getFullPathName() << " (plain lilv host, "
                  << (instruments[static_cast<size_t>(i)] ? "chords playing" : "silence")
                  << "; microseconds per instance and frame, whole process / run() alone; medians of " << runs
                  << " alternating runs on one core):\n";
        for (size_t b = 0; b < std::size(blocks); ++b)
        {
            printInstanceRuns(blocks[b], measured[static_cast<size_t>(i)][b]);
            for (const auto& line :
                 linesAlone({ "--turns-at", juce::String(blocks[b]) }, plugins[i], instruments[static_cast<size_t>(i)]))
                if (line.contains(" in turns "))
                    std::cout << "    " << line << "\n";
        }
    }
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

/** The same in the plain lilv host: its instantiation activates the plug-in, so created and
    prepared are one moment. */
FirstSound lilvFirstSound(const std::string& uri)
{
    FirstSound times;
    const double start = wallSeconds();
    PlainLv2Host host(lilvWorld(), uri, rate, blockSize);
    if (!host.ok())
        return times;
    times.created = times.prepared = wallSeconds() - start;
    // Blocks at the pace of real time at most, as a host runs them, for up to 4 s; the chord is
    // struck again in every block until one sounds (a note struck while the set loads is lost).
    const auto period = std::chrono::duration<double>(blockSize / rate);
    auto next = std::chrono::steady_clock::now();
    for (int n = 0; n < static_cast<int>(4.0 * rate) / blockSize && times.sounded < 0.0; ++n)
    {
        for (int note : { 40, 47, 52, 55, 59, 64 })
            host.queueNote(note, 120);
        host.run(blockSize);
        if (n == 0)
            times.firstBlock = wallSeconds() - start;
        if (host.outputPeak(blockSize) > 1.0e-4f)
            times.sounded = wallSeconds() - start;
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        std::this_thread::sleep_until(next);
    }
    return times;
}

FirstSound firstSound(const juce::File& plugin)
{
    if (isLv2Bundle(plugin))
        return lilvFirstSound(lv2Uri(plugin));
    OfflineHost host(rate, blockSize);
    return firstSound(host, plugin);
}

void printFirstSound(const juce::File& plugin, const FirstSound& sound)
{
    std::cout << "  " << (isLv2Bundle(plugin) ? "plain lilv host" : "offline render") << ": created after "
              << juce::String(sound.created, 3) << " s, prepared after " << juce::String(sound.prepared, 3)
              << " s, first block returned after " << juce::String(sound.firstBlock, 3) << " s, first sound "
              << juce::String(sound.sounded, 3) << " s after the start of the instantiation (goal 0.15 s)\n";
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

/** Makes one prepared instance and runs a second of it; false when it does not load. */
using InstanceMaker = std::function<bool()>;

/** Holds 1..16 prepared instances that each ran a second, then destroys them all (destroy); with
    curve, prints the resident size after each one. What is left is what the host sees: the heap
    is not trimmed. */
Footprint footprint(const InstanceMaker& make, const std::function<void()>& destroy, bool curve)
{
    constexpr int count = 16;
    const double before = residentMiB();
    double afterFirst = before;
    for (int k = 0; k < count; ++k)
    {
        if (!make())
            return {};
        if (k == 0)
            afterFirst = residentMiB();
        if (curve)
            std::cout << "  " << (k + 1) << " instances: " << juce::String(residentMiB() - before, 1) << " MiB\n";
    }
    const double all = residentMiB();
    destroy();
    return { afterFirst - before, (all - afterFirst) / (count - 1), residentMiB() - before };
}

/** instrument: the plug-in sounds a note before it counts (its sample set has loaded). */
Footprint footprint(const juce::File& plugin, bool curve = false, bool instrument = false)
{
    if (isLv2Bundle(plugin))
    {
        std::vector<std::unique_ptr<PlainLv2Host>> hosts;
        const auto uri = lv2Uri(plugin);
        return footprint(
            [&]
            {
                auto& host = *hosts.emplace_back(std::make_unique<PlainLv2Host>(lilvWorld(), uri, rate, blockSize));
                const bool sounds = host.ok() && (!instrument || awaitSound(host, blockSize));
                for (int b = 0; sounds && b < static_cast<int>(rate) / blockSize; ++b)
                    host.run(blockSize);
                return sounds;
            },
            [&] { hosts.clear(); }, curve);
    }
    std::vector<std::unique_ptr<OfflineHost>> hosts;
    return footprint(
        [&]
        {
            auto* processor = loadPrepared(*hosts.emplace_back(std::make_unique<OfflineHost>(rate, blockSize)), plugin);
            if (processor != nullptr)
                renderSilence(*processor, 1.0);
            return processor != nullptr;
        },
        [&] { hosts.clear(); }, curve);
}

/** The footprint measured in a process of its own, as a host starting afresh sees it: in this one
    the heap that an earlier measure freed would be taken again and shrink the figures. */
Footprint footprintAlone(const juce::File& plugin, bool curve = false, bool instrument = false)
{
    juce::StringArray command { juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName(),
                                "--footprint-of", plugin.getFullPathName() };
    if (curve)
        command.add("--curve");
    if (instrument)
        command.add("--instrument");
    juce::ChildProcess child;
    if (!child.start(command, juce::ChildProcess::wantStdOut))
        return {};
    Footprint memory;
    for (const auto& line : juce::StringArray::fromLines(child.readAllProcessOutput()))
    {
        const auto figures = juce::StringArray::fromTokens(line, false);
        if (figures.size() == 4 && figures[0] == "footprint")
            memory = { figures[1].getDoubleValue(), figures[2].getDoubleValue(), figures[3].getDoubleValue() };
        else if (curve && line.contains(" instances: "))
            std::cout << line << "\n";
    }
    return memory;
}

void printScan(const juce::File& plugin, const ScanCost& cost, int runs, const juce::File& peer,
               const ScanCost* peerCost)
{
    std::cout << plugin.getFileName() << ":\n  instantiate + get state + destroy: first (with the scan) "
              << juce::String(cost.first.cpu, 3) << " s CPU (" << juce::String(cost.first.wall, 3)
              << " s wall), median of " << runs << " more " << juce::String(cost.median.cpu, 3) << " s CPU ("
              << juce::String(cost.median.wall, 3) << " s wall)\n";
    if (peerCost != nullptr)
        std::cout << "  against " << peer.getFileName() << " in the same host: first "
                  << juce::String(cost.first.cpu / peerCost->first.cpu, 2) << "x, median "
                  << juce::String(cost.median.cpu / peerCost->median.cpu, 2) << "x (goal 2x or less)\n";
}

void printFootprint(const Footprint& memory)
{
    std::cout << "  memory: first instance " << juce::String(memory.first, 1) << " MiB (goal 32), each further "
              << juce::String(memory.further, 1) << " MiB (goal 15), left after all 16 are destroyed "
              << juce::String(memory.left, 1) << " MiB (goal 16)\n";
}
} // namespace

int main(int argc, char* argv[])
{
    int runs = 5;
    bool memoryOnly = false;
    bool scanOnly = false;
    bool instancesOnly = false;
    int atCount = 0, atBlock = 0, turnsBlock = 0;
    bool idleOnly = false;
    bool silence = false;
    bool soundOnly = false;
    bool curve = false, instrument = false;
    juce::String footprintOf;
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
        else if (arg == "--instances")
            instancesOnly = true;
        else if (arg == "--instances-at" && i + 2 < argc)
        {
            atCount = std::clamp(juce::String(argv[++i]).getIntValue(), 1, 64);
            atBlock = std::clamp(juce::String(argv[++i]).getIntValue(), 16, 4096);
        }
        else if (arg == "--turns-at" && i + 1 < argc)
            turnsBlock = std::clamp(juce::String(argv[++i]).getIntValue(), 16, 4096);
        else if (arg == "--idle")
            idleOnly = true;
        else if (arg == "--silence") // --instances-at: no notes, as the peer is measured
            silence = true;
        else if (arg == "--sound")
            soundOnly = true;
        else if (arg == "--footprint-of" && i + 1 < argc) // one measure of footprintAlone
            footprintOf = argv[++i];
        else if (arg == "--curve")
            curve = true;
        else if (arg == "--instrument")
            instrument = true;
        else if (arg == "--peer" && i + 1 < argc)
            peer = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]);
        else
            plugins.add(juce::File::getCurrentWorkingDirectory().getChildFile(arg).getFullPathName());
    }
    if (plugins.isEmpty() && footprintOf.isEmpty())
    {
        std::cerr
            << "usage: zorv-bench-scan [--runs N] [--peer <.lv2 bundle>] "
               "[--memory | --scan | --sound | --instances | --instances-at COUNT BLOCK | --turns-at BLOCK | --idle] "
               "<plug-in>...\n";
        return 2;
    }

    BenchLibrary library(ZorvMakeOptions {});
    installDefaultTab();
    const bool hasPeer = peer.existsAsFile() || peer.isDirectory();
    if (footprintOf.isNotEmpty())
    {
        const auto memory = footprint(juce::File(footprintOf), curve, instrument);
        std::cout << "footprint " << memory.first << " " << memory.further << " " << memory.left << "\n";
        return 0;
    }
    if (memoryOnly)
    {
        if (hasPeer)
        {
            std::cout << peer.getFileName() << ":\n";
            printFootprint(footprintAlone(peer));
        }
        for (const auto& path : plugins)
        {
            std::cout << juce::File(path).getFileName() << ":\n";
            printFootprint(footprintAlone(juce::File(path), true, true));
        }
        return 0;
    }
    if (soundOnly)
    {
        for (const auto& path : plugins)
        {
            std::cout << juce::File(path).getFileName() << ":\n";
            for (int r = 0; r < runs; ++r)
                printFirstSound(juce::File(path), firstSound(juce::File(path)));
        }
        return 0;
    }
    if (idleOnly)
    {
        if (hasPeer)
            printIdle(peer, false);
        for (const auto& path : plugins)
            printIdle(juce::File(path), true);
        return 0;
    }
    if (turnsBlock > 0)
    {
        for (const auto& path : plugins)
            printInstancesInTurns(juce::File(path), turnsBlock, !silence);
        return 0;
    }
    if (atCount > 0)
    {
        for (const auto& path : plugins)
            printInstancesAt(juce::File(path), atCount, atBlock, !silence);
        return 0;
    }
    if (instancesOnly)
    {
        pinToOneCore();
        juce::Array<juce::File> measured;
        std::vector<bool> instruments;
        if (hasPeer)
            measured.add(peer), instruments.push_back(false);
        for (const auto& path : plugins)
            measured.add(juce::File(path)), instruments.push_back(true);
        printInstances(measured, instruments, runs);
        return 0;
    }
    if (scanOnly)
    {
        juce::Array<juce::File> scanned;
        if (hasPeer)
            scanned.add(peer);
        for (const auto& path : plugins)
            scanned.add(juce::File(path));
        const auto costs = scanCosts(scanned, runs);
        const auto* peerCost = hasPeer ? &costs.front() : nullptr;
        if (hasPeer)
            std::cout << "peer " << peer.getFileName() << ": first " << juce::String(peerCost->first.cpu, 3)
                      << " s CPU, median " << juce::String(peerCost->median.cpu, 3) << " s CPU\n";
        for (int i = hasPeer ? 1 : 0; i < scanned.size(); ++i)
            printScan(scanned[i], costs[static_cast<size_t>(i)], runs, peer, peerCost);
        return 0;
    }
    const auto peerCost = hasPeer ? scanCost(peer, runs) : ScanCost {};
    OfflineHost peerHost(rate, blockSize);
    const double peerIdle = hasPeer ? idleShare(peerHost, peer) : -1.0;
    const auto peerFootprint = hasPeer ? footprintAlone(peer) : Footprint {};
    if (hasPeer)
        std::cout << "peer " << peer.getFileName() << ": first " << juce::String(peerCost.first.cpu, 3)
                  << " s CPU, median " << juce::String(peerCost.median.cpu, 3) << " s CPU, idle "
                  << juce::String(100.0 * peerIdle, 2) << " % of a core, memory: first "
                  << juce::String(peerFootprint.first, 1) << " MiB, each further "
                  << juce::String(peerFootprint.further, 1) << " MiB, left after all are destroyed "
                  << juce::String(peerFootprint.left, 1) << " MiB\n";
    for (const auto& path : plugins)
    {
        const juce::File plugin(path);
        const auto cost = scanCost(plugin, runs);
        const auto sound = firstSound(plugin);
        printScan(plugin, cost, runs, peer, hasPeer ? &peerCost : nullptr);
        printFirstSound(plugin, sound);
        OfflineHost idleHost(rate, blockSize);
        const double idle = idleShare(idleHost, plugin);
        std::cout << "  idle: " << juce::String(100.0 * idle, 2) << " % of a core (goal 0.5 % or less)";
        if (hasPeer)
            std::cout << ", " << juce::String(idle / peerIdle, 2) << "x " << peer.getFileName();
        std::cout << "\n";
        printFootprint(footprintAlone(plugin, false, true));
    }
    return 0;
}
