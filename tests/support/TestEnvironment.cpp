#include "TestEnvironment.h"
#include "base/LocalAppInfo.h"
#include "dsp/circuits/TriodeTableCache.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
// The folder of the process that made it. GoogleTest runs a death test's statement in a fresh run of
// the binary, which ends inside the test (by exit) and never reaches TearDown: it inherits its
// parent's folder, and the parent, which made it, removes it.
constexpr const char* inheritedHomeVariable = "ZORV_TEST_DATA_HOME";

struct DataHome
{
    juce::File folder;
    bool made = false;
};

DataHome& dataHomeRecord()
{
    static DataHome home = []
    {
        const juce::String inherited(std::getenv(inheritedHomeVariable));
        if (juce::File::isAbsolutePath(inherited))
            return DataHome { juce::File(inherited), false };
        return DataHome { juce::File::createTempFile("zorv-test-data"), true };
    }();
    return home;
}

juce::File& dataHome()
{
    return dataHomeRecord().folder;
}

// Named before main so that the process-wide folder record is created with it; made only once tests
// run, so that listing the tests (as the build does) leaves nothing behind.
const bool environmentReady = []
{
    setenv("XDG_DATA_HOME", dataHome().getFullPathName().toRawUTF8(), 1);
    setenv(inheritedHomeVariable, dataHome().getFullPathName().toRawUTF8(), 1);
    return true;
}();

class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        dataHome().createDirectory();
        // A new instance loads the default tab: a scratch home has it, as an installed one does.
        zorvtest::installDefaultTab();
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        // Amp models never touch the user's table cache, and only the tests of the cache compute tables.
        TriodeTableCache::cacheDirPath = dataHome().getChildFile("table-cache").getFullPathName();
        TriodeTableCache::computeMissingTables = false;
    }
    void TearDown() override
    {
        initialiser.reset();
        if (dataHomeRecord().made)
            dataHome().deleteRecursively();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

[[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment(new JuceEnvironment());
} // namespace

namespace zorvtest
{
juce::File defaultTab()
{
    return makerFolder().getChildFile("Tabs/Guitar/Welcome to Ziruvi Zad Odorud.gpx");
}

void installDefaultTab()
{
    defaultTab().getParentDirectory().createDirectory();
    juce::File(ZORV_DEMO_TAB).copyFileTo(defaultTab());
}
} // namespace zorvtest
