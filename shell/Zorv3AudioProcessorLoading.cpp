// Sample-set switching and the loading thread.
//
// Lifecycle: changeDB (any thread) waits for a running load, re-applies the tune file, and unless
// the set is already loaded suspends audio, stops every voice, drops the old set and starts run()
// on the loading thread. run() loads the common set (when installed) and the selected set, then
// rebuilds the voices and applies the tune files on success, and always resumes audio at its end.
// The instance holds at most one pool reference on its own set and one on the common set, and gives
// back exactly those: removeOld drops the old set before the load; otherwise the load drops it once
// the new set holds its reference, so a set asked for again is never unloaded in between.
// While a load runs a realtime block renders silence; a non-realtime block waits for the load's
// end (bounded), so that an offline render made right after creation or a state restore has its notes.

#include "base/LocalAppInfo.h"
#include "base/NXProperty.h"
#include "dsp/circuits/TriodeTableCache.h"
#include "engine/NXDBLoader.h"
#include "engine/NXDSHelper.h"
#include "engine/NXSamplePool.h"
#include "gui/toolkit/NXPrompter.h"
#include "music/NXUtility.h"
#include "shell/Zorv3AudioProcessor.h"
#include <iostream>

namespace
{
// A set asked for again is only reloaded when the pool holds this little (a failed or partial load).
constexpr float reloadThresholdMiB = 50.0f;

juce::String appName()
{
    return LocalAppInfo::getInstance().getAppName();
}

bool hasCommonSet()
{
    return NXProperty::readIntKey("info", appName(), "HasCmInst") != 0;
}

void showNotice(const juce::String& text)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    // Through the prompter, like every notice: tests answer it, a process without a display never
    // opens a window for it.
    juce::MessageManager::callAsync([text] { NXPrompter::get().tell("Norvox", text, nullptr); });
}
} // namespace

void Zorv3AudioProcessor::waitForLoadingThread() const
{
    while (isThreadRunning())
        juce::Thread::sleep(2);
}

void Zorv3AudioProcessor::suspendForLoading()
{
    if (isLoadingSuspended())
        return;
    // The host's callback lock, held around every block, keeps a suspension from starting inside
    // one. Ending it takes no lock: a non-realtime block may be waiting for it while holding that lock.
    const juce::ScopedLock callback(getCallbackLock());
    offlineWaitExpired = false;
    loadingSuspended.store(true, std::memory_order_release);
}

void Zorv3AudioProcessor::setLoadingSuspension(bool suspended)
{
    if (suspended)
        suspendForLoading();
    else
        loadingSuspended.store(false, std::memory_order_release);
    NXDSHelper::isSuspended_ = suspended;
}

bool Zorv3AudioProcessor::waitForLoadInRender() noexcept
{
    // A realtime host must never wait: it hears silence until the set is loaded. An offline render
    // (a DAW's export or freeze, a batch host) has no deadline, and silence would be a wrong result.
    if (!isNonRealtime() || offlineWaitExpired.load())
        return false;
    const double deadline = juce::Time::getMillisecondCounterHiRes() + offlineLoadWaitMs.load();
    while (isLoadingSuspended())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
        {
            offlineWaitExpired = true; // the rest of this load renders silence without waiting again
            return false;
        }
        juce::Thread::sleep(2);
    }
    return true;
}

