#include "gui/pages/NXUpdateCheck.h"

#ifndef ZORV_UPDATE_SERVER
#define ZORV_UPDATE_SERVER ""
#endif

namespace
{
struct UpdateAnswer
{
    std::atomic<int> started { 0 };
    std::atomic<bool> answered { false };
    std::atomic<bool> newer { false };
};

UpdateAnswer& updateAnswer()
{
    static UpdateAnswer answer;
    return answer;
}
} // namespace

bool NXUpdateCheck::hasServer()
{
    return juce::String(ZORV_UPDATE_SERVER).isNotEmpty();
}

void NXUpdateCheck::start()
{
    auto& answer = updateAnswer();
    if (answer.started.exchange(1) != 0)
        return;
    // No server configured: nothing to ask, and "no newer version" is the honest answer.
    if (!hasServer())
    {
        answer.newer = false;
        answer.answered = true;
        return;
    }
    // A configured server is asked by the settings dialog's query; until it exists, no answer.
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
