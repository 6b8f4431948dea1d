// The saved state carries the articulation and the hand position, and restores them through the
// control module, as the processor wires it.

#include "TestEnvironment.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
namespace id = QOMParamId;

// Runs a real processor through saved states and capo changes and checks where the articulation
// and the fretting hand end up. Tests set values through the parameter list and the control
// module, which share the articulation and position, then restore either small XML states through
// load() or a whole blob through the processor. The results are read back from both sides, since a
// restored position must also move the control module's fret window. The later tests change the
// capo and the capo logic, both live and inside a state, because a live change moves the hand
// while a restored state must not be shifted by it.
class GuitarStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zorvtest::removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        processor->waitUntilLoaded();
    }

    void TearDown() override
    {
        // Destroyed before the settings are removed, so no processor is left that could write them
        // again.
        processor.reset();
        zorvtest::removeSettings();
    }

    QOMParameterList& params() { return processor->getParameterList(); }
    QOMLocalCtrlModule& control() { return processor->getControlModule(); }

    /** Applies a state holding only the given rows. */
    void load(const juce::String& rows)
    {
        // The rows are pasted in as raw XML, so a caller must escape an ampersand in a value
        // itself.
        const auto state = juce::parseXML("<QEF_STATE>" + rows + "</QEF_STATE>");
        ASSERT_NE(state, nullptr);
        params().loadState(*state);
    }

    std::unique_ptr<Zorv3AudioProcessor> processor;
};

TEST_F(GuitarStateTest, ArticulationAndPositionAreTheFirstRows)
{
    params().articulation = 95;
    control().setPosition(7);
    const auto state = params().saveState();
    ASSERT_GE(state->getNumChildElements(), 3);
    // Articulation 95 is stored by its name, not its number, and the ampersand in that name is
    // escaped in the text.
    EXPECT_EQ(state->getChildElement(0)->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              "<Articulation Value=\"Sus&amp;PM\"/>");
    EXPECT_EQ(state->getChildElement(1)->getTagName(), "Position");
    EXPECT_EQ(state->getChildElement(1)->getStringAttribute("Value"), "7");
    EXPECT_EQ(state->getChildElement(2)->getTagName(), "Chord-Path") << "the chord bank's rows follow";
}

TEST_F(GuitarStateTest, ArticulationAndPositionRoundTripThroughTheHostBlob)
{
    for (const int articulation : { 92, 93, 94, 95, 96, 99 })
    {
        SCOPED_TRACE(articulation);
        params().articulation = articulation;
        control().setPosition(6);
        juce::MemoryBlock blob;
        processor->getStateInformation(blob);

        // Moves both values away from what was saved (92 goes to 94, the others to 92), so only a
        // working restore can pass.
        params().articulation = articulation == 92 ? 94 : 92;
        control().setPosition(0);
        processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        EXPECT_EQ(params().articulation, articulation);
        EXPECT_EQ(params().position, 6);
        // 10 is position 6 plus the four frets the window spans while the capo logic is on; with
        // it off the top would be 18.
        EXPECT_EQ(control().windowTopFret, 10) << "the window moves with the hand";
    }
}

TEST_F(GuitarStateTest, ALegatoArticulationIsEnteredAsItsKeySwitchWould)
{
    params().articulation = 94;
    load("<Articulation Value=\"LS\"/>");
    EXPECT_EQ(params().articulation, 97);
    EXPECT_EQ(control().savedArticulation, 94) << "palm mute plays the notes that are not joined";
    EXPECT_TRUE(control().legatoKeyActive);
}

TEST_F(GuitarStateTest, AnArticulationNameMatchesOnlyExactly)
{
    params().articulation = 94;
    // The escaped entry reaches the comparison as "Sus&pm", which differs from the real name of 95
    // only in case.
    for (const char* name : { "sus", "SUS", "Sus ", "Sus&amp;pm", "Tap", "" })
    {
        load("<Articulation Value=\"" + juce::String(name) + "\"/>");
        EXPECT_EQ(params().articulation, 94) << name;
    }
    load("<Articulation/>");
    EXPECT_EQ(params().articulation, 94) << "no value";
    load("<ARTICULATION Value=\"NH\"/>");
    EXPECT_EQ(params().articulation, 93) << "the tag itself is read in any case";
}

