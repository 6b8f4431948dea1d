#pragma once
// The plate-current table cache: one file per (table, port resistances) in cacheDirPath, loaded
// once per process and shared by every stage that needs it.
//
//   acquire() ──> slot returned empty at once; once the slot is wanted (at once, or when its head
//                 is chosen), the background worker reads a valid file and publishes the slot, or
//                 (file missing/damaged) computes the table into a temporary file, renames it into
//                 place, loads it and publishes the slot. Stages solve every sample until then
//                 (an offline render waits for the slot instead), and fade over to the table.
//                 Jobs are taken in the order their slots were acquired.
//
// A head that is built but not chosen holds its slots unwanted: its tables cost no memory.
//
// Nothing is read on the calling thread: a host builds (and often at once destroys) instances on
// its own thread while it scans, and the tables are tens of megabytes. Once every stage has let go
// of a slot, the work for it stops (a load is skipped, a computation cancelled).
//
// The file name carries a hash of the port resistances (they depend on the sample rate), so a
// table solved for one rate is never read at another. A file is accepted only when its blocks are
// exactly the grids the ranges describe and its size matches to the byte; anything else is
// recomputed. A failure (folder not writable, disk full) is kept as an error message for the
// owner to report; the stages keep working without the table.
//
// A temporary file is locked (an advisory lock) while it is written. A host killed in the middle
// leaves one of tens of megabytes: the worker deletes those that are unlocked and over a minute old
// when its first job for their folder comes, once a process.
//
// Threads: acquire() runs on the thread that builds a model (never the audio thread); the worker
// is one background thread owned by the cache; slots and loadsPending() are read lock-free on the
// audio thread.

#include "dsp/circuits/TriodeWdf.h"
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

class TriodeTableCache
{
public:
    /** The folder of the table files ($XDG_CACHE_HOME or ~/.cache, then "Norvox/Table"). Tests and
        tools point it elsewhere before building a model. */
    static juce::String cacheDirPath;
    /** When false, a missing table is not computed: its stages solve every sample (the unit tests
        run so, apart from those that test the computation). */
    static std::atomic<bool> computeMissingTables;
    static TriodeTableCache& instance();

    TriodeTableCache() = default;
    ~TriodeTableCache();

    /** The shared slot of a table; computes it in the background when the file is not usable.
        Unless wanted, nothing is read or computed until someone asks (TriodeTableSlot::want). */
    std::shared_ptr<TriodeTableSlot> acquire(const juce::String& fileName, const TriodeRanges& ranges,
                                             const std::vector<double>& portResistances, bool wanted = true);
    /** Waits until no wanted table is being loaded or computed; false on timeout. */
    bool waitUntilIdle(int timeoutMs);
    /** Offline renders only (it may wait): returns once no wanted table is left to read or compute. */
    void awaitLoadsOffline() const noexcept;
    /** True while a wanted table is still to be read or computed: an offline render waits for
        these, as it waits for samples. Lock-free. */
    bool loadsPending() const noexcept { return pendingLoads.load(std::memory_order_acquire) > 0; }
    /** Errors met since the last call (one line each), oldest first. */
    juce::StringArray takeErrors();

    /** "<base>.r<hash>.lktable.dat" for a file named "<base>.lktable.dat". */
    static juce::String rateFileName(const juce::String& fileName, const std::vector<double>& portResistances);
    /** The exact byte size of a table file over the ranges. */
    static juce::int64 expectedSize(const TriodeRanges& ranges);
    /** True when the file holds exactly the grids of the ranges. */
    static bool isValidTable(const juce::File& file, const TriodeRanges& ranges);
    /** Computes and writes the file through a temporary file and a rename; returns an error or "". */
    static juce::String computeTable(const juce::File& file, const TriodeRanges& ranges,
                                     const std::vector<double>& portResistances,
                                     const std::atomic<bool>* cancel = nullptr);

private:
    struct Job
    {
        juce::File file;
        TriodeRanges ranges;
        std::vector<double> portResistances;
        std::weak_ptr<TriodeTableSlot> slot;
        std::shared_ptr<std::atomic<bool>> abandoned, wanted;
        bool mayCompute = true; // counted in pendingLoads, once wanted, until read, computed or given up
        /** The worker takes a job once it is wanted, or drops it once abandoned. */
        bool isDue() const noexcept { return wanted->load() || abandoned->load(); }
    };
    /** The first due job, or the end (the caller holds the lock). */
    std::deque<Job>::iterator firstDue();
    /** Publishes the tree (when there is one), then drops the job's count if it was counted. */
    void finishLoad(std::unique_ptr<interpolator3d_node>& tree, const std::weak_ptr<TriodeTableSlot>& slot,
                    bool counted);
    static bool isPublished(const std::weak_ptr<TriodeTableSlot>& slot);
    void run();
    /** Loads a valid file into a new tree, or null. */
    static std::unique_ptr<interpolator3d_node> loadValid(const juce::File& file, const TriodeRanges& ranges,
                                                          const std::atomic<bool>* cancel = nullptr);

    std::mutex lock;
    std::condition_variable idle;
    NXBoundedSemaphore wakeUp { 1 };
    std::map<juce::String, std::weak_ptr<TriodeTableSlot>> slots;
    std::deque<Job> jobs;
    bool busy = false;
    std::shared_ptr<std::atomic<bool>> current; // the running job's stop flag
    std::atomic<int> pendingLoads { 0 };
    std::atomic<bool> stopping { false };
    std::thread worker;
    juce::StringArray errors;
};
