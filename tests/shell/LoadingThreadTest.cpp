#include "../engine/SampleSetFixture.h"
#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "base/LocalAppInfo.h"
#include "base/NXProperty.h"
#include "engine/NXDBLoader.h"
#include "engine/NXSamplePool.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
class LoadingThreadTest : public ::testing::Test
{
protected:
    void SetUp() override { zorvtest::removeSettings(); }
    void TearDown() override { zorvtest::removeSettings(); }

    void installSettings(bool withCommonSet)
    {
        juce::StringPairArray info;
        if (withCommonSet)
            info.set("HasCmInst", "1");
        zorvtest::writeSettings("info", info);
        juce::StringPairArray inst;
        inst.set("InstDir", library.getFullPathName());
        zorvtest::writeSettings("inst", inst);
    }

    void addSet(const std::string& setName)
    {
        zorvtest::SampleSetSpec spec;
        spec.name = setName;
        spec.groups = spec.notes = spec.layers = spec.cycles = 1;
        spec.frames = 100;
        sets.writeSet(spec);
    }

    juce::String loadedStatus(Zorv3AudioProcessor& processor)
    {
        processor.waitUntilLoaded();
        return processor.getLoadStatusText();
    }

    zorvtest::SampleSetFixture sets;
    const juce::File& library = sets.getFolder();
};
} // namespace

TEST_F(LoadingThreadTest, StatusTextListsTheCodesOfEveryLoad)
{
    struct Case
    {
        bool installed, commonSet;
        juce::StringArray configs;
        juce::String expected;
    };
    const Case cases[] = {
        { false, false, {}, "InstDir Read Error; 7; " },
        { true, false, {}, "7; " },
        { true, true, {}, "7; 14; " },
        { true, true, { "ZORVCm" }, "0; 7; " },
        { true, false, { "ZORVNk" }, "Success" },
        { true, true, { "ZORVCm", "ZORVNk" }, "Success" },
    };
    for (const auto& c : cases)
    {
        zorvtest::removeSettings();
        if (c.installed)
            installSettings(c.commonSet);
        for (auto file : library.findChildFiles(juce::File::findFiles, false))
            file.deleteFile();
        for (const auto& set : c.configs)
            addSet(set.toStdString());

        Zorv3AudioProcessor processor;
        EXPECT_EQ(loadedStatus(processor), c.expected) << c.expected;
        EXPECT_FALSE(processor.isLoadingSuspended()) << "processing resumes whatever the result";
    }
}

TEST_F(LoadingThreadTest, TuneFileFollowsTheSetUnlessACustomOneFits)
{
    installSettings(false);
    addSet("ZORVNk");
    addSet("ZORVBt");
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    auto& params = processor.getParameterList();
    const auto tuneFolder = LocalAppInfo::getInstance().getTunePath();
    EXPECT_EQ(params.tuneFilePath, tuneFolder + "/Tune_Default.ZORVNk");

    juce::File custom(tuneFolder + "/My Strat.ZORVBt");
    custom.create();
    params.tuneFilePath = custom.getFullPathName();
    processor.changeDB("ZORVNk", true);
    EXPECT_EQ(params.tuneFilePath, tuneFolder + "/Tune_Default.ZORVNk") << "another set's tune file is replaced";
    processor.waitUntilLoaded();

    params.tuneFilePath = custom.getFullPathName();
    processor.changeDB("ZORVBt", true);
    EXPECT_EQ(params.tuneFilePath, custom.getFullPathName());
    EXPECT_EQ(loadedStatus(processor), "Success");
    EXPECT_EQ(processor.getInstrument().name, "ZORVBt");
    custom.deleteFile();
}

