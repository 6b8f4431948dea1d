#pragma once
// The process-wide pool of sample sets, shared by every instance and reference-counted by name.

class NXSamplePool
{
public:
    /** The pool of this process, created on first use. */
    static NXSamplePool* getInstance();

    /** No sample heads are preloaded (settings key PurgeAtStart). Process-wide; the newest instance wins. */
    static bool purgeAtStart_;

private:
    NXSamplePool() = default;
};
