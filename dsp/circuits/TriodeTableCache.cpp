#include "dsp/circuits/TriodeTableCache.h"
#include "dsp/framework/OfflineWait.h"
#include <set>

#if !JUCE_WINDOWS
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace
{
// A partial file younger than this may be one whose writer has created it and not yet locked it.
constexpr juce::int64 partialGraceMs = 60 * 1000;

/** An advisory lock on a table's temporary file, held from its creation to its rename. It tells every
    other writer that the file is being written, in this process or another; the system drops it with
    the process, so a host killed in the middle leaves an unlocked file behind. (On Windows a file open
    for writing cannot be deleted, which says the same.) */
class PartialFileLock
{
public:
    explicit PartialFileLock(const juce::File& file)
    {
#if !JUCE_WINDOWS
        descriptor = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor >= 0)
            ::flock(descriptor, LOCK_EX);
#else
        juce::ignoreUnused(file);
#endif
    }
    ~PartialFileLock()
    {
#if !JUCE_WINDOWS
        if (descriptor >= 0)
            ::close(descriptor);
#endif
    }
    PartialFileLock(const PartialFileLock&) = delete;
    PartialFileLock& operator=(const PartialFileLock&) = delete;

    static bool isHeld(const juce::File& file)
    {
#if !JUCE_WINDOWS
        const int probe = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        if (probe < 0)
            return false;
        const bool held = ::flock(probe, LOCK_EX | LOCK_NB) != 0;
        ::close(probe);
        return held;
#else
        juce::ignoreUnused(file);
        return false;
#endif
    }

private:
    int descriptor = -1;
};

/** Deletes the temporary table files that killed writers left: an old one nobody holds. A file being
    written is locked (or young enough to be about to be). */
void removeStalePartials(const juce::File& folder)
{
    const auto now = juce::Time::getCurrentTime().toMilliseconds();
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*.lktable.dat.part*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        if (!file.isSymbolicLink() && now - entry.getModificationTime().toMilliseconds() > partialGraceMs &&
            !PartialFileLock::isHeld(file))
            file.deleteFile();
    }
}
juce::String defaultCacheDir()
{
    auto base = juce::SystemStats::getEnvironmentVariable("XDG_CACHE_HOME", {});
    if (!juce::File::isAbsolutePath(base))
        base = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".cache").getFullPathName();
    return juce::File(base).getChildFile("Norvox").getChildFile("Table").getFullPathName();
}

int gridPoints(float lo, float hi, float step)
{
    return static_cast<int>(std::round((hi - lo) / step)) + 1;
}

constexpr juce::int64 largestTableBytes = 256 * 1024 * 1024;
} // namespace

juce::String TriodeTableCache::cacheDirPath = defaultCacheDir();
std::atomic<bool> TriodeTableCache::computeMissingTables { true };

TriodeTableCache& TriodeTableCache::instance()
{
    static TriodeTableCache cache;
    return cache;
}

TriodeTableCache::~TriodeTableCache()
{
    stopping = true;
    {
        std::lock_guard<std::mutex> guard(lock);
        jobs.clear();
        if (current != nullptr)
            current->store(true);
        pendingLoads = 0;
    }
    wakeUp.release();
    if (worker.joinable())
        worker.join();
}

juce::String TriodeTableCache::rateFileName(const juce::String& fileName, const std::vector<double>& portResistances)
{
    juce::String key;
    for (double r : portResistances)
        key << juce::String(r, 9) << ";";
    const auto hash = juce::String::toHexString(static_cast<juce::int64>(key.hashCode64())).paddedLeft('0', 16);
    return fileName.upToLastOccurrenceOf(".lktable.dat", false, false) + ".r" + hash + ".lktable.dat";
}

juce::int64 TriodeTableCache::expectedSize(const TriodeRanges& ranges)
{
    juce::int64 size = 4;
    for (const auto& r : ranges)
        size += 40 + 4 * static_cast<juce::int64>(gridPoints(r.kMin, r.kMax, r.kStep)) *
                         gridPoints(r.pMin, r.pMax, r.pStep) * gridPoints(r.gMin, r.gMax, r.gStep);
    return size;
}

