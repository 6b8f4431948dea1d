#pragma once
// The description of one sample as its sample database gives it: the first part of every NXSample.
// Written by the loader (and by tune files and the attack table while audio is suspended), read
// without a lock by the voice module, the voices and the disk-streaming thread.

#include <cstdint>
#include <string>

struct NXSampleInfo
{
    int sampleID = 0;
    std::string groupName;
    int groupID = 0;
    int rootNote = 0;
    int noteLow = 0;
    int noteHigh = 0;
    int velLow = 0;
    int velHigh = 0;
    int velLayer = 0;
    int64_t start = 0; // frames; where playback starts
    int64_t end = 0;   // frames; the last frame that plays
    int useLoop = 0;
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    int currentLoopBlock = 0;
    int64_t cueStart = 0; // for looped streaming samples it also sizes the preloaded loop blocks
    int64_t loopBlockPos = 0;
    int loopBlockCount = 0;
    int tune = 0;      // cents
    float gain = 0.0f; // linear
    int useCue = 0;
    int64_t cueOffset = 0; // frames of packed PCM that every reader skips
    int64_t cueNumFrames = 0;
    int cycle = 0; // 0-based round-robin index inside the zone
    bool doubling = false;
    bool tuning = false; // listed by the sample editor; keys the module-wide round robin
    int attackEnd = 0;   // frames; set by the configurator's attack table
    std::string dbName;
};
