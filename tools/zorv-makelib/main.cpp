// zorv-makelib: writes a sample library for Kestro Zorv into a folder.
//
//   zorv-makelib [--tagged] [--sets ZORVNk,ZORVBt,ZORVBg,ZORVCm] <outdir>
//   zorv-makelib --version
//
// Without --sets all four sets are written. --tagged writes the test library whose samples carry the
// marker of their group, layer and cycle (ZorvTag.h) instead of guitar sounds. A musical library
// gets the file "zorv-makelib.version" holding what --version prints, the version of the
// generator's sound. Point the settings key InstDir at <outdir> to play it. Exit status: 0 written,
// 1 bad command line, 2 a write failed.

#include "ZorvGuitarSynth.h"
#include "ZorvLibraryMaker.h"
#include "ZorvLibraryPlan.h"

#include <iostream>

namespace
{
int usage(const std::string& problem)
{
    std::cerr << "zorv-makelib: " << problem << "\n"
              << "usage: zorv-makelib [--tagged] [--sets ZORVNk,ZORVBt,ZORVBg,ZORVCm] <outdir>\n"
              << "       zorv-makelib --version\n";
    return 1;
}

bool parseSets(const std::string& list, std::vector<std::string>& sets)
{
    juce::StringArray names;
    names.addTokens(juce::String(list), ",", "");
    names.removeEmptyStrings();
    for (const auto& name : names)
    {
        if (!ZorvLibraryPlan::isSetName(name.toStdString()))
            return false;
        sets.push_back(name.toStdString());
    }
    return !sets.empty();
}
} // namespace

int main(int argc, char* argv[])
{
    ZorvMakeOptions options;
    std::string outdir;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--version" && argc == 2)
        {
            std::cout << ZorvGuitarSynth::soundVersion << "\n";
            return 0;
        }
        if (arg == "--tagged")
            options.tagged = true;
        else if (arg == "--sets" && i + 1 < argc)
        {
            if (!parseSets(argv[++i], options.sets))
                return usage("unknown set in '" + std::string(argv[i]) + "'");
        }
        else if (!arg.empty() && arg[0] != '-' && outdir.empty())
            outdir = arg;
        else
            return usage("unexpected argument '" + arg + "'");
    }
    if (outdir.empty())
        return usage("no output folder");

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(outdir));
    const auto reports = ZorvLibraryMaker::make(folder, options);
    if (reports.empty())
    {
        std::cerr << "zorv-makelib: cannot create " << folder.getFullPathName() << "\n";
        return 2;
    }
    bool ok = true;
    std::cout << (options.tagged ? "Tagged" : "Musical") << " sample library in " << folder.getFullPathName() << "\n";
    for (const auto& r : reports)
    {
        std::cout << r.setName << ": " << r.groups << " groups, " << r.zones << " zones, " << r.samples
                  << " samples from " << r.takes << " takes, " << r.packedBytes << " bytes of packed samples"
                  << (r.ok ? "" : " -- WRITE FAILED") << "\n";
        for (const auto& file : r.files)
            std::cout << "  " << file << " (" << folder.getChildFile(juce::String(file)).getSize() << " bytes)\n";
        ok = ok && r.ok;
    }
    if (ok && !options.tagged)
        ok = folder.getChildFile("zorv-makelib.version")
                 .replaceWithText(juce::String(ZorvGuitarSynth::soundVersion) + "\n", false, false, "\n");
    return ok ? 0 : 2;
}
