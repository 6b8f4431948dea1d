// The asynchronous prompts: the scripted fake answers in order, and a continuation whose page has
// gone does nothing.
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace zorvtest;

TEST(Prompter, ContinuationsRunInOrderOnlyWhenAnsweredAndOnlyWhileThePageExists)
{
    ScriptedPrompter prompter;
    juce::StringArray effects;
    auto page = std::make_unique<juce::Component>();

    // ask returns before there is an answer, so the continuation is kept and runs from inside
    // answer(). That is why "asked" comes first in effects.
    NXPrompter::get().ask(
        "Save", "Save changes?", { "Yes", "No" },
        NXPrompter::whileAlive(page.get(), [&](int choice) { effects.add("saved " + juce::String(choice)); }));
    effects.add("asked");
    NXPrompter::get().chooseFile({ "Load", {}, "*.zvp" },
                                 [&](juce::File file) { effects.add("file " + file.getFileName()); });
    ASSERT_EQ(prompter.open.size(), 2u);
    EXPECT_EQ(prompter.open.front().choices, juce::StringArray({ "Yes", "No" }));

    prompter.answer(0);
    prompter.answer(juce::File("/tmp/a.zvp"));
    EXPECT_EQ(effects, juce::StringArray({ "asked", "saved 0", "file a.zvp" }));

    NXPrompter::get().tell("Done", "Finished", NXPrompter::whileAlive(page.get(), [&] { effects.add("told"); }));
    // The request stays open after its page has gone and must still be answered. A continuation
    // that ran anyway would make the count 4.
    page.reset();
    prompter.answer(0);
    EXPECT_EQ(effects.size(), 3) << "the page went away before the answer";
}

TEST(Prompter, MenusListTheirItemsAndTheOverrideEndsWithItsScope)
{
    // Taken before the fake is made, so that the last check can tell whether leaving the scope
    // brought this same object back.
    NXPrompter* real = &NXPrompter::get();
    {
        ScriptedPrompter prompter;
        juce::PopupMenu menu;
        menu.addItem(1, "Copy");
        menu.addItem(2, "Paste");
        int chosen = -1;
        NXPrompter::get().showMenu(menu, nullptr, [&](int id) { chosen = id; });
        EXPECT_EQ(prompter.open.front().choices, juce::StringArray({ "Copy", "Paste" }));
        // A menu is answered with the item's id, not its place in choices: Paste is at index 1 but
        // has id 2.
        prompter.answer(2);
        EXPECT_EQ(chosen, 2);
    }
    EXPECT_EQ(&NXPrompter::get(), real);
}
