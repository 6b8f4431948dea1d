// The update query against servers inside the test, on 127.0.0.1 only: which replies count as a
// newer version, the fallback, the once-per-process rule, the request line and the time bound.
#include "GuiTestSupport.h"
#include "gui/pages/settings/NXSettingsPanelV1.h"
#include "gui/pages/settings/NXUpdateCheck.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace
{
/** A one-reply-per-connection HTTP server on 127.0.0.1 that counts requests. */
class LoopbackUpdateServer
{
public:
    /** reply: the body sent with status 200; silent: accept and never answer. */
    explicit LoopbackUpdateServer(juce::String replyBody, bool silent = false)
        : body(std::move(replyBody)), neverReplies(silent)
    {
        listener.createListener(0, "127.0.0.1");
        worker = std::thread([this] { serve(); });
    }
    ~LoopbackUpdateServer()
    {
        // A connection wakes the waiting accept; the socket is closed only once its thread is gone.
        stopping = true;
        juce::StreamingSocket wake;
        wake.connect("127.0.0.1", listener.getBoundPort(), 200);
        worker.join();
        listener.close();
    }
    juce::String address() const { return "http://127.0.0.1:" + juce::String(listener.getBoundPort()); }

    std::atomic<int> requests { 0 };
    /** The request line of the first request. */
    juce::String firstLine() const
    {
        std::lock_guard<std::mutex> hold(lineLock);
        return firstRequestLine;
    }

private:
    void serve()
    {
        for (int served = 0; served < 8 && !stopping; ++served)
        {
            std::unique_ptr<juce::StreamingSocket> client(listener.waitForNextConnection());
            if (client == nullptr || stopping)
                return;
            juce::String request;
            char buffer[512];
            while (!request.contains("\r\n\r\n") && client->waitUntilReady(true, 1000) == 1)
            {
                const int n = client->read(buffer, sizeof(buffer), false);
                if (n <= 0)
                    break;
                request += juce::String::fromUTF8(buffer, n);
            }
            if (requests++ == 0)
            {
                // Socket traffic orders nothing for a race detector: the line goes under a lock.
                std::lock_guard<std::mutex> hold(lineLock);
                firstRequestLine = request.upToFirstOccurrenceOf("\r\n", false, false);
            }
            if (neverReplies)
            {
                while (!stopping)
                    juce::Thread::sleep(5);
                return;
            }
            const auto text = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                              juce::String(body.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n" + body;
            client->write(text.toRawUTF8(), static_cast<int>(text.getNumBytesAsUTF8()));
        }
    }

    juce::StreamingSocket listener;
    mutable std::mutex lineLock;
    juce::String firstRequestLine;
    juce::String body;
    bool neverReplies;
    std::atomic<bool> stopping { false };
    std::thread worker;
};

/** An address on 127.0.0.1 where nothing listens. */
juce::String closedLoopbackAddress()
{
    juce::StreamingSocket socket;
    socket.createListener(0, "127.0.0.1");
    const int port = socket.getBoundPort();
    socket.close();
    return "http://127.0.0.1:" + juce::String(port);
}

class UpdateQuery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The query must reach the test's own server, never a proxy named by the environment.
        setenv("no_proxy", "*", 1);
        setenv("NO_PROXY", "*", 1);
    }
    void TearDown() override { NXUpdateCheck::resetForTesting({}); }
};
} // namespace

TEST_F(UpdateQuery, OnlyAVersionAboveOursCounts)
{
    struct Case
    {
        const char* reply;
        bool newer;
    };
    const Case cases[] = { { "3.2.1", true },  { "3.3.0", true },    { "10.0", true },    { " 3.2.1\r\n", true },
                           { "3.2.0", false }, { "3.2.0\n", false }, { "3.1.9", false },  { "Error", false },
                           { "", false },      { "3.2.1a", false },  { "<html>", false }, { "3..2", false } };
    for (const auto& c : cases)
        EXPECT_EQ(NXUpdateCheck::replyNamesNewer(c.reply), c.newer) << '"' << c.reply << '"';
}

