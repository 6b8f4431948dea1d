/*
 * Checks how tune files change the tune and gain of samples already in the pool, and which samples
 * are offered for tuning. A test loads small sets, writes a tune file whose entries name a sample
 * by set, group, note, layer and cycle, applies it with loadTuning and reads the sample again. The
 * pool is shared by the whole process, so the fixture remembers what it loaded and removes it
 * afterwards.
 */
#include "SampleSetFixture.h"
#include "TestEnvironment.h"
#include "engine/NXSamplePool.h"
#include <gtest/gtest.h>

namespace
{
class NXSampleTuningTest : public ::testing::Test
{
protected:
    // No instrument is passed, as tuning works on the pool alone. A failed ASSERT returns before
    // push_back, so TearDown removes only sets that did load.
    void load(const std::string& name, int firstGroup, int groups)
    {
        zorvtest::SampleSetSpec spec;
        spec.name = name;
        spec.firstGroup = firstGroup;
        spec.groups = groups;
        spec.notes = 2;
        spec.frames = 64;
        ASSERT_EQ(pool.addDB(sets.writeSet(spec).getFullPathName().toStdString(), name, 4096, nullptr), 0);
        loaded.push_back(name);
    }

    void TearDown() override
    {
        for (const auto& name : loaded)
            pool.removeDB(name);
    }

    /** The second cycle of the first zone of a set's group. */
    NXSample& sampleOf(const std::string& set, const std::string& group)
    {
        for (const auto& g : pool.getGroups())
            if (g->dbName == set && g->name == group)
                return *g->zones.front()->samples.at(1);
        throw std::runtime_error("no such group");
    }

    /** Writes a tune file with one entry per attribute string and applies it. */
    void applyTuneFile(const juce::String& root, const juce::StringArray& entries)
    {
        juce::String text = "<" + root + "><Author Name=\"test\"/><SampleInfo>";
        for (const auto& entry : entries)
            text << "<sample " << entry << "/>";
        text << "</SampleInfo></" << root << ">";
        auto file = sets.getFolder().getChildFile("Tune_Test.ZORVNk");
        file.replaceWithText(text);
        pool.loadTuning(file.getFullPathName().toStdString());
    }

    // The set name is passed separately from the sample that supplies the other keys, and extra is
    // appended as written, so a test can leave out Tune or Gain.
    static juce::String entryFor(const NXSample& s, const juce::String& db, const juce::String& extra)
    {
        return "DBName=\"" + db + "\" Articulation=\"" + juce::String(s.groupName) + "\" RootNote=\"" +
               juce::String(s.rootNote) + "\" VelLayer=\"" + juce::String(s.velLayer) + "\" Cycle=\"" +
               juce::String(s.cycle) + "\" " + extra;
    }

    NXSamplePool& pool = *NXSamplePool::getInstance();
    zorvtest::SampleSetFixture sets;
    std::vector<std::string> loaded;
};
} // namespace

// An entry for ZORVNk also reaches the same sample of ZORVNkCom1, but an entry for ZORVNkCom1
// changes that set only.
TEST_F(NXSampleTuningTest, EntriesRetuneTheSetAndItsCompanions)
{
    load("ZORVNk", 6, 2);
    load("ZORVNkCom1", 6, 2);
    auto& main = sampleOf("ZORVNk", "Group6");
    auto& companion = sampleOf("ZORVNkCom1", "Group6");
    ASSERT_FALSE(main.tuning) << "the fixture's group 6 is not listed for tuning";

    applyTuneFile("INFOS", { entryFor(main, "ZORVNk", "Tune=\"25\" Gain=\"0.5\"") });
    EXPECT_EQ(main.tune, 25) << "applied whatever the tuning flag";
    EXPECT_FLOAT_EQ(main.gain, 0.5f);
    EXPECT_EQ(companion.tune, 25);
    EXPECT_FLOAT_EQ(companion.gain, 0.5f);

    applyTuneFile("Infos", { entryFor(companion, "ZORVNkCom1", "Tune=\"-10\" Gain=\"0.25\"") });
    EXPECT_EQ(main.tune, 25) << "a companion's entry leaves the set alone";
    EXPECT_EQ(companion.tune, -10);

    applyTuneFile("Infos", { entryFor(main, "ZORVNk", "Tune=\"7\"") });
    EXPECT_EQ(main.tune, 7);
    EXPECT_FLOAT_EQ(main.gain, 0.5f) << "an entry without a gain keeps the gain";
}