TEST_F(LoadingThreadTest, NothingLoadsBeforeTheHostPreparesAndARestoredStateLoadsOnlyItsSet)
{
    installSettings(false);
    addSet("ZORVNk");
    addSet("ZORVBt");
    auto* pool = NXSamplePool::getInstance();
    juce::MemoryBlock state;
    {
        // What a host's scan does: instantiate, ask for the state, destroy.
        Zorv3AudioProcessor scanned;
        scanned.changeDB("ZORVBt", true);
        scanned.getStateInformation(state);
        EXPECT_FALSE(scanned.isThreadRunning()) << "nothing loads before the host prepares";
        EXPECT_EQ(scanned.getInstrument().name, "ZORVBt") << "the set asked for is kept";
        EXPECT_EQ(pool->getReferenceCount("ZORVNk"), 0);
        EXPECT_EQ(pool->getReferenceCount("ZORVBt"), 0);
    }

    Zorv3AudioProcessor restored;
    restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(pool->getReferenceCount("ZORVNk"), 0);
    restored.prepareToPlay(48000.0, 512);
    EXPECT_EQ(loadedStatus(restored), "Success");
    EXPECT_EQ(pool->getReferenceCount("ZORVBt"), 1);
    EXPECT_EQ(pool->getReferenceCount("ZORVNk"), 0) << "the default set never loaded";
}

TEST_F(LoadingThreadTest, AskingForTheLoadedSetReloadsOnlyWhenItIsNotLoaded)
{
    installSettings(false);
    addSet("ZORVNk");
    Zorv3AudioProcessor processor;
    EXPECT_EQ(loadedStatus(processor), "Success");
    auto* pool = NXSamplePool::getInstance();

    // Loaded here: asking again changes nothing, however little the pool holds.
    processor.changeDB("ZORVNk", false);
    EXPECT_FALSE(processor.isThreadRunning());
    EXPECT_EQ(pool->getReferenceCount("ZORVNk"), 1);

    // A set whose load failed is loaded again when asked for, unless the pool holds over 50 MiB.
    processor.changeDB("ZORVBt", true);
    EXPECT_EQ(loadedStatus(processor), "7; ");
    addSet("ZORVBt");
    constexpr int64_t mebibyte = 1 << 20;
    const auto held = static_cast<int64_t>(NXSamplePool::getMemoryUsage() * mebibyte);
    NXSamplePool::addMemoryBytes(50 * mebibyte + mebibyte / 2 - held);
    processor.changeDB("ZORVBt", false);
    EXPECT_FALSE(processor.isLoadingSuspended());
    EXPECT_EQ(loadedStatus(processor), "7; ") << "no reload";

    NXSamplePool::addMemoryBytes(-mebibyte / 2);
    processor.changeDB("ZORVBt", false);
    EXPECT_EQ(loadedStatus(processor), "Success") << "reloaded";
    NXSamplePool::addMemoryBytes(held - 50 * mebibyte);
}

TEST_F(LoadingThreadTest, NewLibraryFolderIsRefusedUnlessItCanBeKept)
{
    installSettings(false);
    addSet("ZORVNk");
    zorvtest::ScriptedPrompter prompter; // a refusal is a notice of the prompter, never a native box
    auto first = std::make_unique<Zorv3AudioProcessor>();
    first->waitUntilLoaded();

    EXPECT_FALSE(first->setInstDir(library.getFullPathName())) << "same folder";
    zorvtest::pumpMessages();
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open[0].kind, "tell");
    EXPECT_EQ(prompter.open[0].message, "This is the same path as existed.");

    auto second = std::make_unique<Zorv3AudioProcessor>();
    second->waitUntilLoaded();
    auto other = zorvtest::makerFolder().getChildFile("OtherLibrary");
    EXPECT_FALSE(first->setInstDir(other.getFullPathName())) << "two instances";
    second.reset();
    zorvtest::pumpMessages();
    ASSERT_EQ(prompter.open.size(), 2u);
    EXPECT_TRUE(prompter.open[1].message.startsWith("It seems there are more than 1 instance of "));

    NXProperty::getSettingsFile("inst", "ZORV").deleteFile();
    EXPECT_FALSE(first->setInstDir(other.getFullPathName())) << "no settings file: nothing would be kept";

    installSettings(false);
    EXPECT_TRUE(first->setInstDir(other.getFullPathName()));
    EXPECT_EQ(NXProperty::readKey("inst", "ZORV", "InstDir").toString(), other.getFullPathName());
    EXPECT_EQ(loadedStatus(*first), "7; ") << "the set is reloaded from the new folder";
}

