// Counts what the audio callback does that can block: heap allocations and frees and mutex locks,
// per block, while notes storm at full polyphony (with stealing), the sustain pedal moves and every
// host parameter is automated between blocks. Prints the counts; it measures, it does not judge.
//
// malloc, free and pthread_mutex_lock are interposed and counted only on this thread and only
// inside processBlock. Not combinable with AddressSanitizer.

#include "BenchLibrary.h"
#include "shell/Zorv3AudioProcessor.h"
#include <dlfcn.h>
#include <iostream>
#include <pthread.h>

extern "C" void* __libc_malloc(size_t);
extern "C" void __libc_free(void*);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0, frees = 0, locks = 0;
} // namespace

extern "C" void* malloc(size_t bytes)
{
    if (counting)
        ++allocations;
    return __libc_malloc(bytes);
}

extern "C" void free(void* pointer)
{
    if (counting && pointer != nullptr)
        ++frees;
    __libc_free(pointer);
}

extern "C" void* calloc(size_t count, size_t bytes)
{
    if (counting)
        ++allocations;
    return __libc_calloc(count, bytes);
}

extern "C" void* realloc(void* pointer, size_t bytes)
{
    if (counting)
        ++allocations;
    return __libc_realloc(pointer, bytes);
}

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    static const auto next = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (counting)
        ++locks;
    return next(mutex);
}

int main()
{
    ZorvMakeOptions options;
    options.tagged = true;
    options.sets = { "ZORVNk", "ZORVCm" };
    BenchLibrary library(options);

    for (const int blockSize : { 64, 256 })
    {
        Zorv3AudioProcessor processor;
        processor.waitForLoadingThread();
        processor.prepareToPlay(48000.0, blockSize);
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random(blockSize);
        const auto& parameters = processor.getParameters();
        constexpr int blocks = 10000;
        long allocationsTotal = 0, freesTotal = 0, locksTotal = 0, blocksWithAny = 0;
        for (int block = 0; block < blocks; ++block)
        {
            midi.clear();
            for (int n = 0; n < 6; ++n)
                midi.addEvent(juce::MidiMessage::noteOn(1, 40 + random.nextInt(40), static_cast<juce::uint8>(1 + random.nextInt(127))),
                              random.nextInt(blockSize));
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, block % 200 < 100 ? 127 : 0), 0);
            parameters[random.nextInt(parameters.size())]->setValue(random.nextFloat());

            allocations = frees = locks = 0;
            counting = true;
            processor.processBlock(buffer, midi);
            counting = false;
            allocationsTotal += allocations;
            freesTotal += frees;
            locksTotal += locks;
            blocksWithAny += (allocations + frees + locks) > 0 ? 1 : 0;
        }
        std::cout << "block " << blockSize << ": " << blocks << " blocks, " << allocationsTotal << " allocations, "
                  << freesTotal << " frees, " << locksTotal << " mutex locks; " << blocksWithAny
                  << " blocks did at least one" << std::endl;
    }
    return 0;
}
