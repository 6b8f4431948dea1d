#pragma once
// Whether a newer version of the product exists, asked once per process and never on the message
// thread. The addresses are build-time constants and empty by default: then the product contacts
// nothing and the answer is "no newer version" at once, without a socket or a thread. With an
// address the query runs on its own thread: a GET of "/checkversion.php?rurezovo=<app name>", the
// update server first and the fallback second, 1000 ms to connect to each, a short body read within
// an overall bound. The reply is only ever compared with our version, never opened or shown.
//
// Threads: start() and the readers run on any thread; the answer is published through atomics, so
// the About page polls it and never waits for it.

#include <juce_core/juce_core.h>

class NXUpdateCheck
{
public:
    /** The version this build is. */
    static constexpr const char* ownVersion = "3.2.0";
    /** Per connection attempt. */
    static constexpr int connectTimeoutMs = 1000;
    /** The whole query, both servers and the reply. */
    static constexpr int overallBoundMs = 3000;
    /** A longer reply is no version number. */
    static constexpr int maxReplyBytes = 64;

    /** Starts the once-per-process query if none was started; returns at once. */
    static void start();
    /** Whether the answer has arrived. */
    static bool hasAnswer() noexcept;
    /** Whether the answer names a newer version (false until it has arrived). */
    static bool isNewer() noexcept;
    /** The cached answer; never blocks (false while the query still runs). */
    static bool checkNeedUpdate() noexcept { return isNewer(); }
    /** How many queries this process started (at most one). */
    static int startCount() noexcept;
    /** Whether the build names an update server at all. */
    static bool hasServer();

    /** Whether a reply body names a version above ours: trimmed, dotted decimal numbers only. */
    static bool replyNamesNewer(const juce::String& reply);
    /** Asks the servers in order until one answers with status 200; the first answer decides.
        Blocking, bounded by overallBoundMs; never call it on the message thread. */
    static bool askServers(const juce::StringArray& servers);

    /** Tests only: forgets the answer (waiting for a running query first) and asks these servers
        from now on; an empty list restores the build's own. */
    static void resetForTesting(const juce::StringArray& servers);
    /** Tests only: waits up to timeoutMs for the answer. */
    static bool waitForAnswer(int timeoutMs);
};
