#include "engine/NXDSHelper.h"
#include "engine/NXDBFile.h"
#include "engine/NXDSVoice.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "platform/NXSemaphore.h"
#include <algorithm>
#include <chrono>
#include <iostream>
#include <mutex>
#include <typeinfo>

std::unique_ptr<NXStreamThread> NXDSHelper::threadHandle_;
std::atomic<NXWakeSemaphore*> NXDSHelper::diskEvent_ { nullptr };
std::atomic<bool> NXDSHelper::running_ { false };
std::atomic<bool> NXDSHelper::shouldExit_ { false };
std::atomic<bool> NXDSHelper::isSuspended_ { false };
std::atomic<bool> NXDSHelper::wakePending_ { false };
std::atomic<uint64_t> NXDSHelper::passesEnded_ { 0 };
std::mutex NXDSHelper::passLock_;
std::condition_variable NXDSHelper::hurry_, NXDSHelper::passEnded_;
bool NXDSHelper::hurried_ = false;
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

constexpr double packedSampleRate = 44100.0;
constexpr double longestGatherSeconds = 0.02;

std::vector<HeldFile> heldFiles; // under dsThreadLock_
NXSemaphore threadStarted;
std::mutex startStopLock;                    // serialises starts and stops
std::unique_ptr<NXWakeSemaphore> ownedEvent; // what diskEvent_ points at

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

bool NXDSHelper::startDiskThread(NXStreamThreadLayer& layer)
{
    std::lock_guard<std::mutex> guard(startStopLock);
    if (isRunning())
        return true;
    // Without a semaphore the thread would have nothing to sleep on: it is not started at all.
    auto event = layer.createSemaphore(maxWakeUps);
    if (event == nullptr)
    {
        std::cerr << "diskStreamCallback not started: no semaphore" << std::endl;
        return false;
    }
    diskEvent_.store(event.get(), std::memory_order_release);
    ownedEvent = std::move(event);
    shouldExit_ = false;
    wakePending_ = false;
    threadHandle_ = layer.startThread(NXDiskStreamCallback);
    if (threadHandle_ == nullptr)
    {
        std::cerr << "diskStreamCallback not started: no thread" << std::endl;
        return false;
    }
    // The thread's start line comes before anything its starter prints next.
    threadStarted.wait();
    running_.store(true, std::memory_order_release);
    return true;
}

void NXDSHelper::stopDiskThread()
{
    std::lock_guard<std::mutex> guard(startStopLock);
    if (!isRunning())
        return;
    // Waited for, so that no pass runs while the process takes down what the passes use. A
    // release dropped at the ceiling still finds the thread a wake-up to take.
    shouldExit_ = true;
    diskEvent_.load()->release();
    threadHandle_->join();
    threadHandle_.reset();
    running_.store(false, std::memory_order_release);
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
    {
        std::lock_guard<NXRecursiveMutex> guard(dsThreadLock_);
        if (!isSuspended_)
            servePass(insts_);
    }
    {
        std::lock_guard<std::mutex> guard(passLock_);
        passesEnded_.fetch_add(1, std::memory_order_release);
    }
    passEnded_.notify_all();
}

void NXDSHelper::awaitPassAfter(uint64_t seen, std::chrono::milliseconds timeout)
{
    {
        std::lock_guard<std::mutex> guard(passLock_);
        hurried_ = true;
    }
    hurry_.notify_one(); // the thread may be gathering
    signal();            // or waiting on the semaphore
    std::unique_lock<std::mutex> lock(passLock_);
    passEnded_.wait_for(lock, timeout, [seen] { return passesEnded_.load(std::memory_order_relaxed) > seen; });
}

void NXDSHelper::gather(double seconds)
{
    std::unique_lock<std::mutex> lock(passLock_);
    hurry_.wait_for(lock, std::chrono::duration<double>(seconds), [] { return hurried_; });
    hurried_ = false;
}

void NXDSHelper::serveWake()
{
    double gatherSeconds = longestGatherSeconds;
    {
        std::lock_guard<NXRecursiveMutex> guard(dsThreadLock_);
        for (const NXInstrument* instrument : insts_)
            if (instrument != nullptr && instrument->streaming)
                gatherSeconds = std::min(gatherSeconds, NXSamplePool::usableHeadLength(instrument->streamBufferSize) /
                                                            packedSampleRate / 8.0);
    }
    // While requests keep coming, the thread goes from pass to pass without blocking on the
    // semaphore: the voices' signals then cost them no system call.
    do
    {
        gather(gatherSeconds);
        while (diskEvent_.load(std::memory_order_relaxed)->tryWait())
        {
        }
        // Requests posted from here on signal again; those posted before are served by this pass.
        wakePending_.exchange(false, std::memory_order_acq_rel);
        runPass();
    } while (wakePending_.load(std::memory_order_acquire) && !shouldExit_);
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
        {
            NXVoice* voice = module.getVoice(v);
            if (voice != nullptr && typeid(*voice) == typeid(NXDSVoice)) // memory voices load nothing
                static_cast<NXDSVoice*>(voice)->serveRequests();
        }
    }
    // Files of voices that have finished are closed when no other voice streams from them.
    releaseHeldFiles([](const HeldFile& held) { return !held.wanted; });
}

void NXDSHelper::holdFile(NXDBFile* file)
{
    if (file == nullptr)
        return;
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
    threadStarted.signal();
    while (!NXDSHelper::shouldExit_)
    {
        NXDSHelper::diskEvent_.load(std::memory_order_relaxed)->wait();
        if (NXDSHelper::shouldExit_)
            break;
        NXDSHelper::serveWake();
    }
    std::cout << "diskStreamCallback exiting" << std::endl;
    return nullptr;
}