std::unique_ptr<interpolator3d_node> TriodeTableCache::loadValid(const juce::File& file, const TriodeRanges& ranges,
                                                                 const std::atomic<bool>* cancel)
{
    const auto size = file.getSize();
    if (!file.existsAsFile() || size != expectedSize(ranges) || size > largestTableBytes)
        return nullptr;
    // Read a megabyte at a time: an instance destroyed meanwhile stops the read at once.
    juce::MemoryBlock data(static_cast<size_t>(size));
    juce::FileInputStream in(file);
    for (juce::int64 done = 0; done < size;)
    {
        if (!in.openedOk() || (cancel != nullptr && cancel->load(std::memory_order_relaxed)))
            return nullptr;
        const auto chunk = static_cast<int>(std::min<juce::int64>(size - done, 1 << 20));
        if (in.read(static_cast<char*>(data.getData()) + done, chunk) != chunk)
            return nullptr;
        done += chunk;
    }
    auto tree = interpolator3d_node::loadTable(data);
    if (tree == nullptr || tree->countGrids() != static_cast<int>(ranges.size()))
        return nullptr;
    for (const auto& r : ranges)
    {
        const auto* grid = tree->findGrid(0.5 * (r.kMin + r.kMax), 0.5 * (r.pMin + r.pMax), 0.5 * (r.gMin + r.gMax));
        if (grid == nullptr || grid->x0 != r.kMin || grid->x1 != r.kMax || grid->y0 != r.pMin || grid->y1 != r.pMax ||
            grid->z0 != r.gMin || grid->z1 != r.gMax || grid->nX != gridPoints(r.kMin, r.kMax, r.kStep) ||
            grid->nY != gridPoints(r.pMin, r.pMax, r.pStep) || grid->nZ != gridPoints(r.gMin, r.gMax, r.gStep))
            return nullptr;
    }
    return tree;
}

bool TriodeTableCache::isValidTable(const juce::File& file, const TriodeRanges& ranges)
{
    return loadValid(file, ranges) != nullptr;
}

juce::String TriodeTableCache::computeTable(const juce::File& file, const TriodeRanges& ranges,
                                            const std::vector<double>& portResistances, const std::atomic<bool>* cancel)
{
    const auto folder = file.getParentDirectory();
    if (folder.existsAsFile())
        folder.deleteFile();
    if (!folder.createDirectory())
        return "cannot create the table folder " + folder.getFullPathName();
    // A unique temporary name: another instance or process may compute the same table meanwhile;
    // the rename makes whichever finishes last the one on disk, always complete.
    const auto temporary = folder.getNonexistentChildFile(file.getFileName() + ".part", "", false);
    const PartialFileLock writing(temporary);
    triodecc_ip_solver solver(&params_triodek_model::array_params_triodek_struct[1], nullptr, portResistances,
                              file.getFileName());
    const bool written = solver.export_table(temporary, ranges, cancel);
    if (!written || !temporary.moveFileTo(file))
    {
        temporary.deleteFile();
        return (cancel != nullptr && cancel->load()) ? juce::String()
                                                     : "cannot write the table " + file.getFullPathName();
    }
    return {};
}