void Zorv3AudioProcessor::waitForTablesInRender() noexcept
{
    // The amp's plate-current tables are read in the background once the host prepares; an offline
    // render must not sound different because the disk was slow, so it waits for them as it waits
    // for samples (bounded alike). A realtime block never waits: the stages solve until then.
    if (!isNonRealtime())
        return;
    const auto& tables = TriodeTableCache::instance();
    const double deadline = juce::Time::getMillisecondCounterHiRes() + offlineLoadWaitMs.load();
    while (tables.loadsPending() && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::Thread::sleep(2);
}

juce::String Zorv3AudioProcessor::getLoadStatusText() const
{
    // The loading thread writes the text before it ends the suspension, so it is read only after that.
    if (!isLoadingSuspended())
        return lastLoadStatus();
    if (!offlineWaitExpired)
        return {};
    return "Still loading samples: the offline render waited " + juce::String(offlineLoadWaitMs.load() / 1000) +
           " s and is silent until the load ends";
}

juce::String Zorv3AudioProcessor::lastLoadStatus() const
{
    const juce::ScopedLock guard(loadStatusLock);
    return loadStatusText;
}

void Zorv3AudioProcessor::setLoadStatusText(const juce::String& text)
{
    const juce::ScopedLock guard(loadStatusLock);
    loadStatusText = text;
}

std::string Zorv3AudioProcessor::getSampleSetName() const
{
    const juce::ScopedLock guard(loadStatusLock);
    return instrument.name;
}

void Zorv3AudioProcessor::setSampleSetName(const std::string& name)
{
    const juce::ScopedLock guard(loadStatusLock);
    instrument.name = name;
}

void Zorv3AudioProcessor::chooseTuneFile(const std::string& setName)
{
    const juce::File current(parameterList.tuneFilePath);
    const bool currentFits = parameterList.tuneFilePath.isNotEmpty() && current.existsAsFile() &&
                             current.getFileExtension().substring(1) == juce::String(setName);
    if (!currentFits)
        parameterList.tuneFilePath =
            LocalAppInfo::getInstance().getTunePath() + "/Tune_Default." + juce::String(setName);
}

void Zorv3AudioProcessor::changeDB(const std::string& setName, bool removeOld)
{
    // A host restoring state and the user picking a set may ask at the same moment: one at a time.
    std::lock_guard<std::mutex> serialised(changeDBLock);
    // The set that is loading is not loaded again: its load takes the tune file chosen now. A host
    // restores its state right after it prepares the instance (the LV2 host's second instance
    // does so too), and that state mostly names the set the preparation started.
    if (isThreadRunning() && !threadShouldExit() && setName == instrument.name)
    {
        chooseTuneFile(setName);
        if (!handTuneFileToLoad(parameterList.tuneFilePath))
            samplePool->loadTuning(parameterList.tuneFilePath.toStdString());
        return;
    }
    // Another set, from a restored state: the running load stops at once instead of being waited for.
    if (restoringHostState)
        signalThreadShouldExit();
    waitForLoadingThread();

    chooseTuneFile(setName);
    if (!loadingAllowed)
    {
        setSampleSetName(setName);
        loadDeferred = true;
        return;
    }
    // The pool's size stands for "the set is loaded"; a small set that this instance loaded
    // successfully is loaded too, and reloading it would only suspend audio for nothing (hosts
    // restore the state each time they re-create an instance for a new sample rate).
    const bool loadedHere = lastLoadStatus() == "Success";
    if (setName == instrument.name && (NXSamplePool::getMemoryUsage() > reloadThresholdMiB || loadedHere))
    {
        samplePool->loadTuning(parameterList.tuneFilePath.toStdString());
        return;
    }
    startLoad(setName, removeOld);
}

void Zorv3AudioProcessor::allowLoading()
{
    std::lock_guard<std::mutex> serialised(changeDBLock);
    if (loadingAllowed || describingOnly)
        return;
    loadingAllowed = true;
    if (loadDeferred)
        startLoad(instrument.name, false);
    loadDeferred = false;
}

void Zorv3AudioProcessor::waitUntilLoaded()
{
    allowLoading();
    waitForLoadingThread();
}

bool Zorv3AudioProcessor::handTuneFileToLoad(const juce::String& path)
{
    const std::lock_guard<std::mutex> guard(tuneFileOfLoadLock);
    if (tunedByLoad)
        return false;
    tuneFileOfLoad = path;
    return true;
}

void Zorv3AudioProcessor::startLoad(const std::string& setName, bool removeOld)
{
    samplePool->loadTuning(parameterList.tuneFilePath.toStdString());
    {
        const std::lock_guard<std::mutex> guard(tuneFileOfLoadLock);
        tuneFileOfLoad = parameterList.tuneFilePath;
        tunedByLoad = false;
    }
    suspendForLoading();
    instrument.voiceModule.stopAllVoices();
    // The old set may be freed from here on, and no note starts before the load ends: the sample
    // editor, which compares with the last played sample, must not match a freed sample's address.
    instrument.lastSample.store(nullptr, std::memory_order_relaxed);
    if (holdsOwnSet)
    {
        if (removeOld)
            samplePool->removeDB(instrument.name);
        else
            setToRelease = instrument.name;
    }
    holdsOwnSet = false;
    setSampleSetName(setName);
    // No result while the load runs: the editor must not read the last load's "Success".
    setLoadStatusText({});
    startThread(juce::Thread::Priority::background);
    // An open window shows its spinner; the end of the load sends the second message.
    sendChangeMessage();
}

int Zorv3AudioProcessor::loadSet(const juce::String& folder, const std::string& setName)
{
    const auto configPath = folder + "/" + juce::String(setName) + "_DBConfig.cf";
    // A host that destroys the instance while it loads (a plug-in scan does) must not wait for it.
    return samplePool->addDB(configPath.toStdString(), setName, bufferSize, &instrument,
                             [this] { return threadShouldExit(); });
}

void Zorv3AudioProcessor::applyTunings()
{
    const std::lock_guard<std::mutex> guard(tuneFileOfLoadLock);
    const auto commonExtension = "." + juce::String(LocalAppInfo::getInstance().getCommonDBName());
    for (const auto& entry : juce::RangedDirectoryIterator(juce::File(LocalAppInfo::getInstance().getTunePath()), false,
                                                           "Tune*", juce::File::findFiles))
        if (entry.getFile().getFileExtension() == commonExtension)
            samplePool->loadTuning(entry.getFile().getFullPathName().toStdString());
    samplePool->loadTuning(tuneFileOfLoad.toStdString());
    tunedByLoad = true;
}

juce::String Zorv3AudioProcessor::describeLoadProblem(int code, const juce::String& path)
{
    const juce::File file(path);
    juce::String kind;
    if (code == NXDBLoader::configMissing || !file.exists())
        kind = "missing file ";
    else if (code == NXDBLoader::xmlNotWritten)
        kind = "cannot write the decoded configuration beside ";
    else if (!file.hasReadAccess())
        kind = "unreadable file ";
    else
        kind = "damaged file ";
    return kind + path + " (error " + juce::String(code) + ")";
}

void Zorv3AudioProcessor::run()
{
    setLoadingSuspension(true);
    juce::String status;

    const auto folderSetting = NXProperty::readKey("inst", appName(), "InstDir").toString();
    if (folderSetting.contains("NotFound"))
    {
        std::cout << "Get Inst Dir Error" << std::endl;
        status = "InstDir Read Error; ";
    }

    int total = 0;
    juce::StringArray problems;
    if (folderSetting.contains("NotFound"))
        problems.add("no library folder (InstDir) in " +
                     NXProperty::getSettingsFile("inst", appName()).getFullPathName());
    const auto noteProblem = [this, &problems, &folderSetting](int code)
    {
        // Without a folder the files are not worth naming: the settings file above is what to fix.
        if (code != 0 && code != NXDBLoader::cancelled && !folderSetting.contains("NotFound") &&
            samplePool->getLastProblemFile().isNotEmpty())
            problems.add(describeLoadProblem(code, samplePool->getLastProblemFile()));
    };
    if (hasCommonSet())
    {
        const auto commonName = LocalAppInfo::getInstance().getCommonDBName();
        total = loadSet(folderSetting, commonName);
        noteProblem(total);
        // One reference is all the instance holds, however often it switches sets.
        if (total == 0 && holdsCommonSet)
            samplePool->removeDB(commonName);
        holdsCommonSet = holdsCommonSet || total == 0;
        status << total << "; ";
    }
    const int ownCode = threadShouldExit() ? int { NXDBLoader::cancelled } : loadSet(folderSetting, instrument.name);
    noteProblem(ownCode);
    holdsOwnSet = ownCode == 0;
    if (!setToRelease.empty())
        samplePool->removeDB(setToRelease);
    setToRelease.clear();
    total += ownCode;
    status << total << "; ";

    if (total == 0)
    {
        status = "Success";
        instrument.voiceModule.reInitVoices();
        applyTunings();
    }
    setLoadStatusText(status);
    // Said where a musician running a host from a terminal (or a batch render) sees it: which file
    // to look at, not only a code.
    const auto why =
        problems.isEmpty() ? juce::String("see the library folder setting") : problems.joinIntoString("; ");
    // Without the common set the selected set still plays: only the sounds the common set holds are missing.
    if (total != 0 && ownCode == 0 && !threadShouldExit())
        std::cout << "Common sample set not loaded (" << status << "): " << why << "; " << instrument.name
                  << " plays without the sounds of the common set" << std::endl;
    else if (total != 0 && !threadShouldExit())
        std::cout << "Sample library not loaded (" << status << "): " << why << std::endl;
    else if (total == 0)
        std::cout << "Sample library loaded: " << instrument.name << std::endl;
    setLoadingSuspension(false);
    // The parsed configuration and the read buffers are freed again: their pages go back.
    giveBack();
    sendChangeMessage();
}

void Zorv3AudioProcessor::unloadInst()
{
    setLoadStatusText({}); // nothing is loaded here any more
    if (holdsOwnSet)
        samplePool->removeDB(instrument.name);
    holdsOwnSet = false;
    if (holdsCommonSet)
        samplePool->removeDB(LocalAppInfo::getInstance().getCommonDBName());
    holdsCommonSet = false;
}

bool Zorv3AudioProcessor::confirmInstDirChange(const juce::String& folder)
{
    if (NXUtility::instanceCount != 1 || NXDSHelper::insts_.size() != 1)
    {
        showNotice(juce::translate("It seems there are more than 1 instance of ") + appName() +
                   juce::translate(" running. Instrument path setting requires only 1 instance running."));
        return false;
    }
    if (NXProperty::readKey("inst", appName(), "InstDir").toString() == folder)
    {
        showNotice(juce::translate("This is the same path as existed."));
        return false;
    }
    return true;
}

bool Zorv3AudioProcessor::setInstDir(const juce::String& folder)
{
    if (!confirmInstDirChange(folder))
        return false;
    NXProperty::setKey("inst", appName(), "InstDir", folder);
    // Without a settings file nothing was stored: the folder choice would not survive, so say so.
    if (NXProperty::readKey("inst", appName(), "InstDir").toString() != folder)
        return false;
    // The sets go while no voice plays them.
    waitForLoadingThread();
    setLoadingSuspension(true);
    instrument.voiceModule.stopAllVoices();
    unloadInst();
    changeDB(instrument.name, true);
    // Unless a load started (it resumes audio at its end), nothing else will.
    if (!isThreadRunning())
        setLoadingSuspension(false);
    return true;
}
