#include "engine/NXDSHelper.h"
#include "engine/NXDBFile.h"
#include "engine/NXDSVoice.h"
#include "engine/NXInstrument.h"
#include <algorithm>
#include <iostream>
#include <mutex>

pthread_t NXDSHelper::threadHandle_ {};
NXSemaphore NXDSHelper::diskEvent_;
std::atomic<bool> NXDSHelper::shouldExit_ { false };
std::atomic<bool> NXDSHelper::isSuspended_ { false };
std::vector<NXInstrument*> NXDSHelper::insts_;
NXRecursiveMutex NXDSHelper::dsThreadLock_;

namespace
{
/** A packed file the passes keep open, and whether a voice of the current pass streams from it. */
struct HeldFile
{
    NXDBFile* file;
    bool wanted;
};

bool threadRunning = false;      // changed only by the pool's creation and destruction
std::vector<HeldFile> heldFiles; // under dsThreadLock_

template <typename Predicate> void releaseHeldFiles(Predicate shouldRelease)
{
    const auto released = std::remove_if(heldFiles.begin(), heldFiles.end(),
                                         [&](const HeldFile& held)
                                         {
                                             if (!shouldRelease(held))
                                                 return false;
                                             held.file->release();
                                             return true;
                                         });
    heldFiles.erase(released, heldFiles.end());
}
} // namespace

bool NXDSHelper::startDiskThread()
{
    if (threadRunning)
        return true;
    shouldExit_ = false;
    threadRunning = pthread_create(&threadHandle_, nullptr, NXDiskStreamCallback, nullptr) == 0;
    return threadRunning;
}

void NXDSHelper::stopDiskThread()
{
    if (!threadRunning)
        return;
    // Waited for, so that no pass runs while the process takes down what the passes use.
    shouldExit_ = true;
    diskEvent_.signal();
    pthread_join(threadHandle_, nullptr);
    threadRunning = false;
}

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

void NXDSHelper::runPass()
{
    std::lock_guard<NXRecursiveMutex> guard(dsThreadLock_);
    if (!isSuspended_)
        servePass(insts_);
}

void NXDSHelper::servePass(const std::vector<NXInstrument*>& instruments)
{
    std::lock_guard<NXRecursiveMutex> guard(dsThreadLock_);
    for (auto& held : heldFiles)
        held.wanted = false;
    for (NXInstrument* instrument : instruments)
    {
        if (instrument == nullptr)
            continue;
        const NXAudioModule& module = instrument->voiceModule;
        for (int v = 0; v < module.getVoiceCount(); ++v)
            if (auto* voice = dynamic_cast<NXDSVoice*>(module.getVoice(v)))
                voice->serveRequests();
    }
    // Files of voices that have finished are closed when no other voice streams from them.
    releaseHeldFiles([](const HeldFile& held) { return !held.wanted; });
}

void NXDSHelper::holdFile(NXDBFile* file)
{
    if (file == nullptr)
        return;
    std::lock_guard<NXRecursiveMutex> guard(dsThreadLock_);
    const auto held =
        std::find_if(heldFiles.begin(), heldFiles.end(), [&](const HeldFile& entry) { return entry.file == file; });
    if (held != heldFiles.end())
        held->wanted = true;
    else if (file->acquire())
        heldFiles.push_back({ file, true });
}

void NXDSHelper::dropFilesOf(const std::string& dbName)
{
    std::lock_guard<NXRecursiveMutex> guard(dsThreadLock_);
    releaseHeldFiles([&](const HeldFile& held) { return held.file->getDBName() == dbName; });
}

void* NXDiskStreamCallback(void*)
{
    std::cout << "diskStreamCallback started" << std::endl;
    while (!NXDSHelper::shouldExit_)
    {
        NXDSHelper::diskEvent_.wait();
        if (NXDSHelper::shouldExit_)
            break;
        // Every request posted before this point is served by the coming pass: signals already
        // counted for them would only start passes that find nothing to do.
        while (NXDSHelper::diskEvent_.tryWait())
        {
        }
        NXDSHelper::runPass();
    }
    std::cout << "diskStreamCallback exiting" << std::endl;
    return nullptr;
}
