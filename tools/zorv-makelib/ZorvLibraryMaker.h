#pragma once
// Writes a complete sample library into a folder, in the product's own formats. Per set:
//   <set>_DBConfig.cf   the sample database (see ZorvDBConfig)
//   <set>_<n>.pack      the packed samples, n from 1, a new file past maxPackedFileBytes
//   attack-<set>.dat    the attack table: "group-note-layer-cycle|frame" lines, layer and cycle from 1
// The sets are "ZORVNk", "ZORVBt", "ZORVBg" (neck, neck + bridge and bridge pickup) and the common
// set "ZORVCm". Musical libraries sound like a plain electric guitar (ZorvGuitarSynth); tagged ones
// carry in every sample the marker of its group, layer and cycle (ZorvTag).

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

struct ZorvMakeOptions
{
    bool tagged = false;
    std::vector<std::string> sets; // empty: all four
    std::vector<int> onlyGroups;   // empty: every group of each set
    int64_t maxPackedFileBytes = int64_t { 8 } << 20;
};

struct ZorvSetReport
{
    std::string setName;
    std::vector<std::string> files; // configuration file, packed files, attack table
    int groups = 0;
    int zones = 0;
    int samples = 0;
    int takes = 0; // distinct sounds in the packed files
    int64_t packedBytes = 0;
    bool ok = false;
};

class ZorvLibraryMaker
{
public:
    /** Writes the library into folder (created when missing); one report per set, in order. */
    static std::vector<ZorvSetReport> make(const juce::File& folder, const ZorvMakeOptions& options);
};