std::shared_ptr<TriodeTableSlot> TriodeTableCache::acquire(const juce::String& fileName, const TriodeRanges& ranges,
                                                           const std::vector<double>& portResistances, bool wanted)
{
    const auto file = juce::File(cacheDirPath).getChildFile(rateFileName(fileName, portResistances));
    std::lock_guard<std::mutex> guard(lock);
    if (auto existing = slots[file.getFullPathName()].lock())
    {
        if (wanted)
            existing->want();
        return existing;
    }
    auto slot = std::make_shared<TriodeTableSlot>();
    slots[file.getFullPathName()] = slot;
    slot->wakeOnWish(&wakeUp);
    // A table read or computed is one an offline render waits for: a render must not sound
    // different because the disk or the machine was slow. The size check is one stat, the reading
    // and validation happen on the worker.
    const bool loadable = file.existsAsFile() && file.getSize() == expectedSize(ranges);
    const bool mayCompute = computeMissingTables.load();
    if (loadable || mayCompute)
        slot->countLoadsIn(&pendingLoads);
    if (wanted)
        slot->want(); // the worker sees it only once the job is queued, under this lock
    if (!loadable && !mayCompute)
        return slot;
    jobs.push_back({ file, ranges, portResistances, slot, slot->abandonedFlag(), slot->wantedFlag(), mayCompute });
    if (!worker.joinable())
        worker = std::thread([this] { run(); });
    wakeUp.release();
    return slot;
}

std::deque<TriodeTableCache::Job>::iterator TriodeTableCache::firstDue()
{
    return std::find_if(jobs.begin(), jobs.end(), [](const Job& job) { return job.isDue(); });
}

void TriodeTableCache::awaitLoadsOffline() const noexcept
{
    OfflineWait::until([this] { return !loadsPending(); }, [] {});
}

void TriodeTableCache::run()
{
    std::set<juce::String> sweptFolders; // each folder once a process, when its first job comes
    std::unique_lock<std::mutex> guard(lock);
    while (!stopping)
    {
        const auto due = firstDue();
        if (due == jobs.end())
        {
            busy = false;
            idle.notify_all();
            // New jobs and wishes (the audio thread's too: a post takes no lock) wake the worker;
            // a wake-up kept from before costs one more look.
            guard.unlock();
            wakeUp.wait();
            guard.lock();
            continue;
        }
        busy = true;
        auto job = std::move(*due);
        jobs.erase(due);
        current = job.abandoned;
        guard.unlock();
        if (const auto folder = job.file.getParentDirectory(); sweptFolders.insert(folder.getFullPathName()).second)
            removeStalePartials(folder);

        std::unique_ptr<interpolator3d_node> tree;
        juce::String error;
        if (!job.abandoned->load())
            tree = loadValid(job.file, job.ranges, job.abandoned.get());
        if (tree == nullptr && job.mayCompute && !job.abandoned->load() && !isPublished(job.slot))
        {
            error = computeTable(job.file, job.ranges, job.portResistances, job.abandoned.get());
            if (error.isEmpty() && !job.abandoned->load())
            {
                tree = loadValid(job.file, job.ranges, job.abandoned.get());
                if (tree == nullptr && !job.abandoned->load())
                    error = "cannot read back the table " + job.file.getFullPathName();
            }
        }
        // Counted once wanted; a job dropped unwanted was never counted.
        finishLoad(tree, job.slot, job.wanted->load());

        guard.lock();
        current.reset();
        if (error.isNotEmpty())
            errors.add(error);
    }
    busy = false;
    idle.notify_all();
}

void TriodeTableCache::finishLoad(std::unique_ptr<interpolator3d_node>& tree,
                                  const std::weak_ptr<TriodeTableSlot>& slot, bool counted)
{
    // Published before the count drops: a render that stops waiting finds the table in place.
    if (tree != nullptr)
        if (auto owner = slot.lock())
            owner->publish(std::move(tree));
    if (counted)
        pendingLoads.fetch_sub(1, std::memory_order_acq_rel);
}

bool TriodeTableCache::isPublished(const std::weak_ptr<TriodeTableSlot>& slot)
{
    const auto owner = slot.lock();
    return owner == nullptr || owner->get() != nullptr;
}

bool TriodeTableCache::waitUntilIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(lock);
    return idle.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                         [this] { return firstDue() == jobs.end() && !busy; });
}

juce::StringArray TriodeTableCache::takeErrors()
{
    std::lock_guard<std::mutex> guard(lock);
    auto taken = errors;
    errors.clear();
    return taken;
}