TEST_F(LoadingThreadTest, SwitchingSetsWhileNotesPlayKeepsRendering)
{
    installSettings(false);
    addSet("ZORVNk");
    addSet("ZORVBt");
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    processor.prepareToPlay(48000.0, 128);

    std::atomic<bool> switching { true };
    std::thread message(
        [&]
        {
            for (int round = 0; round < 20; ++round)
                processor.changeDB(round % 2 == 0 ? "ZORVBt" : "ZORVNk", true);
            processor.waitUntilLoaded();
            switching = false;
        });
    juce::AudioBuffer<float> buffer(2, 128);
    for (int block = 0; switching || block < 50; ++block)
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 40 + block % 2, static_cast<juce::uint8>(100)), 0);
        midi.addEvent(juce::MidiMessage::noteOff(1, 41 - block % 2), 64);
        buffer.clear();
        // The host's callback lock is what keeps a block and a suspension apart.
        const juce::ScopedLock callback(processor.getCallbackLock());
        processor.processBlock(buffer, midi);
    }
    message.join();
    EXPECT_EQ(processor.getLoadStatusText(), "Success");
    EXPECT_EQ(NXSamplePool::getInstance()->getReferenceCount("ZORVBt"), 0);
    EXPECT_EQ(NXSamplePool::getInstance()->getReferenceCount("ZORVNk"), 1);
}

TEST_F(LoadingThreadTest, AnInstanceReleasesOnlyTheReferencesItHolds)
{
    installSettings(true);
    addSet("ZORVCm");
    addSet("ZORVNk");
    auto* pool = NXSamplePool::getInstance();
    {
        Zorv3AudioProcessor first;
        EXPECT_EQ(loadedStatus(first), "Success");
        first.changeDB("ZORVBt", true);
        EXPECT_EQ(loadedStatus(first), "0; 7; ") << "a set that is not installed";

        addSet("ZORVBt");
        Zorv3AudioProcessor second;
        EXPECT_EQ(loadedStatus(second), "Success");
        second.changeDB("ZORVBt", true);
        EXPECT_EQ(loadedStatus(second), "Success");

        // The first instance never held the set it failed to load: leaving it must not take the
        // second instance's reference (which would free the set under its voices).
        first.changeDB("ZORVNk", true);
        EXPECT_EQ(loadedStatus(first), "Success");
        EXPECT_EQ(pool->getReferenceCount("ZORVBt"), 1);
    }
    for (const char* set : { "ZORVCm", "ZORVNk", "ZORVBt" })
        EXPECT_EQ(pool->getReferenceCount(set), 0) << set << ": every reference taken is given back";
}

TEST_F(LoadingThreadTest, AnOfflineBlockWaitsForTheLoadARealtimeBlockNever)
{
    installSettings(false);
    addSet("ZORVNk");
    addSet("ZORVBt");
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    processor.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    const auto block = [&]
    {
        const juce::ScopedLock callback(processor.getCallbackLock());
        processor.processBlock(buffer, midi);
    };

    // Offline, a block that meets a running load returns only after it.
    processor.setNonRealtime(true);
    processor.changeDB("ZORVBt", true);
    block();
    EXPECT_FALSE(processor.isLoadingSuspended());
    EXPECT_EQ(processor.getLoadStatusText(), "Success");

    // A load that cannot end: its configuration file is a named pipe that nothing writes yet, so the
    // loading thread waits in opening it. A realtime block never waits; an offline one waits up to its
    // bound, then renders silence and says so in the status.
    const auto pipe = library.getChildFile("ZORVNk_DBConfig.cf");
    ASSERT_TRUE(pipe.deleteFile());
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    processor.changeDB("ZORVNk", true);
    processor.setNonRealtime(false);
    processor.setOfflineLoadWait(60000);
    block();
    EXPECT_TRUE(processor.isLoadingSuspended());
    EXPECT_TRUE(processor.getLoadStatusText().isEmpty()) << "empty while loading: nothing waited";

    processor.setNonRealtime(true);
    processor.setOfflineLoadWait(20);
    buffer.setSample(0, 0, 1.0f);
    block();
    EXPECT_EQ(buffer.getMagnitude(0, 64), 0.0f);
    EXPECT_TRUE(processor.isLoadingSuspended());
    EXPECT_TRUE(processor.getLoadStatusText().startsWith("Still loading samples")) << processor.getLoadStatusText();
    processor.setOfflineLoadWait(60000);
    block(); // the rest of this load does not wait again
    EXPECT_TRUE(processor.isLoadingSuspended());

    ::close(::open(pipe.getFullPathName().toRawUTF8(), O_WRONLY)); // an empty configuration: the load fails
    processor.waitUntilLoaded();
    EXPECT_FALSE(processor.isLoadingSuspended());
    EXPECT_FALSE(processor.getLoadStatusText().startsWith("Still loading")) << "the load's own result once it ends";
}

