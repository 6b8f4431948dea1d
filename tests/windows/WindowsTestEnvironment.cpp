// The Windows test program's run: a scratch maker folder of its own, removed with the settings files
// at the end.
#include "TestEnvironment.h"
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
juce::File& dataHome()
{
    static juce::File folder = juce::File::createTempFile("zorv-test-data");
    return folder;
}

class WindowsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { dataHome().createDirectory(); }
    void TearDown() override
    {
        zorvtest::removeSettings();
        dataHome().deleteRecursively();
    }
};
} // namespace

int main(int argc, char** argv)
{
    // Before anything asks for the product's folders, so that they are made inside the run's own.
    _putenv_s("XDG_DATA_HOME", dataHome().getFullPathName().toRawUTF8());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new WindowsEnvironment());
    return RUN_ALL_TESTS();
}
