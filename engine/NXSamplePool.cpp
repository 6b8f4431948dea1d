#include "engine/NXSamplePool.h"
#include "base/LocalAppInfo.h"
#include "base/NXProperty.h"
#include "engine/NXConfigurator.h"
#include "engine/NXDBLoader.h"
#include "engine/NXDSHelper.h"
#include "engine/NXInstrument.h"
#include <algorithm>
#include <chrono>
#include <iterator>
#include <mutex>
#include <thread>

bool NXSamplePool::purgeAtStart_ = false;
NXRecursiveMutex NXSamplePool::loadRemoveSampleCS_;
std::atomic<int64_t> NXSamplePool::memoryBytes_ { 0 };

static_assert(std::atomic<const std::vector<NXGroup*>*>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the audio thread's group reads must not lock");

NXSamplePool::NXSamplePool() : readerGroups(new std::vector<NXGroup*>())
{
    NXDSHelper::startDiskThread();
}

NXSamplePool::~NXSamplePool()
{
    NXDSHelper::stopDiskThread();
    delete readerGroups.load();
}

NXSamplePool::GroupReader::GroupReader(const NXSamplePool& owner) noexcept : pool(owner)
{
    // Counted before the list is loaded: publishGroups relies on this order.
    pool.activeReaders.fetch_add(1);
    list = pool.readerGroups.load();
}

NXSamplePool::GroupReader::~GroupReader()
{
    pool.activeReaders.fetch_sub(1);
}

void NXSamplePool::restartCycles() const noexcept
{
    const GroupReader reader(*this);
    for (NXGroup* group : reader.groups())
        for (auto& zone : group->zones)
        {
            zone->rrIndex = 0;
            zone->rrOffset = 0;
        }
}

void NXSamplePool::publishGroups()
{
    auto* fresh = new std::vector<NXGroup*>();
    fresh->reserve(groups.size());
    for (const auto& group : groups)
        fresh->push_back(group.get());
    const std::vector<NXGroup*>* previous = readerGroups.exchange(fresh);

    // Seeing no reader once is enough. A reader that loaded the previous list counted itself before
    // that load, so before the exchange above; a count of 0 read after the exchange means it has
    // left. A reader that counts itself after that 0 loads the list after the exchange: the new
    // one. Readers only scan the list, so the count drops to 0 within microseconds.
    while (activeReaders.load() != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    delete previous;
}

NXSamplePool* NXSamplePool::getInstance()
{
    // Built once, however many instances ask at the same moment; it stops the disk thread (and
    // waits for it) before anything the thread uses is freed.
    static NXSamplePool pool;
    // On every call: the host or another plug-in of the process may have lowered the limit since.
    NXStreamThreadLayer::forThisPlatform().raiseOpenFileLimit(openFileLimit);
    return &pool;
}

int NXSamplePool::usableHeadLength(int headLength) noexcept
{
    return headLength <= 0 ? defaultHeadLength : std::min(headLength, maxHeadLength);
}

NXDBInfo* NXSamplePool::findDatabase(const std::string& setName)
{
    auto entry =
        std::find_if(databases.begin(), databases.end(), [&](const NXDBInfo& db) { return db.name == setName; });
    return entry != databases.end() ? &*entry : nullptr;
}

const NXDBInfo* NXSamplePool::findDatabase(const std::string& setName) const
{
    return const_cast<NXSamplePool*>(this)->findDatabase(setName);
}

int NXSamplePool::addDB(const std::string& path, const std::string& setName, int headLength,
                        const NXInstrument* instrument, std::function<bool()> cancelled)
{
    std::lock_guard<NXRecursiveMutex> guard(loadRemoveSampleCS_);
    if (NXDBInfo* loadedSet = findDatabase(setName))
    {
        lastProblemFile.clear();
        ++loadedSet->refCount;
        return NXDBLoader::loaded;
    }

    const auto appName = LocalAppInfo::getInstance().getAppName();
    NXDBLoader::Settings settings;
    settings.setName = setName;
    settings.libraryFolder = NXProperty::readKey("inst", appName, "InstDir").toString().toStdString();
    settings.scratchFolder = juce::File(LocalAppInfo::getInstance().getRootPath());
    settings.headLength = usableHeadLength(headLength);
    settings.streaming = instrument != nullptr && instrument->streaming;
    settings.purge = purgeAtStart_;
    settings.cancelled = std::move(cancelled);

    NXDBLoader loader(settings);
    const int code = loader.load(juce::File(juce::String::fromUTF8(path.c_str())));
    lastProblemFile = loader.getProblemFile();
    if (code != NXDBLoader::loaded)
        return code;

    std::move(loader.groups.begin(), loader.groups.end(), std::back_inserter(groups));
    std::move(loader.files.begin(), loader.files.end(), std::back_inserter(packedFiles));
    memoryBytes_ += static_cast<int64_t>(loader.getDataBytes());
    databases.push_back({ setName, 1, std::move(loader.memory) });
    publishGroups();
    if (instrument != nullptr && instrument->configurator != nullptr)
        instrument->configurator->loadSampleHelper1(setName);
    return NXDBLoader::loaded;
}

juce::String NXSamplePool::getLastProblemFile() const
{
    std::lock_guard<NXRecursiveMutex> guard(loadRemoveSampleCS_);
    return lastProblemFile;
}

void NXSamplePool::removeDB(const std::string& setName)
{
    // No disk-streaming pass may read or hold the set's files while they go.
    std::lock_guard<NXRecursiveMutex> streaming(NXDSHelper::dsThreadLock_);
    std::lock_guard<NXRecursiveMutex> guard(loadRemoveSampleCS_);
    NXDBInfo* db = findDatabase(setName);
    if (db == nullptr || --db->refCount > 0)
        return;
    // The samples go before the memory that holds their data.
    NXDSHelper::dropFilesOf(setName);
    freeDatabase(setName);
    databases.erase(databases.begin() + (db - databases.data()));
}

void NXSamplePool::freeDatabase(const std::string& setName)
{
    int64_t freed = 0;
    for (const auto& group : groups)
        if (group->dbName == setName)
            for (const auto& zone : group->zones)
                for (const auto& sample : zone->samples)
                    freed += static_cast<int64_t>(sample->getDataBytes());
    memoryBytes_ -= freed;

    // Audio threads of other instances may still be scanning the set's groups: they are taken out
    // of the list, the readers are shown the list without them, and they go only after that.
    const auto kept = std::stable_partition(groups.begin(), groups.end(),
                                            [&](const auto& group) { return group->dbName != setName; });
    std::vector<std::unique_ptr<NXGroup>> removed(std::make_move_iterator(kept), std::make_move_iterator(groups.end()));
    groups.erase(kept, groups.end());
    publishGroups();
    removed.clear();

    packedFiles.erase(std::remove_if(packedFiles.begin(), packedFiles.end(),
                                     [&](const auto& file) { return file->getDBName() == setName; }),
                      packedFiles.end());
}

int NXSamplePool::getReferenceCount(const std::string& setName) const
{
    std::lock_guard<NXRecursiveMutex> guard(loadRemoveSampleCS_);
    const NXDBInfo* db = findDatabase(setName);
    return db != nullptr ? db->refCount : 0;
}

NXGroup* NXSamplePool::getGroupByName(const std::string& dbName, const std::string& groupName) const noexcept
{
    for (const auto& group : groups)
        if (group->name == groupName && group->dbName == dbName)
            return group.get();
    return nullptr;
}

NXSample* NXSamplePool::getSample(const std::string& dbName, const std::string& groupName, int note, int layer,
                                  int cycle)
{
    std::lock_guard<NXRecursiveMutex> guard(loadRemoveSampleCS_);
    const NXGroup* group = getGroupByName(dbName, groupName);
    if (group == nullptr)
        return nullptr;
    for (const auto& zone : group->zones)
    {
        if (!zone->coversNote(note) || zone->velLayer != layer)
            continue;
        for (const auto& sample : zone->samples)
            if (sample->cycle == cycle)
                return sample.get();
    }
    return nullptr;
}

float NXSamplePool::getMemoryUsage() noexcept
{
    return static_cast<float>(static_cast<double>(memoryBytes_.load()) / (1024.0 * 1024.0));
}

void NXSamplePool::addMemoryBytes(int64_t bytes) noexcept
{
    memoryBytes_ += bytes;
}
