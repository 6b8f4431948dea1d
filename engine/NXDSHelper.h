#pragma once
// The disk-streaming thread's shared state: the instruments it serves, guarded by dsThreadLock_.

#include "platform/NXRecursiveMutex.h"
#include <vector>

class NXInstrument;

struct NXDSHelper
{
    static std::vector<NXInstrument*> insts_;
    static NXRecursiveMutex dsThreadLock_;
    /** Holds the disk-streaming thread still while sample sets load. */
    static bool isSuspended_;

    /** Registers an instrument once (under the lock). */
    static void addInstrument(NXInstrument* instrument);
    /** Removes every entry of an instrument (under the lock). */
    static void removeInstrument(NXInstrument* instrument);
};
