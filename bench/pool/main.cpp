// zorv-bench-pool: how fast the sample pool loads a generated library in memory mode, against the
// rate at which this machine reads the same packed files front to back. The load rate counts the
// packed bytes of every sample the set lists (samples of a generated library share recordings, so
// a set reads more bytes than its files hold).
//
//   zorv-bench-pool [--tagged]
//
// Writes the library into a scratch installation and prints per set the load time, the sample memory
// held, the packed bytes its samples read and both rates.

#include "BenchLibrary.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include <chrono>
#include <iostream>
#include <vector>

namespace
{
double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

/** Reads the files front to back in 8 MiB reads; returns the bytes read. */
int64_t readSequentially(const juce::File& folder, const std::vector<std::string>& names)
{
    std::vector<char> buffer(size_t { 8 } << 20);
    int64_t total = 0;
    for (const auto& name : names)
    {
        juce::FileInputStream in(folder.getChildFile(name));
        while (!in.isExhausted())
            total += in.read(buffer.data(), static_cast<int>(buffer.size()));
    }
    return total;
}

/** Packed PCM bytes behind every sample of a loaded set. */
double packedMiBOf(const std::string& setName)
{
    double bytes = 0.0;
    for (const auto& group : NXSamplePool::getInstance()->getGroups())
        if (group->dbName == setName)
            for (const auto& zone : group->zones)
                for (const auto& sample : zone->samples)
                    bytes += static_cast<double>(sample->getNumFrames()) * sample->reader.getBytesPerFrame();
    return bytes / 1048576.0;
}

} // namespace

int main(int argc, char* argv[])
{
    ZorvMakeOptions options;
    options.tagged = argc > 1 && juce::String(argv[1]) == "--tagged";
    const BenchLibrary library(options);

    NXSamplePool* pool = NXSamplePool::getInstance();
    NXInstrument instrument(65536, pool, nullptr, 8, false);
    std::cout << "set       load s   memory MiB  samples' packed MiB  load MiB/s  sequential read MiB/s  ratio\n";
    for (const auto& report : library.reports)
    {
        std::vector<std::string> packed(report.files.begin() + 1, report.files.end() - 1);
        readSequentially(library.folder, packed); // warm: both measurements read from the same cache
        auto start = std::chrono::steady_clock::now();
        const double readMiB = static_cast<double>(readSequentially(library.folder, packed)) / 1048576.0;
        const double readRate = readMiB / seconds(start);

        const float memoryBefore = NXSamplePool::getMemoryUsage();
        start = std::chrono::steady_clock::now();
        const int code = pool->addDB(library.configPath(report.setName), report.setName, 65536, &instrument);
        const double loadSeconds = seconds(start);
        const double loadedMiB = packedMiBOf(report.setName);
        const double loadRate = loadedMiB / loadSeconds;
        std::printf("%-8s %7.3f  %11.1f  %19.1f  %10.1f  %21.1f  %5.2f%s\n", report.setName.c_str(), loadSeconds,
                    NXSamplePool::getMemoryUsage() - memoryBefore, loadedMiB, loadRate, readRate, loadRate / readRate,
                    code == 0 ? "" : "  LOAD FAILED");
        pool->removeDB(report.setName);
    }
    return 0;
}
