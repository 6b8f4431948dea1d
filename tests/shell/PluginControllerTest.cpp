// The controller's reading side: refresh requests taken by id, and the shown notes the note updates
// leave.
#include "TestEnvironment.h"
#include "base/KRLocalPluginController.h"
#include "shell/Zorv3AudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
// Gives each test a fully loaded processor whose refresh flags have all been taken once. Loading
// is waited for before the flags are taken, since a flag raised afterwards would look like the
// test's own.
class PluginControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zorvtest::removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        processor->waitUntilLoaded();
        // Whatever construction raised is not what these tests look at.
        for (int flag = 0; flag < KRLocalPluginController::numRefreshFlags; ++flag)
            controller().takeRefreshFlag(flag);
    }
    void TearDown() override
    {
        processor.reset();
        zorvtest::removeSettings();
    }

    KRLocalPluginController& controller() { return processor->getController(); }

    // Fills in the three fields the tests depend on and leaves the rest of the message as
    // constructed.
    static NXCtrlMsg note(int type, int string, int fret)
    {
        NXCtrlMsg msg;
        msg.type = type;
        msg.ext.playedString = string;
        msg.ext.playedFret = fret;
        return msg;
    }

    std::unique_ptr<Zorv3AudioProcessor> processor;
};
} // namespace

TEST_F(PluginControllerTest, ARefreshRequestIsTakenOnceByItsId)
{
    controller().raiseRefreshFlag(5);
    controller().raiseRefreshFlag(7);
    // Ids just below and just above the valid range are ignored. Flags 5 and 7 must still be there
    // afterwards, and flag 6 between them must stay down.
    controller().raiseRefreshFlag(-1);
    controller().raiseRefreshFlag(KRLocalPluginController::numRefreshFlags);
    EXPECT_TRUE(controller().takeRefreshFlag(5));
    EXPECT_FALSE(controller().takeRefreshFlag(5)) << "taking clears it";
    EXPECT_FALSE(controller().takeRefreshFlag(6));
    EXPECT_TRUE(controller().takeRefreshFlag(7));
    EXPECT_FALSE(controller().takeRefreshFlag(KRLocalPluginController::numRefreshFlags));
}

TEST_F(PluginControllerTest, ANewHostTempoRaisesTheTempoRequest)
{
    processor->updateBpm(97.0, 4);
    EXPECT_TRUE(controller().takeRefreshFlag(KRLocalPluginController::tempoFlag));
    processor->updateBpm(97.0, 4);
    EXPECT_FALSE(controller().takeRefreshFlag(KRLocalPluginController::tempoFlag)) << "an unchanged tempo";
    // The tempo stays at 97 and just the second argument changes from 4 to 8, so a change of
    // either one has to raise the request.
    processor->updateBpm(97.0, 8);
    EXPECT_TRUE(controller().takeRefreshFlag(KRLocalPluginController::tempoFlag));
}

TEST_F(PluginControllerTest, NoteUpdatesKeepTheShownNotes)
{
    // Two of the three notes are on string 2 at different frets, and all three are kept: a note is
    // told apart by string and fret together. The updates take effect in processGuiUpdate, so each
    // group is followed by that call before the notes are counted.
    controller().notifyUiNoteUpdate(note(NXCtrlMsg::NoteOn, 2, 3));
    controller().notifyUiNoteUpdate(note(NXCtrlMsg::NoteOn, 4, 5));
    controller().notifyUiNoteUpdate(note(NXCtrlMsg::NoteOn, 2, 7));
    controller().processGuiUpdate();
    ASSERT_EQ(controller().getShownNotes().size(), 3u);

    // Takes away string 2 fret 3 alone. What remains keeps its order of arrival, string 4 fret 5
    // and then string 2 fret 7, which the two index checks rely on.
    controller().notifyUiNoteUpdate(note(NXCtrlMsg::NoteOff, 2, 3));
    controller().notifyUiNoteUpdate(note(NXCtrlMsg::Hold, 4, 5)); // not a note update
    controller().processGuiUpdate();
    ASSERT_EQ(controller().getShownNotes().size(), 2u);
    EXPECT_EQ(controller().getShownNotes()[0].playedString, 4);
    EXPECT_EQ(controller().getShownNotes()[1].playedFret, 7);

    controller().notifyUiNoteUpdate(note(NXCtrlMsg::CutNoteOff, 2, 7));
    controller().processGuiUpdate();
    EXPECT_EQ(controller().getShownNotes().size(), 1u);
    // The message names no string or fret, and it empties the list whatever is still shown, here
    // string 4 fret 5.
    controller().notifyUiNoteUpdate(note(NXCtrlMsg::FastReleaseAll, -1, -1));
    controller().processGuiUpdate();
    EXPECT_TRUE(controller().getShownNotes().empty());
}