TEST_F(LoadingThreadTest, AStateRestoredBeforePreparingGivesBackTheSetItReplaces)
{
    installSettings(true);
    for (const char* set : { "ZORVCm", "ZORVNk", "ZORVBt" })
        addSet(set);
    auto* pool = NXSamplePool::getInstance();
    {
        // The usual host order: create (the default set loads), restore a state naming another set,
        // prepare, play, destroy.
        Zorv3AudioProcessor processor;
        EXPECT_EQ(loadedStatus(processor), "Success");
        const auto state = juce::parseXML("<QEF_STATE><DBName Value=\"ZORVBt\"/></QEF_STATE>");
        processor.getParameterList().loadState(*state);
        EXPECT_EQ(loadedStatus(processor), "Success");
        processor.prepareToPlay(48000.0, 128);
        EXPECT_EQ(pool->getReferenceCount("ZORVNk"), 0) << "the default set is given back once the state's is in";
        EXPECT_EQ(pool->getReferenceCount("ZORVBt"), 1);

        // Asking a state for the set in use again keeps it loaded throughout.
        processor.changeDB("ZORVBt", false);
        EXPECT_EQ(pool->getReferenceCount("ZORVBt"), 1);
        EXPECT_EQ(loadedStatus(processor), "Success");
        EXPECT_EQ(pool->getReferenceCount("ZORVBt"), 1);
        EXPECT_EQ(pool->getReferenceCount("ZORVCm"), 1);
    }
    {
        // Destroyed while its load runs: the destructor waits for the load, then gives all back.
        Zorv3AudioProcessor processor;
        processor.waitUntilLoaded();
        ASSERT_EQ(processor.getLoadStatusText(), "Success");
        {
            // Holding the pool's loading lock keeps the new load waiting in the pool.
            const std::lock_guard<NXRecursiveMutex> loads(NXSamplePool::loadRemoveSampleCS_);
            processor.changeDB("ZORVBt", false);
            EXPECT_TRUE(processor.getLoadStatusText().isEmpty()) << "no result while a load runs";
        }
    }
    for (const char* set : { "ZORVCm", "ZORVNk", "ZORVBt" })
        EXPECT_EQ(pool->getReferenceCount(set), 0) << set;
}

// Two instances play the same sets on two audio threads while a third thread switches both between
// sets: the shared zones' cycle positions, the shared random numbers and the pool references are
// touched from every side (the thread sanitizer run checks the first two).
TEST_F(LoadingThreadTest, TwoInstancesPlayAndSwitchSetsTogether)
{
    installSettings(true);
    for (const char* set : { "ZORVCm", "ZORVNk", "ZORVBt" })
        addSet(set);
    auto* pool = NXSamplePool::getInstance();
    {
        std::array<std::unique_ptr<Zorv3AudioProcessor>, 2> instances;
        for (auto& instance : instances)
        {
            instance = std::make_unique<Zorv3AudioProcessor>();
            instance->waitUntilLoaded();
            instance->prepareToPlay(48000.0, 128);
        }
        instances[1]->getParameterList().setParameter(QOMParamId::cycleMode, 2.0f); // random cycles

        std::atomic<bool> switching { true };
        std::vector<std::thread> audio;
        for (auto& instance : instances)
            audio.emplace_back(
                [&processor = *instance, &switching]
                {
                    juce::AudioBuffer<float> buffer(2, 128);
                    for (int block = 0; switching || block < 50; ++block)
                    {
                        juce::MidiBuffer midi;
                        midi.addEvent(juce::MidiMessage::noteOn(1, 40 + block % 3, static_cast<juce::uint8>(100)), 0);
                        midi.addEvent(juce::MidiMessage::noteOff(1, 40 + (block + 1) % 3), 64);
                        const juce::ScopedLock callback(processor.getCallbackLock());
                        processor.processBlock(buffer, midi);
                    }
                });
        constexpr int switches = 4;
        for (int round = 0; round < switches; ++round)
            for (auto& instance : instances)
                instance->changeDB(round % 2 == 0 ? "ZORVBt" : "ZORVNk", round % 4 < 2);
        for (auto& instance : instances)
            instance->waitUntilLoaded();
        switching = false;
        for (auto& thread : audio)
            thread.join();

        EXPECT_EQ(pool->getReferenceCount("ZORVCm"), 2) << "one reference per instance, however often it switches";
        EXPECT_EQ(pool->getReferenceCount("ZORVNk"), 2);
        EXPECT_EQ(pool->getReferenceCount("ZORVBt"), 0);
    }
    for (const char* set : { "ZORVCm", "ZORVNk", "ZORVBt" })
        EXPECT_EQ(pool->getReferenceCount(set), 0) << set;
}

