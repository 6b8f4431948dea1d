#include "engine/NXDSHelper.h"
#include <algorithm>
#include <mutex>

std::vector<NXInstrument*> NXDSHelper::insts_;
NXRecursiveMutex NXDSHelper::dsThreadLock_;
bool NXDSHelper::isSuspended_ = false;

void NXDSHelper::addInstrument(NXInstrument* instrument)
{
    std::lock_guard<NXRecursiveMutex> guard(dsThreadLock_);
    if (std::find(insts_.begin(), insts_.end(), instrument) == insts_.end())
        insts_.push_back(instrument);
}

void NXDSHelper::removeInstrument(NXInstrument* instrument)
{
    std::lock_guard<NXRecursiveMutex> guard(dsThreadLock_);
    insts_.erase(std::remove(insts_.begin(), insts_.end(), instrument), insts_.end());
}
