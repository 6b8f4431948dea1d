#include "base/NXLocalisedStrings.h"
#include "TestEnvironment.h"
#include "base/NXProperty.h"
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

    // No localisation folder installed: the English texts built into the plug-in, not bare keys.
    english.deleteFile();
    NXLocalisedStrings::setLanguage(0);
    EXPECT_EQ(juce::translate("Loading"), "Loading");
    EXPECT_EQ(juce::translate("Cat"), "Category");
    EXPECT_EQ(juce::translate("DisableGL"), "No OpenGL");

    chinese.deleteFile();
    zorvtest::removeSettings();
    NXLocalisedStrings::langType_ = -1;
}

TEST(NXLocalisedStringsTest, ADamagedTableKeepsItsCompleteEntriesOrShowsTheKeys)
{
    zorvtest::removeSettings();
    zorvtest::writeSettings("info", {});
    auto english = NXLocalisedStrings::getTranslationFile(0);
    english.getParentDirectory().createDirectory();
    struct Case
    {
        std::string table;
        const char* save; // what "Save" shows
    };
    const Case cases[] = {
        // Lines cut inside an entry (the framework's reader ran past their end) are dropped.
        { "language: English\n\"Save\" = \"Save (en)\"\n\"Open\" = \"Open\n\"Cut", "Save (en)" },
        { "\"Save\" = \"Save \\\"now\\\"\"\r\n\"Open\" \\\"", "Save \"now\"" },
        // Not UTF-8, or holding a NUL: no table at all.
        { "\"Save\" = \"Save (en)\"\n\"Open\" = \"\xc3\"\n", "Save" },
        { std::string("\"Save\" = \"Save (en)\"\n\0\n", 24), "Save" },
        // Over-long forms and surrogates pass the framework's own check and then overran its copies.
        { "\"Save\" = \"Save (en)\"\n\"Open\" = \"\xe0\x9e\x8c\"\n", "Save" },
        { "\"Save\" = \"Save (en)\"\n\"Open\" = \"\xed\xa0\x80\"\n", "Save" },
    };
    for (const auto& c : cases)
    {
        english.replaceWithData(c.table.data(), c.table.size());
        NXLocalisedStrings::langType_ = -1;
        NXLocalisedStrings::setLanguage(0);
        EXPECT_EQ(juce::translate("Save"), c.save) << c.table;
        EXPECT_EQ(juce::translate("Open"), "Open") << c.table;
    }
    english.deleteFile();
    zorvtest::removeSettings();
    NXLocalisedStrings::langType_ = -1;
}
