/*
 * Asks the configured servers, at most once per run, whether a newer version exists, and keeps the
 * answer for callers to poll. start launches one background thread, which tries the servers in
 * order under a shared deadline and compares the first reply with the program's own version number
 * by number. The result passes through atomics in a single static object, so hasAnswer and isNewer
 * never wait for the network. isNewer means something only once hasAnswer is true; until then it
 * reads false.
 */
#include "gui/pages/settings/NXUpdateCheck.h"
#include "base/LocalAppInfo.h"
#include "base/NXSafeXml.h"

#include <atomic>
#include <mutex>
#include <thread>

#ifndef ZORV_UPDATE_SERVER
#define ZORV_UPDATE_SERVER ""
#endif
#ifndef ZORV_UPDATE_FALLBACK_SERVER
#define ZORV_UPDATE_FALLBACK_SERVER ""
#endif

namespace
{
struct UpdateAnswer
{
    std::atomic<int> started { 0 };
    std::atomic<bool> answered { false };
    std::atomic<bool> newer { false };
    // Guards only the query thread's handle and the test's server list; never the audio thread's.
    std::mutex threadLock;
    std::thread query;
    juce::StringArray testServers;

    // A std::thread destroyed while still joinable ends the program, so the query is waited for
    // here. The overall time limit keeps that wait short.
    ~UpdateAnswer() { join(); }
    // Holds threadLock while it waits, so the query thread must never take that lock itself; start
    // gives it a copy of the server list for this reason.
    void join()
    {
        std::lock_guard<std::mutex> hold(threadLock);
        if (query.joinable())
            query.join();
    }
};

UpdateAnswer& updateAnswer()
{
    static UpdateAnswer answer;
    return answer;
}

juce::StringArray configuredServers()
{
    // A test list, when set, replaces the built-in addresses entirely. The lock is released on
    // return, before start takes it again.
    auto& answer = updateAnswer();
    {
        std::lock_guard<std::mutex> hold(answer.threadLock);
        if (!answer.testServers.isEmpty())
            return answer.testServers;
    }
    juce::StringArray servers;
    for (auto* address : { ZORV_UPDATE_SERVER, ZORV_UPDATE_FALLBACK_SERVER })
        if (juce::String(address).isNotEmpty())
            servers.add(address);
    return servers;
}

/** The numbers of a dotted version ("3.10.2"), or nothing when the text is anything else. */
juce::Array<int> versionNumbers(const juce::String& text)
{
    juce::Array<int> numbers;
    for (auto& part : juce::StringArray::fromTokens(text, ".", ""))
    {
        // One bad part rejects the whole text, so "3..2" and "3.1b" both give nothing. Six digits
        // at most keep each number well inside an int.
        if (part.isEmpty() || part.length() > 6 || !part.containsOnly("0123456789"))
            return {};
        numbers.add(part.getIntValue());
    }
    return numbers;
}

/** The body of one server's reply, or nothing when it did not answer in time with status 200. */
juce::Optional<juce::String> askOne(const juce::String& server, juce::uint32 deadline)
{
    // The unsigned subtraction stays right when the millisecond counter wraps: with a deadline of
    // 100 and a clock at 4294967200, 196 ms remain.
    const auto remaining = static_cast<int>(deadline - juce::Time::getMillisecondCounter());
    if (remaining <= 0)
        return {};
    const auto url = juce::URL(server + "/checkversion.php")
                         .withParameter("rurezovo", juce::String(LocalAppInfo::getInstance().getAppName()));
    int status = 0;
    auto options = juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress)
                       .withConnectionTimeoutMs(juce::jmin(NXUpdateCheck::connectTimeoutMs, remaining))
                       .withStatusCode(&status)
                       .withNumRedirectsToFollow(0);
    auto stream = url.createInputStream(options);
    if (stream == nullptr || status != 200)
        return {};
    // One byte more than the limit, so that a reply of exactly the limit can be told from a longer
    // one.
    char body[NXUpdateCheck::maxReplyBytes + 1] {};
    int got = 0;
    while (got <= NXUpdateCheck::maxReplyBytes && !stream->isExhausted() &&
           static_cast<int>(deadline - juce::Time::getMillisecondCounter()) > 0)
    {
        const int n = stream->read(body + got, NXUpdateCheck::maxReplyBytes + 1 - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (got > NXUpdateCheck::maxReplyBytes)
        return juce::String(); // too long to be a version: an answer, and not a newer one
    if (!NXSafeXml::isStrictUtf8(body, static_cast<size_t>(got)))
        return juce::String(); // not text: no version
    return juce::String::fromUTF8(body, got);
}
} // namespace

bool NXUpdateCheck::hasServer()
{
    return !configuredServers().isEmpty();
}

bool NXUpdateCheck::replyNamesNewer(const juce::String& reply)
{
    const auto theirs = versionNumbers(reply.trim());
    const auto ours = versionNumbers(ownVersion);
    if (theirs.isEmpty())
        return false;
    // Compares numbers, not text, so 3.10 is newer than 3.9, and 3.10 equals 3.10.0.
    for (int i = 0; i < juce::jmax(theirs.size(), ours.size()); ++i)
    {
        const int a = theirs[i], b = ours[i]; // missing parts read as 0
        if (a != b)
            return a > b;
    }
    return false;
}

bool NXUpdateCheck::askServers(const juce::StringArray& servers)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(overallBoundMs);
    // An empty string still counts as a reply: it ends the search with "not newer". Only a server
    // that gave no reply passes the turn to the next, with whatever time is left.
    for (auto& server : servers)
        if (auto reply = askOne(server, deadline))
            return replyNamesNewer(*reply);
    return false;
}

void NXUpdateCheck::start()
{
    auto& answer = updateAnswer();
    // The exchange lets exactly one caller through, even when several arrive together.
    if (answer.started.exchange(1) != 0)
        return;
    const auto servers = configuredServers();
    // No server configured: nothing to ask, and "no newer version" is the honest answer.
    if (servers.isEmpty())
    {
        answer.newer = false;
        answer.answered = true;
        return;
    }
    std::lock_guard<std::mutex> hold(answer.threadLock);
    answer.query = std::thread(
        [servers]
        {
            auto& a = updateAnswer();
            // The result is stored before answered is raised, so whoever sees the answer flag also
            // sees the final result.
            a.newer = askServers(servers);
            a.answered = true;
        });
}

bool NXUpdateCheck::hasAnswer() noexcept
{
    return updateAnswer().answered.load();
}

bool NXUpdateCheck::isNewer() noexcept
{
    return updateAnswer().newer.load();
}

int NXUpdateCheck::startCount() noexcept
{
    return updateAnswer().started.load();
}

void NXUpdateCheck::resetForTesting(const juce::StringArray& servers)
{
    auto& answer = updateAnswer();
    // Joins before locking, since join takes the same non-recursive lock, and before clearing, so
    // that a late query cannot overwrite the fresh state.
    answer.join();
    std::lock_guard<std::mutex> hold(answer.threadLock);
    answer.testServers = servers;
    answer.started = 0;
    answer.answered = false;
    answer.newer = false;
}

bool NXUpdateCheck::waitForAnswer(int timeoutMs)
{
    const auto until = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!hasAnswer() && juce::Time::getMillisecondCounter() < until)
        juce::Thread::sleep(2);
    // Asks once more, so an answer that arrived during the last sleep still counts.
    return hasAnswer();
}
