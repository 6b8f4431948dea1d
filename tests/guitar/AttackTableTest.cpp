/*
 * Checks how attack tables set the attack ends of samples. The first tests pass text straight to
 * the parser together with a lookup into a small list of samples held in memory, so they touch no
 * files. The later ones go through the configurator or a full load of a generated set, and so
 * depend on the settings, the library folder and the shared sample pool. Those tests start by
 * removing the settings, and at their end they delete the library folder and remove the settings
 * again.
 */
#include "GuitarRig.h"
#include "TestEnvironment.h"
#include "ZorvDBConfig.h"
#include "ZorvGuitarSynth.h"
#include "engine/NXGroup.h"
#include "engine/NXSample.h"
#include <gtest/gtest.h>

namespace
{
/** A few samples of group "A" (notes 50-54, layers 0-2, cycles 0-1) and one of group "B". */
class AttackTableTest : public ::testing::Test
{
protected:
    AttackTableTest()
    {
        // Layers and cycles count from 0 here but from 1 in the table, so layer 2, cycle 1 is
        // written as "3-2". No attack end is set, and the tests rely on it starting at 0.
        for (int layer = 0; layer < 3; ++layer)
            for (int cycle = 0; cycle < 2; ++cycle)
                add("A", 50, 54, layer, cycle);
        add("B", 40, 40, 0, 0);
    }

    void add(const std::string& group, int low, int high, int layer, int cycle)
    {
        auto sample = std::make_unique<NXSample>();
        sample->groupName = group;
        sample->noteLow = low;
        sample->noteHigh = high;
        sample->velLayer = layer;
        sample->cycle = cycle;
        samples.push_back(std::move(sample));
    }

    // Both ends of the note range belong to the zone. Null is how the parser learns that a line
    // names no sample.
    NXSample* find(const std::string& group, int note, int layer, int cycle) const
    {
        for (const auto& s : samples)
            if (s->groupName == group && s->noteLow <= note && note <= s->noteHigh && s->velLayer == layer &&
                s->cycle == cycle)
                return s.get();
        return nullptr;
    }

    bool apply(const juce::String& text)
    {
        // The parser works on the samples through the pointers that find() hands out; the fixture
        // keeps owning them.
        return ZORVConfigurator::applyAttackTable(text, [this](const std::string& g, int n, int l, int c)
                                                  { return find(g, n, l, c); });
    }

    // The result of find() is used without a null check, so ask for samples the constructor added.
    int attackOf(const std::string& group, int note, int layer, int cycle) const
    {
        return find(group, note, layer, cycle)->attackEnd;
    }

