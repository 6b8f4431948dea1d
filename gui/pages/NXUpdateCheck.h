#pragma once
// Whether a newer version of the product exists, asked once per process and never on the message
// thread. The addresses are build-time constants and empty by default: then the product contacts
// nothing and the answer is "no newer version" at once, without a socket or a thread. The query
// itself arrives with the settings dialog, which shows its answer. Message thread.

#include <atomic>
#include <juce_core/juce_core.h>

class NXUpdateCheck
{
public:
    /** Starts the once-per-process query if none was started; returns at once. */
    static void start();
    /** Whether the answer has arrived. */
    static bool hasAnswer() noexcept;
    /** Whether the answer names a newer version (false until it has arrived). */
    static bool isNewer() noexcept;
    /** How many queries this process started (at most one). */
    static int startCount() noexcept;
    /** Whether the build names an update server at all. */
    static bool hasServer();
};
