#pragma once
// The process-wide store of sample data. Every plug-in instance of the process uses the one pool:
// a sample set is loaded once and counted by name, so instances that use the same set share its
// groups, zones and samples, and it is freed when the last of them removes it.
//
// Threads: addDB, removeDB and getSample run on the loading or message thread and hold
// loadRemoveSampleCS_ for their whole run (addDB blocks on file reads throughout). The voice module,
// the voices and the disk-streaming thread read the groups without a lock: sets are loaded while
// audio and streaming are suspended, and removed only after their voices were released; removeDB
// also takes NXDSHelper::dsThreadLock_ (before its own lock), so that no streaming pass runs while
// a set goes.
// Owns: the groups (and through them zones and samples with their data) and the packed files.

#include "engine/NXDBFile.h"
#include "engine/NXGroup.h"
#include "platform/NXRecursiveMutex.h"
#include <juce_core/juce_core.h>
#include <atomic>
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
        Returns 0 or one of NXDBLoader's error codes; a failed load leaves the pool as it was. */
    int addDB(const std::string& path, const std::string& setName, int headLength, const NXInstrument* instrument);

    /** Drops one user of a set; the last one frees its groups, samples and packed files. */
    void removeDB(const std::string& setName);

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

    /** The samples of the named sets that a user may retune, in the order the editors list them. */
    std::vector<NXSample*> getTuneEnabledSamples(const std::vector<std::string>& dbNames) const;

    /** All groups of all loaded sets, in load order. Read without a lock (see the contract). */
    const std::vector<std::unique_ptr<NXGroup>>& getGroups() const noexcept { return groups; }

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
    /** Groups of all sets together that fit before the group list must grow. */
    static constexpr size_t maxGroups = 8192;
    /** The open-file limit this process asks for: voices keep their packed files open. */
    static constexpr unsigned long openFileLimit = 2048;

private:
    NXSamplePool();
    ~NXSamplePool();
    void applyTuneEntry(const juce::XmlElement& entry);
    static void raiseOpenFileLimit();
    NXDBInfo* findDatabase(const std::string& setName);
    const NXDBInfo* findDatabase(const std::string& setName) const;
    void freeDatabase(const std::string& setName);

    std::vector<std::unique_ptr<NXGroup>> groups;
    std::vector<std::unique_ptr<NXDBFile>> packedFiles;
    std::vector<NXDBInfo> databases;

    // Exact bytes, so that loading and removing a set returns the figure to where it was.
    static std::atomic<int64_t> memoryBytes_;
};
