// zorv-bench-tab [--files FOLDER] [RUNS] [PEER]: times reading each shared real Guitar Pro file (warm,
// median of RUNS runs, default 200) and prints the total. With PEER, the folder of an installed npm
// @coderline/alphatab, it runs bench/tab/alphatab-peer.js on node over the same files and prints the
// ratio of our time to the peer's for each format (goal: 0.1 or less) and over all files (goal: 0.05 or
// less), each over the files the peer read.
//
// The files are FOLDER's, or else the first "shared/testdata/gp" found beside the working folder,
// the program's folder, the source tree or any folder above them, so that it runs from anywhere.
#include "tab/NXTabFileReader.h"
#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>

namespace
{
juce::File sharedFilesNear(juce::File folder)
{
    for (; folder != folder.getParentDirectory(); folder = folder.getParentDirectory())
        for (const auto& candidate : { folder.getChildFile("shared/testdata/gp"), folder.getChildFile("testdata/gp") })
            if (candidate.isDirectory())
                return candidate;
    return {};
}

juce::File sharedFiles()
{
    for (const auto& start : { juce::File::getCurrentWorkingDirectory(),
                               juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory(),
                               juce::File(ZORV_SOURCE_DIR) })
        if (const auto found = sharedFilesNear(start); found != juce::File())
            return found;
    return {};
}

double medianSeconds(const juce::File& file, int runs)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    const auto extension = file.getFileExtension().substring(1);
    const auto* data = static_cast<const uint8_t*>(bytes.getData());
    std::vector<double> times;
    for (int i = -5; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto result = NXTabFileReader::readBytes(extension, data, bytes.getSize());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (i >= 0)
            times.push_back(took.count());
    }
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    return times[times.size() / 2];
}

/** The peer's seconds for each file it timed, by full path (its lines: seconds, a tab, the path). */
std::map<juce::String, double> peerTimes(const juce::String& peer, int runs, const juce::Array<juce::File>& files)
{
    juce::StringArray command {
        "node", juce::File(ZORV_SOURCE_DIR).getChildFile("bench/tab/alphatab-peer.js").getFullPathName(), peer,
        juce::String(runs)
    };
    for (const auto& file : files)
        command.add(file.getFullPathName());
    juce::ChildProcess node;
    if (!node.start(command))
        return {};
    const auto output = node.readAllProcessOutput();
    std::cout << "peer (alphatab on node):\n" << output;
    std::map<juce::String, double> times;
    for (const auto& line : juce::StringArray::fromLines(output))
        if (line.containsChar('\t'))
            times[line.fromFirstOccurrenceOf("\t", false, false)] =
                line.upToFirstOccurrenceOf("\t", false, false).getDoubleValue();
    return times;
}

/** Ours and the peer's seconds over the files both timed. */
struct Sums
{
    double ours = 0.0, peer = 0.0;
};

void printRatios(const juce::Array<juce::File>& files, const std::vector<double>& ours,
                 const std::map<juce::String, double>& peer)
{
    Sums all;
    std::map<juce::String, Sums> byFormat;
    for (int i = 0; i < files.size(); ++i)
    {
        const auto found = peer.find(files[i].getFullPathName());
        if (found == peer.end())
            continue;
        auto& format = byFormat[files[i].getFileExtension().substring(1).toLowerCase()];
        for (auto* sums : { &all, &format })
        {
            sums->ours += ours[static_cast<size_t>(i)];
            sums->peer += found->second;
        }
    }
    for (const auto& [format, sums] : byFormat)
        std::cout << "ratio " << format << " " << juce::String(sums.ours / sums.peer, 4) << " (ours "
                  << juce::String(sums.ours, 7) << " s / peer " << juce::String(sums.peer, 7)
                  << " s; goal 0.1 or less)\n";
    if (all.peer > 0.0)
        std::cout << "ratio " << juce::String(all.ours / all.peer, 4) << " (ours / peer; goal 0.05 or less)\n";
}
} // namespace

int main(int argc, char** argv)
{
    juce::File folder;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--files" && i + 1 < argc)
            folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]);
        else
            args.add(arg);
    }
    const int runs = args.size() > 0 ? juce::jmax(1, args[0].getIntValue()) : 200;
    if (folder == juce::File())
        folder = sharedFiles();
    if (!folder.isDirectory())
    {
        std::cerr << "no Guitar Pro files found: pass their folder with --files, or run from a folder beside "
                     "shared/testdata/gp\n";
        return 1;
    }
    auto files = folder.findChildFiles(juce::File::findFiles, true, "*.gp3;*.gp4;*.gp5;*.gpx");
    files.sort();
    double total = 0.0;
    std::vector<double> seconds;
    for (const auto& file : files)
    {
        seconds.push_back(medianSeconds(file, runs));
        total += seconds.back();
        std::cout << juce::String(seconds.back(), 7) << "\t" << file.getRelativePathFrom(folder) << "\n";
    }
    std::cout << "total " << juce::String(total, 7) << " s\n";
    if (args.size() > 1)
        printRatios(files, seconds, peerTimes(args[1], juce::jmin(runs, 50), files));
    return 0;
}
