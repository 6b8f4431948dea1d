/*
 * Expands two constant tables into the group plans of a set and decides which take stands behind
 * each sample. groupsFor builds the groups, sorts them by id and then filters them. For a note,
 * layer and cycle of such a plan, velocityRange gives the layer's bounds and takeFor gives the
 * take with its detune. Takes with equal keys count as the same sound, which is how many samples
 * come down to few recordings. The functions keep no state between calls, so their order is free.
 */
#include "ZorvLibraryPlan.h"

#include <algorithm>

namespace
{
constexpr int openStringNotes[6] = { 40, 45, 50, 55, 59, 64 };
constexpr int lastFret = 22;
constexpr int harmonicNodes[5] = { 0, 7, 12, 16, 19 }; // sample notes above the open string
// Each value is the top velocity of the next softer layer, from hard to soft, so the order must
// stay descending for velocityRange.
constexpr int velocityThresholds[3] = { 95, 63, 31 };
const std::string commonSetName = "ZORVCm";

// Every format is mono: the instrument's streaming voices play mono samples only and refuse wider
// ones, so a stereo sample would never sound.
constexpr ZorvFormat mono16 { 1, 2, false, 0 };
constexpr ZorvFormat mono24 { 1, 3, false, 0 };
constexpr ZorvFormat effect { 1, 3, false, 100 };
constexpr ZorvFormat loopedMono24 { 1, 3, true, 0 };
constexpr ZorvFormat loopedMono16 { 1, 2, true, 0 };

struct StringBlock
{
    int base; // group = base - string
    ZorvSound sound;
    const char* name;
    int layers;
    int cycles;
    ZorvFormat format;
    bool pickAttack;
};

// The ids run down from base as the string rises: Sustain covers 88 (string 0) to 83 (string 5).
// Together with effectGroups the blocks fill 6 to 88 with no id used twice, so a changed base must
// not run into a neighbour.
const StringBlock selectedBlocks[] = {
    { 12, ZorvSound::Legato, "HammerOn", 1, 1, mono16, false },
    { 18, ZorvSound::NaturalHarmonic, "Harmonic", 1, 1, mono24, true },
    { 24, ZorvSound::ArtificialHarmonic, "ArtHarmonic", 1, 1, mono16, true },
    { 30, ZorvSound::PalmMute, "PalmMute", 2, 2, mono16, true },
    { 36, ZorvSound::Legato, "PullOff", 1, 1, mono16, false },
    { 42, ZorvSound::Pop, "Pop", 1, 1, mono16, true },
    { 49, ZorvSound::ReleaseNoise, "Release", 1, 2, mono16, false },
    { 58, ZorvSound::SlideDown, "SlideDown", 1, 1, mono16, false },
    { 64, ZorvSound::SlideIn, "SlideIn", 1, 1, mono16, true },
    { 71, ZorvSound::SlideOut, "SlideOut", 1, 1, mono16, false },
    { 82, ZorvSound::SlideUp, "SlideUp", 1, 1, mono16, false },
    { 88, ZorvSound::Sustain, "Sustain", 4, 2, mono16, true },
};

struct EffectGroup
{
    int id;
    ZorvSound sound;
    int variant;
    const char* name;
    int cycles;
};

const EffectGroup effectGroups[] = {
    { 6, ZorvSound::FretNoise, 0, "FretNoise", 3 },        { 43, ZorvSound::SilentPress, 0, "SilentPress", 1 },
    { 50, ZorvSound::Scratch, 0, "Scratch1", 1 },          { 51, ZorvSound::HitTop, 0, "HitTop", 1 },
    { 52, ZorvSound::Scratch, 1, "Scratch2", 1 },          { 65, ZorvSound::Slap, 0, "Slap", 1 },
    { 72, ZorvSound::StrokeDown, 0, "DownNoise1", 2 },     { 73, ZorvSound::StrokeDown, 1, "DownNoise2", 2 },
    { 74, ZorvSound::SilentStroke, 0, "SilentStroke", 2 }, { 75, ZorvSound::StrokeUp, 0, "UpNoise1", 2 },
    { 76, ZorvSound::StrokeUp, 1, "UpNoise2", 2 },
};

// The ranges are the HammerOn and Harmonic blocks (7-18), PalmMute and PullOff (25-36) and Sustain
// (83-88). They repeat the bases of selectedBlocks as plain numbers, so moving a block means
// changing them here too.
bool isTuningGroup(int id)
{
    return (id >= 7 && id <= 18) || (id >= 25 && id <= 36) || (id >= 83 && id <= 88);
}

// The format is passed apart from the block so that the slide groups can alternate formats by
// string; the other blocks pass their own.
ZorvGroupPlan stringGroup(const StringBlock& block, int string, ZorvFormat format)
{
    ZorvGroupPlan g;
    g.id = block.base - string;
    g.name = block.name + std::to_string(6 - string); // guitarists count the strings from the top
    g.sound = block.sound;
    g.string = string;
    const int open = openStringNotes[string];
    // String 0 gets the harmonic notes 40, 47, 52, 56 and 59, while any other sound gets the 23
    // notes from 40 to 62.
    if (block.sound == ZorvSound::NaturalHarmonic)
        for (int node : harmonicNodes)
            g.notes.push_back(open + node);
    else
        for (int fret = 0; fret <= lastFret; ++fret)
            g.notes.push_back(open + fret);
    g.layers = block.layers;
    g.cycles = block.cycles;
    g.format = format;
    g.hasPickAttack = block.pickAttack;
    g.tuningEnabled = isTuningGroup(g.id);
    return g;
}

std::vector<ZorvGroupPlan> allGroupsFor(const std::string& setName)
{
    std::vector<ZorvGroupPlan> groups;
    // Any name but the common one gets the selected groups, with no check here; isSetName is the
    // test for a known name.
    if (setName == commonSetName)
    {
        const StringBlock slide { 5, ZorvSound::SlideGuitar, "SlideGuitar", 1, 1, loopedMono16, true };
        // Alternate strings use the two looped formats, so both looped read paths are in use.
        for (int s = 0; s < 6; ++s)
            groups.push_back(stringGroup(slide, s, s % 2 == 0 ? loopedMono24 : loopedMono16));
    }
    else
    {
        for (const auto& block : selectedBlocks)
            for (int s = 0; s < 6; ++s)
                groups.push_back(stringGroup(block, s, block.format));
        for (const auto& fx : effectGroups)
        {
            // The defaults do the rest for an effect: string -1, one layer, no pick attack and no
            // tuning.
            ZorvGroupPlan g;
            g.id = fx.id;
            g.name = fx.name;
            g.sound = fx.sound;
            g.variant = fx.variant;
            g.notes = { 0 }; // the control module plays effect sounds at note 0
            g.cycles = fx.cycles;
            g.format = effect;
            groups.push_back(g);
        }
    }
    // The loops above yield descending ids within a block and effects at the end. Ids are unique
    // within a set, so the result does not depend on how the sort treats ties.
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return groups;
}

// Musical takes are made every five semitones (notes 42, 47, ... 87); a note plays the nearest one.
int sharedPitch(int note)
{
    // Integer division picks the step: notes 40 to 44 give 42 and 45 to 49 give 47. The highest
    // fretted note, 64 + 22 = 86, gives 42 + 5 * 9 = 87. The clamp holds other notes to the ten
    // takes.
    return 42 + 5 * std::clamp((note - 40) / 5, 0, 9);
}

bool isPitched(ZorvSound sound)
{
    // Relies on the order of ZorvSound: the sounds up to SlideGuitar are pitched and those after
    // it are noises, so a new sound must be added on the proper side.
    return sound <= ZorvSound::SlideGuitar;
}
} // namespace

