#include "TestEnvironment.h"
#include "engine/NXSamplePool.h"
#include "shell/LocalAppInfo.h"
#include "shell/NXProperty.h"
#include "shell/Zorv3AudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
class LoadingThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zorvtest::removeSettings();
        library = zorvtest::makerFolder().getChildFile("TestLibrary");
        library.deleteRecursively();
        library.createDirectory();
    }

    void TearDown() override
    {
        library.deleteRecursively();
        zorvtest::removeSettings();
    }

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

    void addConfig(const juce::String& setName) { library.getChildFile(setName + "_DBConfig.cf").create(); }

    juce::String loadedStatus(Zorv3AudioProcessor& processor)
    {
        processor.waitForLoadingThread();
        return processor.getLoadStatusText();
    }

    juce::File library;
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
        library.deleteRecursively();
        library.createDirectory();
        for (const auto& set : c.configs)
            addConfig(set);

        Zorv3AudioProcessor processor;
        EXPECT_EQ(loadedStatus(processor), c.expected) << c.expected;
        EXPECT_FALSE(processor.isSuspended()) << "processing resumes whatever the result";
    }
}

TEST_F(LoadingThreadTest, TuneFileFollowsTheSetUnlessACustomOneFits)
{
    installSettings(false);
    addConfig("ZORVNk");
    addConfig("ZORVBt");
    Zorv3AudioProcessor processor;
    processor.waitForLoadingThread();
    auto& params = processor.getParameterList();
    const auto tuneFolder = LocalAppInfo::getInstance().getTunePath();
    EXPECT_EQ(params.tuneFilePath, tuneFolder + "/Tune_Default.ZORVNk");

    juce::File custom(tuneFolder + "/My Strat.ZORVBt");
    custom.create();
    params.tuneFilePath = custom.getFullPathName();
    processor.changeDB("ZORVNk", true);
    EXPECT_EQ(params.tuneFilePath, tuneFolder + "/Tune_Default.ZORVNk") << "another set's tune file is replaced";
    processor.waitForLoadingThread();

    params.tuneFilePath = custom.getFullPathName();
    processor.changeDB("ZORVBt", true);
    EXPECT_EQ(params.tuneFilePath, custom.getFullPathName());
    EXPECT_EQ(loadedStatus(processor), "Success");
    EXPECT_EQ(processor.getInstrument().name, "ZORVBt");
    custom.deleteFile();
}

TEST_F(LoadingThreadTest, AskingForTheLoadedSetReloadsOnlyWhenLittleIsHeld)
{
    installSettings(false);
    addConfig("ZORVNk");
    Zorv3AudioProcessor processor;
    EXPECT_EQ(loadedStatus(processor), "Success");

    auto* pool = NXSamplePool::getInstance();
    pool->memoryUsage_ = 50.5f;
    library.getChildFile("ZORVNk_DBConfig.cf").deleteFile();
    processor.changeDB("ZORVNk", false);
    EXPECT_FALSE(processor.isThreadRunning());
    EXPECT_FALSE(processor.isSuspended());
    EXPECT_EQ(loadedStatus(processor), "Success") << "no reload";

    pool->memoryUsage_ = 50.0f;
    processor.changeDB("ZORVNk", false);
    EXPECT_EQ(loadedStatus(processor), "7; ") << "reloaded";
    pool->memoryUsage_ = 0.0f;
}

TEST_F(LoadingThreadTest, NewLibraryFolderIsRefusedUnlessItCanBeKept)
{
    installSettings(false);
    addConfig("ZORVNk");
    auto first = std::make_unique<Zorv3AudioProcessor>();
    first->waitForLoadingThread();

    EXPECT_FALSE(first->setInstDir(library.getFullPathName())) << "same folder";

    auto second = std::make_unique<Zorv3AudioProcessor>();
    second->waitForLoadingThread();
    auto other = zorvtest::makerFolder().getChildFile("OtherLibrary");
    EXPECT_FALSE(first->setInstDir(other.getFullPathName())) << "two instances";
    second.reset();

    NXProperty::getSettingsFile("inst", "ZORV").deleteFile();
    EXPECT_FALSE(first->setInstDir(other.getFullPathName())) << "no settings file: nothing would be kept";

    installSettings(false);
    EXPECT_TRUE(first->setInstDir(other.getFullPathName()));
    EXPECT_EQ(NXProperty::readKey("inst", "ZORV", "InstDir").toString(), other.getFullPathName());
    EXPECT_EQ(loadedStatus(*first), "7; ") << "the set is reloaded from the new folder";
}
