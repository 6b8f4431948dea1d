/*
 * Builds the sample sets of a library folder, one after another, and returns one report for each
 * set. For a set, the group plans are first spread out into zones and samples, and samples that
 * need the same audio share one take. The takes are then rendered and packed, which yields the
 * file names, offsets and loop points that complete the samples. Only then can the database be
 * written, followed by the attack table. The steps share the database, the list of takes and the
 * report, and link them by index, so their order matters.
 */
#include "ZorvLibraryMaker.h"

#include "ZorvDBConfig.h"
#include "ZorvGuitarSynth.h"
#include "ZorvLibraryPlan.h"
#include "ZorvPackedWriter.h"
#include "ZorvTag.h"

#include <stk/Stk.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>

namespace
{
constexpr int taggedPeriods = 5; // tagged takes last half a second

ZorvRendered renderTagged(const ZorvTake& take)
{
    const ZorvTag tag { take.group, take.layer, take.cycle };
    const int64_t frames = taggedPeriods * ZorvTag::periodFrames;
    const auto channels = static_cast<size_t>(take.format.channels);
    ZorvRendered out;
    out.pcm.channels = take.format.channels;
    out.pcm.bytesPerSample = take.format.bytesPerSample;
    out.pcm.cueFrames = take.format.cueFrames;
    // The cue frames come first at a constant level; the loop points below do not count them.
    out.pcm.samples.assign(take.format.cueFrames * channels, ZorvTag::cueLevel);
    for (int64_t i = 0; i < frames; ++i)
        out.pcm.samples.insert(out.pcm.samples.end(), channels, tag.valueAt(i));
    if (take.format.looped)
    {
        // The loop leaves out the first and last period, so it spans three whole periods and its
        // end meets its start at the same point of the tag.
        out.loopStart = ZorvTag::periodFrames;
        out.loopEnd = frames - ZorvTag::periodFrames;
    }
    return out;
}

// Fills in what the plan already knows. The sample's id is set by planZone, its file, offset and
// loop points by writePackedFiles; the fields left alone keep their defaults.
ZorvSampleConfig sampleFor(const ZorvGroupPlan& group, const ZorvZoneConfig& zone, int cycle, int tune)
{
    ZorvSampleConfig s;
    s.groupName = group.name;
    s.rootNote = zone.noteLow;
    s.noteLow = zone.noteLow;
    s.noteHigh = zone.noteHigh;
    s.velBottom = zone.velBottom;
    s.velTop = zone.velTop;
    s.velLayer = zone.velLayer;
    s.useLoop = group.format.looped ? 1 : 0;
    s.tune = tune;
    s.useCue = group.format.cueFrames > 0 ? 1 : 0;
    s.cueOffset = static_cast<int64_t>(group.format.cueFrames);
    s.cueNumFrames = s.cueOffset;
    s.cycleGroupId = zone.cycleGroupId;
    s.cycle = cycle + 1;
    s.tuning = group.tuningEnabled ? 1 : 0;
    return s;
}

// The layer is counted from 0 and gets its 1 here, while s.cycle already counts from 1. Note 40 in
// the lowest layer and first cycle gives the group's name followed by "-40-1-1|2867", as 2205 +
// 662 = 2867.
std::string attackLine(const ZorvGroupPlan& group, const ZorvSampleConfig& s)
{
    return group.name + "-" + std::to_string(s.rootNote) + "-" + std::to_string(s.velLayer + 1) + "-" +
           std::to_string(s.cycle) + "|" + std::to_string(ZorvGuitarSynth::attackEndFrames);
}

class SetMaker
{
public:
    SetMaker(const juce::File& folder_, const std::string& setName_, const ZorvMakeOptions& options_)
        : folder(folder_), setName(setName_), options(options_)
    {
    }

    ZorvSetReport make()
    {
        report.setName = setName;
        plan();
        // Stops at the first step that fails. writeConfig must follow writePackedFiles, or the
        // database would lack its packed files and offsets.
        report.ok = writePackedFiles() && writeConfig() && writeAttackTable();
        return report;
    }

private:
    // Lays out groups, zones (one per note and layer) and samples (one per cycle), and finds the
    // take behind every sample.
    void plan()
    {
        db.dbName = setName;
        for (const auto& group : ZorvLibraryPlan::groupsFor(setName, options.onlyGroups))
        {
            db.groups.push_back({ group.id, group.name });
            for (int note : group.notes)
                for (int layer = 0; layer < group.layers; ++layer)
                    planZone(group, note, layer);
        }
        report.groups = static_cast<int>(db.groups.size());
        report.zones = static_cast<int>(db.zones.size());
        report.samples = static_cast<int>(db.samples.size());
        report.takes = static_cast<int>(takes.size());
    }