TEST_F(LoadingThreadTest, ADestroyOrARestoredStateDuringALoadStopsItAtOnce)
{
    // A host scanning plug-ins creates an instance and destroys it at once: the destroy must not
    // wait for the sample set to load. Nor must a host that restores its state right after it
    // prepared the instance: the state's set loads instead. 768 samples of 32768 frames: a whole
    // load takes long enough that waiting for it stands out of a busy machine's scheduling.
    installSettings(false);
    zorvtest::SampleSetSpec spec;
    spec.groups = 2;
    spec.notes = 12;
    spec.layers = 2;
    spec.cycles = 16;
    spec.frames = 32768;
    sets.writeSet(spec);
    auto* pool = NXSamplePool::getInstance();

    const auto seconds = [](auto since)
    { return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count(); };
    juce::MemoryBlock state;
    const auto restore = [&state](Zorv3AudioProcessor& processor)
    { processor.setStateInformation(state.getData(), static_cast<int>(state.getSize())); };
    struct Costs
    {
        double loading, restoring, teardown;
    };
    // What a whole load costs, and what a restore and a destroy cost by themselves (an instrumented
    // build tears down slowly).
    const auto measureLoadedInstance = [&]
    {
        Costs costs {};
        auto loaded = std::make_unique<Zorv3AudioProcessor>();
        auto start = std::chrono::steady_clock::now();
        loaded->waitUntilLoaded();
        costs.loading = seconds(start);
        EXPECT_EQ(loaded->getLoadStatusText(), "Success");
        loaded->getStateInformation(state);
        start = std::chrono::steady_clock::now();
        restore(*loaded);
        costs.restoring = seconds(start);
        start = std::chrono::steady_clock::now();
        loaded.reset();
        costs.teardown = seconds(start);
        EXPECT_EQ(pool->getReferenceCount(spec.name), 0);
        return costs;
    };
    // Under way: the load has read its configuration and reads samples.
    const auto loadUnderWay = [](const Costs& costs)
    {
        auto processor = std::make_unique<Zorv3AudioProcessor>();
        processor->prepareToPlay(48000.0, 512);
        EXPECT_TRUE(processor->isLoadingSuspended()) << "the load runs on its own thread";
        std::this_thread::sleep_for(std::chrono::duration<double>(0.2 * costs.loading));
        return processor;
    };

    // Waiting for the load is a fault every time, a slow moment of a shared machine is not: each
    // bound is met if one of three tries meets it.
    juce::String destroyTries, restoreTries;
    bool destroyMet = false, restoreMet = false;
    for (int attempt = 0; attempt < 3 && !(destroyMet && restoreMet); ++attempt)
    {
        const auto costs = measureLoadedInstance();

        auto processor = loadUnderWay(costs);
        auto start = std::chrono::steady_clock::now();
        processor.reset();
        const double destroyed = seconds(start);
        EXPECT_EQ(pool->getReferenceCount(spec.name), 0) << "a stopped load holds nothing";
        destroyMet = destroyMet || destroyed < costs.teardown + 0.3 * costs.loading;
        destroyTries << "destroying while loading took " << destroyed << " s, loading " << costs.loading
                     << " s, destroying a loaded instance " << costs.teardown << " s\n";

        processor = loadUnderWay(costs);
        start = std::chrono::steady_clock::now();
        restore(*processor);
        // A state naming the set being loaded lets that load go on: the restore waits for no load.
        const double restored = seconds(start);
        restoreMet = restoreMet || restored < costs.restoring + 0.3 * costs.loading;
        restoreTries << "restoring while loading took " << restored << " s, loading " << costs.loading
                     << " s, restoring on a loaded instance " << costs.restoring << " s\n";
        EXPECT_EQ(loadedStatus(*processor), "Success") << "the state's set loads";
        EXPECT_EQ(pool->getReferenceCount(spec.name), 1);
    }
    EXPECT_TRUE(destroyMet) << destroyTries;
    EXPECT_TRUE(restoreMet) << restoreTries;
}