    std::vector<std::unique_ptr<NXSample>> samples;
};

TEST_F(AttackTableTest, ALineSetsTheAttackEndOfTheSampleItNames)
{
    EXPECT_TRUE(apply("A-52-3-2|1872"));
    EXPECT_EQ(attackOf("A", 52, 2, 1), 1872) << "layer and cycle count from 1 in the table";
    EXPECT_EQ(attackOf("A", 52, 2, 0), 0);
    EXPECT_EQ(attackOf("A", 52, 1, 1), 0);
}

TEST_F(AttackTableTest, LinesApplyInOrderAndTheLastOneForASampleWins)
{
    EXPECT_TRUE(apply("A-50-1-1|10\r\nB-40-1-1|20\rA-54-1-1|30\nA-51-1-1| 40"));
    EXPECT_EQ(attackOf("A", 50, 0, 0), 40) << "notes 50 and 51 lie in the same zone";
    EXPECT_EQ(attackOf("B", 40, 0, 0), 20);
}

TEST_F(AttackTableTest, ATrailingLineBreakAppliesEveryLineAndEndsWithFalse)
{
    // The final break leaves an empty third line. It does not parse, so the result is false
    // although both real lines have been applied.
    EXPECT_FALSE(apply("A-50-1-1|11\nB-40-1-1|22\n"));
    EXPECT_EQ(attackOf("A", 50, 0, 0), 11);
    EXPECT_EQ(attackOf("B", 40, 0, 0), 22);
    EXPECT_TRUE(apply("")) << "an empty text has no lines";
}

TEST_F(AttackTableTest, ABadLineStopsTheReadingAndKeepsEarlierLines)
{
    // In order: unknown group, missing cycle, extra value, no value, note above 54, layer index 3,
    // cycle index 2, empty field, a number too large for an int, and layer 0, which would become
    // index -1.
    const juce::String bad[] = { "C-50-1-1|5",           "A-52-3|1872", "A-52-3-2|1872|7", "A-52-3-2",
                                 "A-60-1-1|5",           "A-52-4-1|5",  "A-52-1-3|5",      "A--52-1-1|5",
                                 "A-52-99999999999-2|5", "A-52-0-1|5" };
    for (const auto& line : bad)
    {
        SCOPED_TRACE(line);
        // The samples are not reset between rounds. The closing line targets cycle index 1, which
        // nothing else here sets, so a 9 there would mean that reading went on after the bad line.
        EXPECT_FALSE(apply("A-50-1-1|7\nB-40-1-1|8\n" + line + "\nA-50-1-2|9"));
        EXPECT_EQ(attackOf("A", 50, 0, 0), 7);
        EXPECT_EQ(attackOf("B", 40, 0, 0), 8);
        EXPECT_EQ(attackOf("A", 50, 0, 1), 0) << "lines after the bad one are not read";
    }
}

TEST_F(AttackTableTest, NumbersReadAsTheirLeadingDigits)
{
    // A value without leading digits reads as 0 and the line still counts as good.
    EXPECT_TRUE(apply("A-52-3-2|x"));
    EXPECT_EQ(attackOf("A", 52, 2, 1), 0);
    EXPECT_TRUE(apply("A-52-3-2|  +77frames"));
    EXPECT_EQ(attackOf("A", 52, 2, 1), 77);
    // The fields before the bar follow the same rule: "52x" reads as 52, "03" as 3 and "2z" as 2.
    EXPECT_TRUE(apply("A-52x-03-2z|5"));
    EXPECT_EQ(attackOf("A", 52, 2, 1), 5);
}

TEST(AttackTableFile, AMissingTableOrLibrarySettingIsSkipped)
{
    zorvtest::removeSettings();
    zorvtest::GuitarRig rig;
    EXPECT_TRUE(rig.configurator.loadSampleHelper1("ZORVNk")) << "no settings file";
    const auto library = zorvtest::productFolder().getChildFile("library-without-tables");
    library.createDirectory();
    juce::StringPairArray keys;
    keys.set("InstDir", library.getFullPathName());
    zorvtest::writeSettings("inst", keys);
    EXPECT_TRUE(rig.configurator.loadSampleHelper1("ZORVNk")) << "no table in the library folder";
    library.getChildFile("attack-ZORVNk.dat").createDirectory();
    EXPECT_TRUE(rig.configurator.loadSampleHelper1("ZORVNk")) << "a folder is no table";
    // No sample belongs to group "Nope", so the line fails. The false result is the proof that the
    // file was opened.
    library.getChildFile("attack-ZORVBt.dat").replaceWithText("Nope-40-1-1|5\n");
    EXPECT_FALSE(rig.configurator.loadSampleHelper1("ZORVBt")) << "a table is read when it exists";
    library.getParentDirectory().getChildFile("attack-x.dat").replaceWithText("Nope-40-1-1|5\n");
    EXPECT_TRUE(rig.configurator.loadSampleHelper1("../x")) << "a database name never leaves the folder";
    library.deleteRecursively();
    zorvtest::removeSettings();
}

/** The attack ends of every sample of one group of a loaded set. */
std::vector<int> attackEndsOf(const std::string& setName, int groupId)
{
    std::vector<int> ends;
    // A set or group that is not loaded gives an empty list, over which a loop of checks would
    // pass unnoticed. Callers therefore assert first that the list is not empty.
    for (const auto& group : NXSamplePool::getInstance()->getGroups())
        if (group->dbName == setName && group->id == groupId)
            for (const auto& zone : group->zones)
                for (const auto& sample : zone->samples)
                    ends.push_back(sample->attackEnd);
    return ends;
}

TEST(AttackTableFile, LoadingAGeneratedSetAppliesTheAttackTableShippedWithIt)
{
    zorvtest::removeSettings();
    const auto library = zorvtest::productFolder().getChildFile("generated-library");
    // Sustain (with a pick attack) and pull-off (without).
    ASSERT_TRUE(zorvtest::makeTaggedSet(library, { 85, 31 }));

    zorvtest::GuitarRig rig;
    // The rig's constructor does not make this link. It is set before addDB, which receives the
    // instrument and during which the table is applied.
    rig.instrument.configurator = &rig.configurator;
    auto* pool = NXSamplePool::getInstance();
    const auto config = library.getChildFile(ZorvDBConfig::fileNameFor("ZORVNk"));
    ASSERT_EQ(pool->addDB(config.getFullPathName().toStdString(), "ZORVNk", 4096, &rig.instrument), 0);

    const auto sustain = attackEndsOf("ZORVNk", 85);
    ASSERT_FALSE(sustain.empty());
    for (int end : sustain)
        EXPECT_EQ(end, ZorvGuitarSynth::attackEndFrames);
    const auto pullOff = attackEndsOf("ZORVNk", 31);
    ASSERT_FALSE(pullOff.empty());
    for (int end : pullOff)
        EXPECT_EQ(end, 0) << "a set's table names only the samples with a pick attack";

    // The pool is a singleton, so the set would otherwise stay loaded for later tests in the same
    // process.
    pool->removeDB("ZORVNk");
    library.deleteRecursively();
    zorvtest::removeSettings();
}
} // namespace
