/*
 * Pins the fixed product names and the folder layout that the LocalAppInfo singleton reports.
 * Riffs, strum patterns, chord banks and tabs sit beside the product's own folder, while presets,
 * tunings and localisation lie inside it.
 */
#include "base/LocalAppInfo.h"
#include "TestEnvironment.h"
#include <gtest/gtest.h>

TEST(LocalAppInfoTest, NamesSetsAndFolders)
{
    auto& info = LocalAppInfo::getInstance();
    EXPECT_EQ(&info, &LocalAppInfo::getInstance());
    EXPECT_EQ(info.getAppName(), "ZORV");
    EXPECT_EQ(info.getInstNumChnls(), 1);
    EXPECT_EQ(info.getDefaultDBName(), "ZORVNk");
    EXPECT_EQ(info.getCommonDBName(), "ZORVCm");
    EXPECT_EQ(info.getNumSupportedDB(), 3);
    // Valid indices run from 0 to getNumSupportedDB() - 1. Both 3, one past the end, and -1 give
    // the text "Error".
    const std::pair<int, std::string> sets[] = {
        { 0, "ZORVNk" }, { 1, "ZORVBt" }, { 2, "ZORVBg" }, { 3, "Error" }, { -1, "Error" }
    };
    for (const auto& [index, name] : sets)
        EXPECT_EQ(info.getSupportedDBName(index), name) << index;

    // The expected paths are built from the same environment variable, so the check holds wherever
    // the data folder points.
    const auto maker = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {}) + "/Norvox";
    EXPECT_EQ(info.getNXPath(), maker);
    EXPECT_EQ(info.getRootPath(), maker + "/ZORV");
    EXPECT_EQ(info.getPresetsPath(), maker + "/ZORV/Presets");
    EXPECT_EQ(info.getTunePath(), maker + "/ZORV/Tune");
    EXPECT_EQ(info.getLocalisationPath(), maker + "/ZORV/Localisation");
    EXPECT_EQ(info.getRiffPath(), maker + "/Riffs/Guitar");
    EXPECT_EQ(info.getPatternPath(), maker + "/Strum Patterns");
    EXPECT_EQ(info.getChordPath(), maker + "/Chord Banks");
    EXPECT_EQ(info.getTabPath(), maker + "/Tabs/Guitar");
    EXPECT_TRUE(info.getExtIndices().empty());
}