// Tune is held to -100 to 100 and gain to 0 to 2, so 250 becomes 100 and 7.5 becomes 2. 1e999 is
// too large for a double and counts as no number, so the old value stays.
TEST_F(NXSampleTuningTest, ValuesAreHeldToTheSampleEditorsRangesAndANonNumberKeepsTheValue)
{
    load("ZORVNk", 6, 1);
    auto& sample = sampleOf("ZORVNk", "Group6");
    struct Case
    {
        const char* tune;
        const char* gain;
        int expectedTune;
        float expectedGain;
    };
    const Case cases[] = { { "250", "7.5", 100, 2.0f },
                           { "-250", "-1", -100, 0.0f },
                           { "nan", "inf", 3, 0.5f },
                           { "1e999", "1e999", 3, 0.5f },
                           { "12", "0.75", 12, 0.75f } };
    for (const auto& c : cases)
    {
        // Set again for each case, as a kept value of 3 and 0.5 could otherwise not be told from
        // the result of the case before.
        sample.tune = 3;
        sample.gain = 0.5f;
        applyTuneFile("Infos",
                      { entryFor(sample, "ZORVNk", juce::String("Tune=\"") + c.tune + "\" Gain=\"" + c.gain + "\"") });
        EXPECT_EQ(sample.tune, c.expectedTune) << c.tune;
        EXPECT_FLOAT_EQ(sample.gain, c.expectedGain) << c.gain;
    }
}

TEST_F(NXSampleTuningTest, FilesThatDoNotFitChangeNothing)
{
    load("ZORVNk", 6, 1);
    auto& sample = sampleOf("ZORVNk", "Group6");
    const int tune = sample.tune;
    const float gain = sample.gain;
    // Attribute names are matched by case, so an entry with dbname names no set.
    const auto lowerCaseAttribute = entryFor(sample, "ZORVNk", "Tune=\"30\" Gain=\"2\"").replace("DBName", "dbname");
    applyTuneFile("Infos", { lowerCaseAttribute });
    applyTuneFile("Presets", { entryFor(sample, "ZORVNk", "Tune=\"30\" Gain=\"2\"") });
    pool.loadTuning((sets.getFolder().getFullPathName() + "/missing.ZORVNk").toStdString());
    pool.loadTuning("relative/Tune_Default.ZORVNk");
    EXPECT_EQ(sample.tune, tune);
    EXPECT_FLOAT_EQ(sample.gain, gain);
}

TEST_F(NXSampleTuningTest, EditorsListTunableSamplesByGroupNoteLayerAndCycle)
{
    load("ZORVNk", 7, 6); // groups 7 to 12 are tunable
    load("ZORVBt", 7, 1);
    EXPECT_TRUE(pool.getTuneEnabledSamples({}).empty());

    const auto samples = pool.getTuneEnabledSamples({ "ZORVNk" });
    // Six groups of 2 notes, 2 layers and 2 cycles make 48 samples. The other set's group 7 must
    // not be among them.
    ASSERT_EQ(samples.size(), 6u * 2 * 2 * 2);
    // Groups come highest first, while notes rise within a group. Each group has 8 samples, so
    // indexes 0 and 7 are the first and last of group 12.
    EXPECT_EQ(samples.front()->groupID, 12);
    EXPECT_EQ(samples.back()->groupID, 7);
    EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end(), NXSortTuneSampleGroup));
    EXPECT_LT(samples[0]->rootNote, samples[7]->rootNote);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](auto* s) { return s->dbName == "ZORVNk"; }));
}