TEST_F(GuitarStateTest, APositionIsKeptBetweenTheCapoAndTheHighestPosition)
{
    struct Case
    {
        const char* value;
        float capo;
        bool capoLogic;
        int position;
    };
    // The capo is the lower limit. The upper one is 18 with the capo logic and 10 without, but a
    // higher capo wins: 15 with the capo at 11 gives 11, not 10.
    const Case cases[] = {
        { "15", 3, false, 10 }, { "15", 3, true, 15 }, { "1", 3, false, 3 },    { "1", 3, true, 3 },
        { "25", 0, true, 18 },  { "-4", 0, true, 0 },  { "15", 11, false, 11 }, { "x", 2, true, 2 },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.value);
        params().setParameter(id::capo, row.capo);
        params().setParameter(id::capoLogic, row.capoLogic ? 1.0f : 0.0f);
        load("<Position Value=\"" + juce::String(row.value) + "\"/>");
        EXPECT_EQ(params().position, row.position);
        EXPECT_EQ(control().windowTopFret, row.position + (row.capoLogic ? 4 : 12));
        EXPECT_EQ(control().windowLowNote, row.position + control().openStringNotes[0]);
    }
}

TEST_F(GuitarStateTest, AStateWithoutTheRowsKeepsArticulationAndPosition)
{
    params().articulation = 96;
    control().setPosition(4);
    // Turning the capo from 0 to 2 live would carry the hand from 4 to 6; read from a state, it
    // leaves the hand alone.
    load("<Parameter Name=\"M-Capo\" Value=\"2\"/>");
    EXPECT_EQ(params().articulation, 96);
    EXPECT_EQ(params().position, 4);
}
} // namespace

namespace
{
TEST_F(GuitarStateTest, TheHandMovesWithTheCapoAndTheCapoLogicLimits)
{
    params().setParameter(id::capoLogic, 1.0f);
    control().setPosition(6);
    // The hand shifts by the capo's own change: 6 becomes 8 for two frets up, and 6 again on the
    // way back.
    params().setParameter(id::capo, 2.0f);
    EXPECT_EQ(params().position, 8);
    params().setParameter(id::capo, 0.0f);
    EXPECT_EQ(params().position, 6);

    control().setPosition(15);
    params().setParameter(id::capoLogic, 0.0f);
    EXPECT_EQ(params().position, 10);
    EXPECT_EQ(control().windowTopFret, 22);
    control().setPosition(15);
    EXPECT_EQ(params().position, 10) << "without the capo logic the hand stays at fret 10 or below";
    params().setParameter(id::capoLogic, 1.0f);
    control().setPosition(15);
    // The switch is already on here. Setting it again is enough to lower the hand from 15 to 10.
    params().setParameter(id::capoLogic, 1.0f);
    EXPECT_EQ(params().position, 10) << "switching the capo logic brings a high hand back";
    EXPECT_EQ(params().capoLogicDisplay, 1);
}

TEST_F(GuitarStateTest, ARestoredStateKeepsItsHandWhateverCapoWasInForce)
{
    params().setParameter(id::capoLogic, 1.0f);
    params().setParameter(id::capo, 0.0f);
    control().setPosition(0);
    // The position row comes before the capo row, yet 15 must survive both the capo's rise by five
    // and the setting of the switch, each of which moves the hand when done live.
    load("<Position Value=\"15\"/><Parameter Name=\"M-Capo\" Value=\"5\"/>"
         "<Parameter Name=\"M-Capo Logic Switch\" Value=\"1\"/>");
    EXPECT_EQ(params().position, 15);

    // The capo goes from 5 to 7, and the hand is raised from 2 just to the capo, giving 7.
    load("<Position Value=\"2\"/><Parameter Name=\"M-Capo\" Value=\"7\"/>");
    EXPECT_EQ(params().position, 7) << "the new capo still keeps the hand above it";
}
} // namespace