TEST_F(LoadingThreadTest, AStateNamingTheSetBeingLoadedLetsThatLoadGoOnWithTheStatesTuneFile)
{
    // The LV2 host's order: the preparation starts the default set's load, then the state that names
    // the same set is restored (into the second instance it creates for the host's rate).
    installSettings(false);
    addSet("ZORVNk");
    const juce::File custom(LocalAppInfo::getInstance().getTunePath() + "/My Strat.ZORVNk");
    ASSERT_TRUE(custom.create());
    juce::MemoryBlock state;
    {
        Zorv3AudioProcessor saved;
        saved.getParameterList().tuneFilePath = custom.getFullPathName();
        saved.getStateInformation(state);
    }
    Zorv3AudioProcessor processor;
    {
        // Holding the pool's loading lock keeps the load that the preparation starts waiting in the pool.
        const std::lock_guard<NXRecursiveMutex> loads(NXSamplePool::loadRemoveSampleCS_);
        processor.prepareToPlay(48000.0, 512);
        processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        EXPECT_TRUE(processor.isThreadRunning()) << "the restore neither stopped nor waited for the load";
    }
    EXPECT_EQ(loadedStatus(processor), "Success");
    EXPECT_EQ(processor.getParameterList().tuneFilePath, custom.getFullPathName());
    EXPECT_EQ(NXSamplePool::getInstance()->getReferenceCount("ZORVNk"), 1);
    custom.deleteFile();
}

TEST(LoadProblemTest, SaysWhetherTheFileIsMissingOrDamagedAndNamesIt)
{
    juce::TemporaryFile pack(".pack");
    ASSERT_TRUE(pack.getFile().replaceWithText("not a packed sample"));
    const auto present = pack.getFile().getFullPathName();
    const auto absent = pack.getFile().getSiblingFile("ZORVNk_DBConfig.cf").getFullPathName();
    const struct
    {
        int code;
        juce::String file;
        juce::String expected;
    } cases[] = {
        { NXDBLoader::configMissing, absent, "missing file " + absent + " (error 7)" },
        { NXDBLoader::sampleUnreadable, absent, "missing file " + absent + " (error 5)" },
        { NXDBLoader::sampleUnreadable, present, "damaged file " + present + " (error 5)" },
        { NXDBLoader::notADatabase, present, "damaged file " + present + " (error 4)" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(Zorv3AudioProcessor::describeLoadProblem(row.code, row.file), row.expected);
}

namespace
{
double residentMiB()
{
    return static_cast<double>(zorvtest::residentBytes()) / (1024.0 * 1024.0);
}
} // namespace

TEST_F(LoadingThreadTest, ClosingEveryInstanceGivesTheirMemoryBack)
{
#if defined(ZORV_SANITIZED)
    GTEST_SKIP() << "a sanitizer's own allocator decides what goes back";
#endif
    // Prepared instances with thousands of samples: their loads, convolution builds and tables
    // allocate tens of megabytes on the helper threads' heaps, which the allocator keeps for itself.
    installSettings(false);
    zorvtest::SampleSetSpec spec;
    spec.groups = 4;
    spec.notes = 32;
    spec.layers = 8;
    spec.cycles = 4;
    spec.frames = 100;
    sets.writeSet(spec);
    const double before = residentMiB();
    double held = before;
    {
        std::vector<std::unique_ptr<Zorv3AudioProcessor>> instances;
        for (int k = 0; k < 4; ++k)
        {
            auto& instance = *instances.emplace_back(std::make_unique<Zorv3AudioProcessor>());
            instance.prepareToPlay(48000.0, 512);
            ASSERT_EQ(loadedStatus(instance), "Success");
        }
        held = residentMiB();
    }
    EXPECT_LT(residentMiB() - before, 16.0) << "held " << held - before << " MiB with four instances";
}