TEST_F(UpdateQuery, TheFirstServerThatAnswersDecides)
{
    LoopbackUpdateServer newer("3.2.1"), same("3.2.0"), error("Error"), empty(""), fallback("3.3.0");
    const auto closed = closedLoopbackAddress();
    struct Case
    {
        juce::StringArray servers;
        bool newer;
    };
    const Case cases[] = { { { newer.address() }, true },
                           { { same.address() }, false },
                           { { error.address() }, false },
                           { { empty.address() }, false },
                           { { closed, fallback.address() }, true },
                           { { closed, closed }, false } };
    for (const auto& c : cases)
        EXPECT_EQ(NXUpdateCheck::askServers(c.servers), c.newer) << c.servers.joinIntoString(" ");
    EXPECT_EQ(newer.firstLine().upToLastOccurrenceOf(" ", false, false), "GET /checkversion.php?rurezovo=ZORV");
    EXPECT_EQ(fallback.requests.load(), 1);
}

TEST_F(UpdateQuery, RunsOncePerProcessOffTheCallingThread)
{
    LoopbackUpdateServer server("3.2.1");
    NXUpdateCheck::resetForTesting({ server.address() });
    NXUpdateCheck::start(); // the first editor
    NXUpdateCheck::start(); // a second editor of the same process
    ASSERT_TRUE(NXUpdateCheck::waitForAnswer(3000));
    EXPECT_TRUE(NXUpdateCheck::isNewer());
    EXPECT_TRUE(NXUpdateCheck::checkNeedUpdate());
    NXUpdateCheck::start();
    EXPECT_EQ(server.requests.load(), 1);
    EXPECT_EQ(NXUpdateCheck::startCount(), 1);

    // Nothing reachable: no newer version, and asking again sends nothing.
    NXUpdateCheck::resetForTesting({ closedLoopbackAddress(), closedLoopbackAddress() });
    NXUpdateCheck::start();
    ASSERT_TRUE(NXUpdateCheck::waitForAnswer(3000));
    EXPECT_FALSE(NXUpdateCheck::isNewer());
    NXUpdateCheck::start();
    EXPECT_EQ(NXUpdateCheck::startCount(), 1);
}

TEST_F(UpdateQuery, AServerThatNeverRepliesIsGivenUpWithinTheBound)
{
    LoopbackUpdateServer silent("3.9.9", true);
    const auto begun = juce::Time::getMillisecondCounter();
    EXPECT_FALSE(NXUpdateCheck::askServers({ silent.address() }));
    EXPECT_LE(juce::Time::getMillisecondCounter() - begun,
              static_cast<juce::uint32>(NXUpdateCheck::overallBoundMs + 500));
    EXPECT_EQ(silent.requests.load(), 1);
}

TEST_F(UpdateQuery, TheDefaultBuildContactsNothing)
{
    EXPECT_FALSE(NXUpdateCheck::hasServer());
    NXUpdateCheck::start();
    EXPECT_TRUE(NXUpdateCheck::hasAnswer()); // at once: no thread, no socket
    EXPECT_FALSE(NXUpdateCheck::isNewer());
}

TEST_F(UpdateQuery, TheAboutPageFollowsTheAnswerAndOnlyANewerVersionLeadsToTheAccountPage)
{
    LoopbackUpdateServer server("3.2.1");
    NXUpdateCheck::resetForTesting({ server.address() });
    juce::StringArray opened;
    auto previous = NXSettingsPanelV1::AboutPage::linkOpener();
    NXSettingsPanelV1::AboutPage::linkOpener() = [&opened](const juce::String& a) { opened.add(a); };
    {
        // Built before the answer (the query starts after it, so a quick answer cannot overtake a slow
        // build): "up to date" until it arrives, then the link.
        NXSettingsPanelV1::AboutPage page(nullptr, nullptr);
        EXPECT_EQ(page.upgrade->getButtonText(), juce::translate("AlreadyUpdate"));
        NXUpdateCheck::start();
        ASSERT_TRUE(NXUpdateCheck::waitForAnswer(3000));
        page.timerCallback();
        EXPECT_EQ(page.upgrade->getButtonText(), juce::translate("NeedUpdate"));
        page.upgrade->triggerClick();
        zorvtest::pumpMessages();
        // The account page is a link only where the build names one.
        const auto* account = NXSettingsPanelV1::AboutPage::accountAddress;
        EXPECT_EQ(opened,
                  NXSettingsPanelV1::AboutPage::isLink(account) ? juce::StringArray(account) : juce::StringArray());
    }
    NXSettingsPanelV1::AboutPage::linkOpener() = previous;
}
