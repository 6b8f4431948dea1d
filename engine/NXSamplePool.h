#pragma once
// The process-wide pool of sample sets, shared by every instance and reference-counted by name.
// (Least form: the interface the loading thread uses; the databases come with the pool itself.)

#include <string>

class NXInstrument;
class NXSample;

class NXSamplePool
{
public:
    /** The pool of this process, created on first use. */
    static NXSamplePool* getInstance();

    /** Loads a set (or adds a reference to it); 0 on success, else an error code. */
    int addDB(const std::string& configPath, const std::string& setName, int headLength,
              const NXInstrument* instrument);
    /** Drops one reference to a set. */
    void removeDB(const std::string& setName);
    /** The sample of a group for a note, velocity layer and cycle (0-based), or null. */
    NXSample* getSample(const std::string& dbName, const std::string& groupName, int note, int layer, int cycle);
    /** Applies a sample tune file to the loaded samples. */
    void loadTuning(const std::string& path);

    /** No sample heads are preloaded (settings key PurgeAtStart). Process-wide; the newest instance wins. */
    static bool purgeAtStart_;

    /** Sample data held in memory by all sets, MiB. */
    float memoryUsage_ = 0.0f;

private:
    NXSamplePool() = default;
};
