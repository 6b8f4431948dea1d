/*
 * Runs one background thread over a list of registered processors. The first add starts the thread
 * and the last remove joins it, both under membership. Each wake releases the semaphore that run
 * sleeps on, after which run walks the list under passLock.
 */
#include "dsp/convolution/ConvolutionLoader.h"
#include "dsp/convolution/ConvolutionProcessor.h"
#include "platform/NXBoundedSemaphore.h"
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace
{
struct LoaderState
{
    /** Serialises the adds and removes, and with them the thread's start and end. */
    std::mutex membership;
    /** Held by a pass; the list changes under it too. */
    std::mutex passLock;
    std::vector<ConvolutionProcessor*> clients;
    NXBoundedSemaphore wakeUp { 1 };
    std::atomic<bool> stopping { false };
    std::thread thread;

    ~LoaderState()
    {
        // Still joinable here means processors were never removed; destroying a joinable
        // std::thread would terminate the process.
        if (!thread.joinable())
            return;
        // Set before the release: a thread woken first could read false, make a pass and sleep
        // again, and the join would hang.
        stopping = true;
        wakeUp.release();
        thread.join();
    }
};

LoaderState& state()
{
    static LoaderState loader;
    return loader;
}
} // namespace

void ConvolutionLoader::add(ConvolutionProcessor& processor)
{
    auto& loader = state();
    const std::lock_guard<std::mutex> member(loader.membership);
    {
        // push_back may move the array a running pass iterates over.
        const std::lock_guard<std::mutex> pass(loader.passLock);
        loader.clients.push_back(&processor);
    }
    if (!loader.thread.joinable())
        loader.thread = std::thread(&ConvolutionLoader::run);
    // A request made before it was served found no pass to look at it.
    wake();
}

void ConvolutionLoader::remove(ConvolutionProcessor& processor)
{
    auto& loader = state();
    const std::lock_guard<std::mutex> member(loader.membership);
    {
        const std::lock_guard<std::mutex> pass(loader.passLock);
        loader.clients.erase(std::remove(loader.clients.begin(), loader.clients.end(), &processor),
                             loader.clients.end());
    }
    if (!loader.clients.empty() || !loader.thread.joinable())
        return;
    loader.stopping = true;
    wake();
    // Joined without passLock, which the thread may still need to finish a pass.
    loader.thread.join();
    // Left true, it would end the next add's thread at its first wake.
    loader.stopping = false;
    while (loader.wakeUp.tryWait())
    {
    }
}

void ConvolutionLoader::wake() noexcept
{
    state().wakeUp.release();
}

void ConvolutionLoader::run()
{
    auto& loader = state();
    for (;;)
    {
        loader.wakeUp.wait();
        if (loader.stopping.load())
            return;
        const std::lock_guard<std::mutex> pass(loader.passLock);
        for (ConvolutionProcessor* processor : loader.clients)
            processor->serveLoads();
    }
}