std::string ZorvTake::key(bool tagged) const
{
    // A tagged key leaves out the note, so all notes of group 88, layer 0, cycle 1 share
    // "g88l0c1".
    if (tagged)
        return "g" + std::to_string(group) + "l" + std::to_string(layer) + "c" + std::to_string(cycle);
    // Group and layer are left out on purpose of sharing: HammerOn and PullOff are both Legato and
    // meet in one take. The format has to be in the key, because the same sound in 16 and 24 bits
    // needs separate packed data.
    return std::to_string(static_cast<int>(sound)) + "/" + std::to_string(variant) + "/" + std::to_string(string) +
           "/" + std::to_string(pitch) + "/" + std::to_string(timbre) + "/" + std::to_string(cycle) + "/" +
           std::to_string(format.channels) + std::to_string(format.bytesPerSample) + std::to_string(format.looped) +
           "/" + std::to_string(format.cueFrames);
}

const std::vector<std::string>& ZorvLibraryPlan::allSetNames()
{
    static const std::vector<std::string> names { "ZORVNk", "ZORVBt", "ZORVBg", commonSetName };
    return names;
}

bool ZorvLibraryPlan::isSetName(const std::string& name)
{
    const auto& names = allSetNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<ZorvGroupPlan> ZorvLibraryPlan::groupsFor(const std::string& setName, const std::vector<int>& onlyGroups)
{
    auto groups = allGroupsFor(setName);
    // An empty filter means no filter. Ids that the set does not have are ignored, so the result
    // may be empty.
    if (!onlyGroups.empty())
        groups.erase(
            std::remove_if(groups.begin(), groups.end(),
                           [&](const auto& g)
                           { return std::find(onlyGroups.begin(), onlyGroups.end(), g.id) == onlyGroups.end(); }),
            groups.end());
    return groups;
}

std::pair<int, int> ZorvLibraryPlan::velocityRange(int layers, int layer)
{
    // Two layers split at the second threshold; more layers use the thresholds in order.
    const int* limits = layers == 2 ? velocityThresholds + 1 : velocityThresholds;
    // Four layers give 96-127, 64-95, 32-63 and 1-31; two give 64-127 and 1-63; one gives 1-127
    // without reading a threshold. Layer 0 is the hardest, and three thresholds allow at most four
    // layers.
    const int top = layer == 0 ? 127 : limits[layer - 1];
    const int bottom = layer == layers - 1 ? 1 : limits[layer] + 1;
    return { bottom, top };
}

std::pair<ZorvTake, int> ZorvLibraryPlan::takeFor(const ZorvGroupPlan& group, int note, int layer, int cycle,
                                                  bool tagged)
{
    ZorvTake take;
    take.sound = group.sound;
    take.variant = group.variant;
    take.cycle = cycle;
    take.group = group.id;
    take.layer = layer;
    take.format = group.format;
    // Halves the layers into hard and soft: four layers give 0, 0, 1, 1, two give 0, 1, and a
    // single layer is hard.
    take.timbre = layer * 2 / group.layers;
    // Leaves before string and pitch are set, so they cannot differ between notes, and the detune
    // stays 0.
    if (tagged)
        return { take, 0 };
    if (!isPitched(group.sound))
    {
        // Noises depend on the string at most, not on the fret.
        take.string = group.string;
        take.pitch = group.string >= 0 ? openStringNotes[group.string] : 0;
        return { take, 0 };
    }
    // Harmonics keep their exact note and need no detune. Elsewhere note 44 plays take 42 at +200
    // cents and note 45 plays take 47 at -200.
    take.pitch = group.sound == ZorvSound::NaturalHarmonic ? note : sharedPitch(note);
    return { take, (note - take.pitch) * 100 };
}
