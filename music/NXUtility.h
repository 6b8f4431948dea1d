#pragma once
// Process-wide state that every instance shares. Written without locks: hosts create and delete
// plug-in instances one at a time.

struct NXUtility
{
    /** Number of live processors. */
    static int instanceCount;
    /** Whether the pitch-ratio table has been filled in this process. */
    static bool hasInited;
};

/** Pitch ratio per cent from -2400 to +2400, indexed by cents + 2400. */
extern float PowerOf2_[4801];

/** Fills PowerOf2_. */
void fillPowerOf2Table();
