// The tab player's cases of the dispatcher (sync, transport, host playback, track choice) and the
// state row that names the current tab file.

#include "base/KRLocalPluginController.h"
#include "base/LocalAppInfo.h"
#include "base/NXPluginExtAPI.h"
#include "base/NXSafeXml.h"
#include "guitar/QOMLocalCtrlModule.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "tab/NXTabPlayer.h"

namespace
{
namespace id = QOMParamId;
/** Refresh flag: the tab page shows a tab a state restore loaded. */
constexpr int tabLoadedFlag = 11;
} // namespace

void QOMParameterList::registerTabEffects()
{
    effects[id::tabSync] = &QOMParameterList::applyTabSync;
    effects[id::tabPlay] = &QOMParameterList::applyTabPlay;
    effects[id::tabFollowsHost] = &QOMParameterList::applyTabFollowsHost;
    effects[id::tabTrack] = &QOMParameterList::applyTabTrack;
}

void QOMParameterList::applyTabSync(const Change&)
{
    if (ctrlModule != nullptr)
        ctrlModule->tabPlayer.requestIntervalUpdate();
}

void QOMParameterList::applyTabPlay(const Change& change)
{
    if (ctrlModule == nullptr)
        return;
    auto& player = ctrlModule->tabPlayer;
    if (actsOnSound())
    {
        // The clock list is the audio thread's: from elsewhere the switch travels as a command.
        if (!mayTouchClocks())
        {
            NXCtrlMsg command;
            command.type = change.on ? NXTabPlayer::playCommand : NXTabPlayer::stopCommand;
            if (controller != nullptr)
                controller->queueCommand(command);
        }
        else
            player.startOrStop(change.on);
    }
    params[id::tabPlay]->storeValue(isRunning(&player) ? 1.0f : 0.0f);
}

void QOMParameterList::applyTabFollowsHost(const Change& change)
{
    if (change.on && actsOnSound())
        pluginApi->setParameterFromAudio(id::tabSync, 1.0f);
}

void QOMParameterList::applyTabTrack(const Change& change)
{
    if (ctrlModule == nullptr)
        return;
    auto& player = ctrlModule->tabPlayer;
    player.chooseTrack(change.whole);
    // An unplayable choice leaves the previous track, and the switch shows it.
    params[id::tabTrack]->storeValue(static_cast<float>(player.chosenTrack()));
}

void QOMParameterList::writeTabStateRow(juce::XmlElement& state) const
{
    // A tab the last restore named but could not load yet is the one the session asked for.
    const auto pending = getPendingTabPath();
    state.createNewChildElement("Tab-Path")->setAttribute("Value", pending.isNotEmpty() ? pending : tabPath);
}

bool QOMParameterList::readTabStateRow(const juce::XmlElement& row)
{
    if (!row.hasTagName("Tab-Path"))
        return false;
    const auto path = row.getStringAttribute("Value");
    if (path.isEmpty() || ctrlModule == nullptr)
        return true;
    // A bare file name lies in the tab folder; any other relative path is refused.
    const auto file = juce::File::isAbsolutePath(path)
                          ? juce::File(path)
                          : juce::File(LocalAppInfo::getInstance().getTabPath()).getChildFile(path);
    // The session plays on with the tab in use; the musician learns why the session's tab is not there.
    const auto refuse = [&path](const char* why)
    {
        juce::Logger::writeToLog("Tab not loaded: " + path + " (named by the saved state, " + why +
                                 "); the tab in use is kept");
        return true;
    };
    if (!juce::File::isAbsolutePath(path) && juce::File::createLegalFileName(path) != path)
        return refuse("a relative path outside the tab folder");
    // A device or folder in its place is no tab (and a device may never end).
    if (!file.exists())
        return refuse("no such file");
    if (!NXSafeXml::isRegularFile(file))
        return refuse("not a regular file");
    {
        // A playing tab keeps its song: the restored one waits until the player stops.
        const std::lock_guard<std::mutex> guard(pendingTabLock);
        pendingTabPath = isRunning(&ctrlModule->tabPlayer) ? file.getFullPathName() : juce::String();
        if (pendingTabPath.isNotEmpty())
            return true;
    }
    loadTabFromState(file);
    return true;
}

void QOMParameterList::loadPendingTab()
{
    if (ctrlModule == nullptr || isRunning(&ctrlModule->tabPlayer))
        return;
    juce::String path;
    {
        const std::lock_guard<std::mutex> guard(pendingTabLock);
        std::swap(path, pendingTabPath);
    }
    // The file may have gone since the restore named it.
    if (path.isNotEmpty() && NXSafeXml::isRegularFile(juce::File(path)))
        loadTabFromState(juce::File(path));
}

juce::String QOMParameterList::getPendingTabPath() const
{
    const std::lock_guard<std::mutex> guard(pendingTabLock);
    return pendingTabPath;
}

bool QOMParameterList::loadTabFromState(const juce::File& file)
{
    if (!ctrlModule->tabPlayer.load(file.getFullPathName()))
    {
        juce::Logger::writeToLog(ctrlModule->tabPlayer.loadStatus() + " [" + file.getFullPathName() + "]");
        return false;
    }
    tabPath = file.getFullPathName();
    if (controller != nullptr)
        controller->raiseRefreshFlag(tabLoadedFlag);
    return true;
}