    void planZone(const ZorvGroupPlan& group, int note, int layer)
    {
        const auto velocities = ZorvLibraryPlan::velocityRange(group.layers, layer);
        // The id is taken before the zone is added, so ids run from 1 and a zone's id is its index
        // plus one.
        const ZorvZoneConfig zone {
            static_cast<int>(db.zones.size()) + 1, group.id, note, note, velocities.first, velocities.second, layer
        };
        db.zones.push_back(zone);
        for (int cycle = 0; cycle < group.cycles; ++cycle)
        {
            const auto [take, tune] = ZorvLibraryPlan::takeFor(group, note, layer, cycle, options.tagged);
            // emplace leaves a known key alone and returns its earlier index. With three takes so
            // far, a new key gets index 3, which is where push_back then puts the take; a repeated
            // key adds nothing. The tune belongs to the sample, so samples tuned differently can
            // share a take.
            const auto found = takeIndex.emplace(take.key(options.tagged), takes.size());
            if (found.second)
                takes.push_back(take);
            db.samples.push_back(sampleFor(group, zone, cycle, tune));
            db.samples.back().sampleId = static_cast<int>(db.samples.size());
            sampleTakes.push_back(found.first->second);
            if (group.hasPickAttack)
                attackLines.push_back(attackLine(group, db.samples.back()));
        }
    }

    bool writePackedFiles()
    {
        // One thread: STK's filters register themselves in a process-wide list that is not
        // thread-safe, and the whole library renders in about two seconds anyway.
        std::vector<ZorvRendered> rendered;
        rendered.reserve(takes.size());
        for (const auto& take : takes)
            rendered.push_back(options.tagged ? renderTagged(take) : ZorvGuitarSynth::render(take, setName));
        // The takes are written in the order of the list, so one index finds a take, its rendering
        // and its location.
        ZorvPackedWriter writer(folder, setName, options.maxPackedFileBytes);
        std::vector<ZorvPackedWriter::Location> where;
        for (const auto& take : rendered)
        {
            where.push_back(writer.write(take.pcm));
            // An empty file name means the take could not be written.
            if (where.back().fileName.empty())
                return false;
        }
        writer.flush();
        for (size_t i = 0; i < db.samples.size(); ++i)
        {
            auto& sample = db.samples[i];
            const size_t take = sampleTakes[i];
            sample.compactFileName = where[take].fileName;
            sample.offset = where[take].offset;
            sample.loopStart = rendered[take].loopStart;
            sample.loopEnd = rendered[take].loopEnd;
        }
        db.compactFiles = writer.getFileNames();
        report.packedBytes = writer.getTotalBytes();
        return true;
    }

    bool writeConfig()
    {
        const auto name = ZorvDBConfig::fileNameFor(setName);
        report.files.insert(report.files.begin(), name.toStdString());
        report.files.insert(report.files.end(), db.compactFiles.begin(), db.compactFiles.end());
        return db.writeTo(folder.getChildFile(name));
    }

    bool writeAttackTable()
    {
        // A set without pick attacks needs no table, and that counts as success.
        if (attackLines.empty())
            return true;
        const std::string name = "attack-" + setName + ".dat";
        report.files.push_back(name);
        juce::StringArray lines;
        for (const auto& line : attackLines)
            lines.add(line);
        // No line break after the last line: the reader would take it for one more, empty line.
        return folder.getChildFile(name).replaceWithText(lines.joinIntoString("\n"), false, false, "\n");
    }

    // References, not copies: the folder, name and options must outlive the maker, which is used
    // up within one expression.
    const juce::File& folder;
    const std::string& setName;
    const ZorvMakeOptions& options;
    ZorvDBConfig db;
    std::vector<ZorvTake> takes;
    std::map<std::string, size_t> takeIndex;
    std::vector<size_t> sampleTakes; // the take of each sample of db
    std::vector<std::string> attackLines;
    ZorvSetReport report;
};
} // namespace

std::vector<ZorvSetReport> ZorvLibraryMaker::make(const juce::File& folder, const ZorvMakeOptions& options)
{
    // The rate is global to STK and its filters compute their coefficients from it, so it is set
    // before any take is rendered. It must match the rate the synth uses for its frame counts.
    stk::Stk::setSampleRate(44100.0);
    std::vector<ZorvSetReport> reports;
    if (!folder.createDirectory())
        return reports;
    const auto& sets = options.sets.empty() ? ZorvLibraryPlan::allSetNames() : options.sets;
    // A set that fails is reported as such and does not keep the following sets from being made.
    for (const auto& setName : sets)
        reports.push_back(SetMaker(folder, setName, options).make());
    return reports;
}
