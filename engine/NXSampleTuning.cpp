// Sample tune files: per-sample tune and gain overrides that users keep apart from the library.
#include "base/NXSafeXml.h"
#include "engine/NXSamplePool.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <tuple>

namespace
{
// A tune file lists a few thousand samples at most.
constexpr size_t maxTuneFileBytes = 4 * 1024 * 1024;

int attributeInt(const juce::XmlElement& entry, const char* name)
{
    return std::atoi(entry.getStringAttribute(name).toRawUTF8());
}

juce::XmlElement* findChildIgnoringCase(const juce::XmlElement& parent, const juce::String& tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase(tag))
            return child;
    return nullptr;
}
} // namespace

bool NXSortTuneSampleGroup(const NXSample* a, const NXSample* b) noexcept
{
    return std::make_tuple(-a->groupID, a->rootNote, a->velLayer, a->cycle) <
           std::make_tuple(-b->groupID, b->rootNote, b->velLayer, b->cycle);
}

void NXSamplePool::applyTuneEntry(const juce::XmlElement& entry)
{
    const auto dbName = entry.getStringAttribute("DBName").toStdString();
    const auto groupName = entry.getStringAttribute("Articulation").toStdString();
    int note = attributeInt(entry, "RootNote");
    int layer = attributeInt(entry, "VelLayer");
    const int cycle = attributeInt(entry, "Cycle");
    // A file is outside input: its values are held to what the sample editor offers, and an entry
    // without a gain, or with one that is no finite number, keeps the sample's gain (reading it as
    // 0 would silence the sample); a tune that is no finite number keeps the sample's tune.
    constexpr double tuneLimit = NXSampleInfo::userTuneLimit;
    const double tuneValue = entry.getDoubleAttribute("Tune");
    const bool hasTune = std::isfinite(tuneValue);
    const int tune = hasTune ? static_cast<int>(std::clamp(tuneValue, -tuneLimit, tuneLimit)) : 0;
    const double gainValue = entry.getDoubleAttribute("Gain", std::nan(""));
    const bool hasGain = std::isfinite(gainValue);
    const auto gain = std::clamp(static_cast<float>(gainValue), 0.0f, NXSampleInfo::userGainLimit);

    auto apply = [&](const std::string& db)
    {
        if (auto* sample = getSample(db, groupName, note, layer, cycle))
        {
            if (hasTune)
                sample->tune = tune;
            if (hasGain)
                sample->gain = gain;
        }
    };
    apply(dbName);
    const auto companionPrefix = dbName + "Com";
    for (const auto& database : databases)
        if (database.name.find(companionPrefix) != std::string::npos)
            apply(database.name);
}

void NXSamplePool::loadTuning(const std::string& path)
{
    if (!juce::File::isAbsolutePath(path))
        return;
    const juce::File file { juce::String(path) };
    juce::String why;
    const auto root = NXSafeXml::parseFile(file, maxTuneFileBytes, &why);
    if (root == nullptr || !root->getTagName().equalsIgnoreCase("Infos"))
    {
        // A tune file that is not there is no refusal: each set may or may not have one.
        if (file.exists())
            juce::Logger::writeToLog("Tune file not applied, the tuning in use is kept: " + file.getFullPathName() +
                                     " is " + (root == nullptr ? why : juce::String("not a tune file")));
        return;
    }
    std::lock_guard<NXRecursiveMutex> guard(loadRemoveSampleCS_);
    if (auto* sampleInfo = findChildIgnoringCase(*root, "SampleInfo"))
        for (auto* entry : sampleInfo->getChildIterator())
            applyTuneEntry(*entry);
}

std::unique_ptr<juce::XmlElement> NXSamplePool::createTuningXml(const std::vector<NXSample*>& samples) const
{
    std::lock_guard<NXRecursiveMutex> guard(loadRemoveSampleCS_);
    auto root = std::make_unique<juce::XmlElement>("Infos");
    root->createNewChildElement("AuthorInfo")->setAttribute("Name", "Norvox");
    root->createNewChildElement("InstDB")->setAttribute(
        "DBName", databases.empty() ? juce::String() : juce::String(databases.back().name));
    auto* list = root->createNewChildElement("SampleInfo");
    for (const auto* sample : samples)
    {
        auto* entry = list->createNewChildElement("sample");
        entry->setAttribute("ID", sample->sampleID);
        // A sample of a set that has left the pool is still written, without its set.
        if (findDatabase(sample->dbName) != nullptr)
            entry->setAttribute("DBName", juce::String(sample->dbName));
        entry->setAttribute("Articulation", juce::String(sample->groupName));
        entry->setAttribute("RootNote", sample->rootNote);
        entry->setAttribute("VelLayer", sample->velLayer);
        entry->setAttribute("Cycle", sample->cycle);
        entry->setAttribute("Tune", sample->tune.load());
        entry->setAttribute("Gain", static_cast<double>(sample->gain.load()));
    }
    return root;
}

std::vector<NXSample*> NXSamplePool::getTuneEnabledSamples(const std::vector<std::string>& dbNames) const
{
    std::vector<NXSample*> samples;
    std::lock_guard<NXRecursiveMutex> guard(loadRemoveSampleCS_);
    for (const auto& group : groups)
    {
        if (std::find(dbNames.begin(), dbNames.end(), group->dbName) == dbNames.end())
            continue;
        for (const auto& zone : group->zones)
            for (const auto& sample : zone->samples)
                if (sample->tuning)
                    samples.push_back(sample.get());
    }
    std::sort(samples.begin(), samples.end(), NXSortTuneSampleGroup);
    return samples;
}
