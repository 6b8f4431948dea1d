// zorv-triode-tables: warms the Mesa Double's plate-current table cache, so that the first use of
// the model at a rate reads its tables instead of computing them in the background.
//
//   zorv-triode-tables [--folder <cache folder>] [rate ...]
//
// Rates default to 44100 48000 88200 96000; the folder to the product's cache folder
// (~/.cache/Norvox/Table). Valid files are kept; missing or damaged ones are computed, one per
// hardware thread at a time. Prints each file, what was done and the time taken.

#include "dsp/amps/DualRectifierTubeStages.h"
#include "dsp/circuits/TriodeTableCache.h"
#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <thread>

int main(int argc, char** argv)
{
    juce::File folder(TriodeTableCache::cacheDirPath);
    std::vector<float> rates;
    for (int k = 1; k < argc; ++k)
    {
        const juce::String arg(argv[k]);
        if (arg == "--folder" && k + 1 < argc)
            folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++k]);
        else if (arg.getFloatValue() > 0.0f)
            rates.push_back(arg.getFloatValue());
        else
        {
            std::cerr << "usage: zorv-triode-tables [--folder <cache folder>] [rate ...]\n";
            return 2;
        }
    }
    if (rates.empty())
        rates = { 44100.0f, 48000.0f, 88200.0f, 96000.0f };

    struct Job
    {
        float rate;
        MesaDouble3CH::TriodeTableFile table;
    };
    std::vector<Job> jobs;
    for (float rate : rates)
        for (auto& table : MesaDouble3CH::tableFiles(rate))
            jobs.push_back({ rate, table });

    const auto start = std::chrono::steady_clock::now();
    std::atomic<size_t> next { 0 };
    std::atomic<int> failures { 0 };
    std::mutex output;
    auto work = [&]
    {
        for (size_t k = next++; k < jobs.size(); k = next++)
        {
            const auto& job = jobs[k];
            const auto file =
                folder.getChildFile(TriodeTableCache::rateFileName(job.table.name, job.table.portResistances));
            const auto began = std::chrono::steady_clock::now();
            juce::String outcome = "kept";
            if (!TriodeTableCache::isValidTable(file, *job.table.ranges))
            {
                const auto error = TriodeTableCache::computeTable(file, *job.table.ranges, job.table.portResistances);
                outcome = error.isEmpty() ? "computed" : error;
                failures += error.isEmpty() ? 0 : 1;
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            std::lock_guard<std::mutex> guard(output);
            std::cout << job.rate << " Hz  " << file.getFileName() << "  " << outcome << "  "
                      << juce::String(seconds, 2) << " s" << std::endl;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        threads.emplace_back(work);
    for (auto& t : threads)
        t.join();
    std::cout << "total "
              << juce::String(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1)
              << " s in " << folder.getFullPathName() << std::endl;
    return failures == 0 ? 0 : 1;
}
