#pragma once
// The process-wide store of sample data. Every plug-in instance of the process uses the one pool:
// a sample set is loaded once and counted by name, so instances that use the same set share its
// groups, zones and samples, and it is freed when the last of them removes it.
//
// Threads: addDB, removeDB, getSample, loadTuning and getTuneEnabledSamples run on the loading or
// message thread and hold loadRemoveSampleCS_ for their whole run (addDB blocks on file reads
// throughout); so must any other user of getGroups. removeDB also takes NXDSHelper::dsThreadLock_
// (before its own lock), so that no streaming pass runs while a set goes.
// Audio threads (the voice module of every instance) read the groups through a GroupReader only:
// it never locks, allocates or waits, while another instance may be adding or removing a set.
// addDB and removeDB publish a new list of group pointers for those readers and wait (on their own
// thread, briefly) until no reader can still hold the previous list before they free it and the
// groups removed. An instance's own groups live as long as it counts as a user of their set, so the
// pointers a reader found stay valid after the reader ends; the voices and the disk-streaming
// thread reach samples only through the groups of their own sets.
// Owns: the groups (and through them zones and samples with their data), the packed files and the
// published group list.

#include "engine/NXDBFile.h"
#include "engine/NXGroup.h"
#include "platform/NXRecursiveMutex.h"
#include <atomic>
#include <functional>
#include <juce_core/juce_core.h>
#include <memory>
#include <string>
#include <vector>

class NXInstrument;

/** One loaded sample set and the number of its users. */
struct NXDBInfo
{
    std::string name;
    int refCount = 0;
    std::unique_ptr<NXSampleMemory> memory; // the data of all its samples
};

/** The order of the tune editors: groups by descending id, then root note, layer and cycle. */
bool NXSortTuneSampleGroup(const NXSample* a, const NXSample* b) noexcept;

class NXSamplePool
{
public:
    /** The pool of this process, created on first use. */
    static NXSamplePool* getInstance();

    /** Loads the set whose configuration file is at path, or adds a user to it when it is loaded.
        headLength is the number of frames preloaded per streaming sample (settings BufSize).
        Returns 0 or one of NXDBLoader's error codes; a failed load leaves the pool as it was.
        cancelled (thread-safe) is asked while the set loads; when it turns true the load stops. */
    int addDB(const std::string& path, const std::string& setName, int headLength, const NXInstrument* instrument,
              std::function<bool()> cancelled = {});

    /** The file at fault in the last failed addDB (empty after a success): loading thread. */
    juce::String getLastProblemFile() const;

    /** Drops one user of a set; the last one frees its groups, samples and packed files. */
    void removeDB(const std::string& setName);
    /** Any thread, without a lock: every zone of every loaded set starts its cycles again. */
    void restartCycles() const noexcept;

    /** Users of a loaded set; 0 when it is not loaded. */
    int getReferenceCount(const std::string& setName) const;

    /** The first group of a database with this name, or null. The caller holds loadRemoveSampleCS_. */
    NXGroup* getGroupByName(const std::string& dbName, const std::string& groupName) const noexcept;

    /** The sample of a group for a note, velocity layer and cycle (0-based): the first zone that
        covers the note on that layer and holds that cycle. Null when there is none. */
    NXSample* getSample(const std::string& dbName, const std::string& groupName, int note, int layer, int cycle);

    /** Applies a sample tune file: tune and gain of the samples it names, in this set and its
        companion sets. A missing or unreadable file changes nothing. */
    void loadTuning(const std::string& path);
    /** The "Infos" tree of a sample tune file for the listed samples, in their order. */
    std::unique_ptr<juce::XmlElement> createTuningXml(const std::vector<NXSample*>& samples) const;

    /** The samples of the named sets that a user may retune, in the order the editors list them. */
    std::vector<NXSample*> getTuneEnabledSamples(const std::vector<std::string>& dbNames) const;

    /** All groups of all loaded sets, in load order. The caller holds loadRemoveSampleCS_. */
    const std::vector<std::unique_ptr<NXGroup>>& getGroups() const noexcept { return groups; }

    /** The groups of all loaded sets as the audio thread sees them: a scope that holds the list
        published last, unchanged and alive until the scope ends. Realtime-safe: two atomic
        counter steps and one atomic load; keep the scope short (writers wait for it). */
    class GroupReader
    {
    public:
        explicit GroupReader(const NXSamplePool& pool) noexcept;
        ~GroupReader();
        GroupReader(const GroupReader&) = delete;
        GroupReader& operator=(const GroupReader&) = delete;

        const std::vector<NXGroup*>& groups() const noexcept { return *list; }

    private:
        const NXSamplePool& pool;
        const std::vector<NXGroup*>* list;
    };

    /** Sample data held in memory, in MiB (bytes x 2^-20): whole samples and preloaded heads. */
    static float getMemoryUsage() noexcept;
    /** Accounts sample data filled in later (a purged head that the first streaming read loads). */
    static void addMemoryBytes(int64_t bytes) noexcept;

    /** No sample heads are preloaded (settings key PurgeAtStart). Process-wide; the newest instance wins. */
    static bool purgeAtStart_;
    static NXRecursiveMutex loadRemoveSampleCS_;

    /** Head lengths outside 1 .. maxHeadLength cannot serve streaming; a missing one takes the default. */
    static constexpr int defaultHeadLength = 65536;
    static constexpr int maxHeadLength = 1 << 20;
    /** The head length (and stream half size) used for a settings value BufSize. */
    static int usableHeadLength(int headLength) noexcept;
    /** The open-file limit this process asks for: voices keep their packed files open. */
    static constexpr int openFileLimit = 2048;

private:
    NXSamplePool();
    ~NXSamplePool();
    void applyTuneEntry(const juce::XmlElement& entry);
    NXDBInfo* findDatabase(const std::string& setName);
    const NXDBInfo* findDatabase(const std::string& setName) const;
    void freeDatabase(const std::string& setName);
    void publishGroups();

    std::vector<std::unique_ptr<NXGroup>> groups;
    // What GroupReaders see: replaced (never changed) under loadRemoveSampleCS_, never null.
    std::atomic<const std::vector<NXGroup*>*> readerGroups;
    mutable std::atomic<int> activeReaders { 0 };
    std::vector<std::unique_ptr<NXDBFile>> packedFiles;
    std::vector<NXDBInfo> databases;
    juce::String lastProblemFile; // under loadRemoveSampleCS_

    // Exact bytes, so that loading and removing a set returns the figure to where it was.
    static std::atomic<int64_t> memoryBytes_;
};
