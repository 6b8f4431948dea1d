/*
 * Hands out shared slots for triode tables and fills them from disk or, failing that, from a
 * background computation. acquire finds or creates the slot of a file and loads a valid table on
 * the spot; otherwise it queues a job for the single worker thread, which run serves in order. The
 * worker computes into a temporary file, renames it, reads it back and publishes the result. The
 * lock guards the slot map, the job queue, the busy flag and the error list, and is released while
 * a table is computed.
 */
#include "dsp/TriodeTableCache.h"

namespace
{
juce::String defaultCacheDir()
{
    auto base = juce::SystemStats::getEnvironmentVariable("XDG_CACHE_HOME", {});
    // An unset or relative XDG_CACHE_HOME falls back to ~/.cache, since juce::File needs an
    // absolute path.
    if (!juce::File::isAbsolutePath(base))
        base = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".cache").getFullPathName();
    return juce::File(base).getChildFile("Norvox").getChildFile("Table").getFullPathName();
}

// Counts both ends: 0 to 1 in steps of 0.1 gives 11. Rounding keeps a quotient such as 9.9999 from
// losing a point.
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
    // Set before the lock is taken: a worker that has just found nothing to do is then already
    // waiting when wake is notified, and a running computation sees the flag as its cancel signal.
    stopping = true;
    {
        std::lock_guard<std::mutex> guard(lock);
        jobs.clear();
    }
    wake.notify_all();
    // Joined without holding the lock, which the worker needs in order to leave run.
    if (worker.joinable())
        worker.join();
}

// Puts a hash of the port resistances into the name: "a.lktable.dat" becomes "a.r", 16 hex digits
// and ".lktable.dat". The resistances are hashed with nine decimals, so finer differences share a
// file.
juce::String TriodeTableCache::rateFileName(const juce::String& fileName, const std::vector<double>& portResistances)
{
    juce::String key;
    for (double r : portResistances)
        key << juce::String(r, 9) << ";";
    const auto hash = juce::String::toHexString(static_cast<juce::int64>(key.hashCode64())).paddedLeft('0', 16);
    return fileName.upToLastOccurrenceOf(".lktable.dat", false, false) + ".r" + hash + ".lktable.dat";
}

// One grid of 11 x 11 x 11 points gives 4 + 40 + 4 * 1331 = 5368 bytes. The cast comes first so
// that the product is formed in 64 bits.
juce::int64 TriodeTableCache::expectedSize(const TriodeRanges& ranges)
{
    juce::int64 size = 4;
    for (const auto& r : ranges)
        size += 40 + 4 * static_cast<juce::int64>(gridPoints(r.kMin, r.kMax, r.kStep)) *
                         gridPoints(r.pMin, r.pMax, r.pStep) * gridPoints(r.gMin, r.gMax, r.gStep);
    return size;
}

std::unique_ptr<interpolator3d_node> TriodeTableCache::loadValid(const juce::File& file, const TriodeRanges& ranges)
{
    // Comparing the size first turns away truncated files before anything is parsed.
    if (!file.existsAsFile() || file.getSize() != expectedSize(ranges))
        return nullptr;
    auto tree = interpolator3d_node::loadTable(file, largestTableBytes);
    if (tree == nullptr || tree->countGrids() != static_cast<int>(ranges.size()))
        return nullptr;
    for (const auto& r : ranges)
    {
        // Looking up the middle of each range makes the order of the grids in the file irrelevant;
        // limits and point counts must then match exactly.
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
    // A plain file that occupies the folder's path is deleted, or the folder could not be created.
    if (folder.existsAsFile())
        folder.deleteFile();
    if (!folder.createDirectory())
        return "cannot create the table folder " + folder.getFullPathName();
    // A unique temporary name: another instance or process may compute the same table meanwhile;
    // the rename makes whichever finishes last the one on disk, always complete.
    const auto temporary = folder.getNonexistentChildFile(file.getFileName() + ".part", "", false);
    triodecc_ip_solver solver(&params_triodek_model::array_params_triodek_struct[1], nullptr, portResistances,
                              file.getFileName());
    const bool written = solver.export_table(temporary, ranges, cancel);
    if (!written || !temporary.moveFileTo(file))
    {
        temporary.deleteFile();
        // A cancelled run returns an empty string like a success, so that stopping is not reported
        // as an error; run tests stopping before it reads the file.
        return (cancel != nullptr && cancel->load()) ? juce::String()
                                                     : "cannot write the table " + file.getFullPathName();
    }
    return {};
}

std::shared_ptr<TriodeTableSlot> TriodeTableCache::acquire(const juce::String& fileName, const TriodeRanges& ranges,
                                                           const std::vector<double>& portResistances)
{
    const auto file = juce::File(cacheDirPath).getChildFile(rateFileName(fileName, portResistances));
    std::lock_guard<std::mutex> guard(lock);
    // The map holds weak references: a slot lives as long as its users or its job, and a later
    // request loads the file anew. A live slot is returned as it stands, filled or not.
    if (auto existing = slots[file.getFullPathName()].lock())
        return existing;
    auto slot = std::make_shared<TriodeTableSlot>();
    slots[file.getFullPathName()] = slot;
    if (auto tree = loadValid(file, ranges))
    {
        slot->publish(std::move(tree));
        return slot;
    }
    if (!computeMissingTables)
        return slot;
    jobs.push_back({ file, ranges, portResistances, slot });
    // Started with the first job. The lock is held here, so two callers cannot both start a
    // thread.
    if (!worker.joinable())
        worker = std::thread([this] { run(); });
    wake.notify_all();
    return slot;
}

void TriodeTableCache::run()
{
    std::unique_lock<std::mutex> guard(lock);
    while (!stopping)
    {
        if (jobs.empty())
        {
            busy = false;
            idle.notify_all();
            wake.wait(guard, [this] { return stopping || !jobs.empty(); });
            continue;
        }
        // Set before the lock is released, so that waitUntilIdle cannot take an empty queue for
        // idleness while this job is still being computed.
        busy = true;
        auto job = std::move(jobs.front());
        jobs.pop_front();
        guard.unlock();
        auto error = computeTable(job.file, job.ranges, job.portResistances, &stopping);
        std::unique_ptr<interpolator3d_node> tree;
        if (error.isEmpty() && !stopping)
        {
            tree = loadValid(job.file, job.ranges);
            if (tree == nullptr)
                error = "cannot read back the table " + job.file.getFullPathName();
        }
        // Reached after a failure or a stop as well, then with a null tree. Publishing comes
        // before busy can turn false, so a successful waitUntilIdle means that the queued slots
        // have been served.
        job.slot->publish(std::move(tree));
        guard.lock();
        if (error.isNotEmpty())
            errors.add(error);
    }
    busy = false;
    idle.notify_all();
}

// Returns false if the time runs out with work still queued or running.
bool TriodeTableCache::waitUntilIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(lock);
    return idle.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return jobs.empty() && !busy; });
}

juce::StringArray TriodeTableCache::takeErrors()
{
    std::lock_guard<std::mutex> guard(lock);
    auto taken = errors;
    errors.clear();
    return taken;
}
