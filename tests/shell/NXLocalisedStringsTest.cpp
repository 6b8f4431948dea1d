#include "TestEnvironment.h"
#include "shell/NXLocalisedStrings.h"
#include "shell/NXProperty.h"
#include <gtest/gtest.h>

TEST(NXLocalisedStringsTest, FirstChoiceRecordsTheLanguageAndLoadsItsTable)
{
    zorvtest::removeSettings();
    zorvtest::writeSettings("info", {});
    auto english = NXLocalisedStrings::getTranslationFile(0);
    auto chinese = NXLocalisedStrings::getTranslationFile(1);
    english.getParentDirectory().createDirectory();
    english.replaceWithText("language: English\n\"Loading\" = \"Loading (en)\"\n");
    chinese.replaceWithText("language: Chinese\n\"Loading\" = \"Loading (cn)\"\n");

    NXLocalisedStrings::langType_ = -1;
    NXLocalisedStrings::setLanguage("English");
    EXPECT_EQ(NXLocalisedStrings::langType_, 0);
    EXPECT_EQ(NXProperty::readKey("info", "ZORV", "Language").toString(), "English");
    EXPECT_EQ(juce::translate("Loading"), "Loading (en)");

    // The same language again writes and loads nothing.
    NXProperty::setKey("info", "ZORV", "Language", "kept");
    NXLocalisedStrings::setLanguage("English");
    EXPECT_EQ(NXProperty::readKey("info", "ZORV", "Language").toString(), "kept");

    NXLocalisedStrings::setLanguage("chinese");
    EXPECT_EQ(NXLocalisedStrings::langType_, 1);
    EXPECT_EQ(NXProperty::readKey("info", "ZORV", "Language").toString(), "Chinese");
    EXPECT_EQ(juce::translate("Loading"), "Loading (cn)");

    for (int unknown : { -1, 2 })
    {
        NXLocalisedStrings::setLanguage(unknown);
        EXPECT_EQ(NXLocalisedStrings::langType_, 1) << unknown << " names no language";
    }

    // A missing table leaves every text as its key.
    english.deleteFile();
    NXLocalisedStrings::setLanguage(0);
    EXPECT_EQ(juce::translate("Loading"), "Loading");

    chinese.deleteFile();
    zorvtest::removeSettings();
    NXLocalisedStrings::langType_ = -1;
}
