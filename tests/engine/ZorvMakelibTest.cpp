/*
 * Generates small sample libraries and checks that their configuration XML, packed audio and
 * attack table agree with each other. A test hands options to GeneratedLibrary, looks at the
 * per-set reports, then walks the configuration and reads each sample through the library. With
 * tagged audio, ZorvTag::decode tells from the frames alone which group, layer and cycle was read,
 * so a wrong offset or a mixed-up entry shows as a wrong tag. One untagged library is measured for
 * pitch instead, and the last test exercises the tag codec without a library. Tests share no
 * library: each that needs one builds its own.
 */
#include "GeneratedLibrary.h"
#include "ZorvTag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
// Lets a sample, which names its group, be matched with the numeric id its tag carries. If a name
// occurred twice, the later id would win.
std::map<juce::String, int> groupIds(const juce::XmlElement& root)
{
    std::map<juce::String, int> ids;
    for (auto* g : root.getChildByName("GroupConfigs")->getChildIterator())
        ids[g->getStringAttribute("Name")] = g->getIntAttribute("GroupID");
    return ids;
}

// The tests that use these options rely on the exact group list: expected ids, zone counts and
// loop counts follow from it.
ZorvMakeOptions smallTaggedLibrary()
{
    ZorvMakeOptions options;
    options.tagged = true;
    options.sets = { "ZORVNk", "ZORVCm" };
    // Every sample format, all mono: looped 24-bit (0) and 16-bit (1), 24-bit with a cue (6),
    // 24-bit (18), 16-bit (24) and 16-bit with four layers and two cycles (88).
    options.onlyGroups = { 0, 1, 6, 18, 24, 88 };
    // Kept small so that a set spreads over several packed files, which the file count check
    // relies on.
    options.maxPackedFileBytes = 300000;
    return options;
}
} // namespace

TEST(ZorvMakelibTest, TaggedLibraryReadsBackSampleBySample)
{
    zorvtest::GeneratedLibrary lib(smallTaggedLibrary());
    // Stops the test here if a report is absent, since the reports are indexed below.
    ASSERT_EQ(lib.reports.size(), 2u);
    for (const auto& report : lib.reports)
        ASSERT_TRUE(report.ok) << report.setName;
    EXPECT_GT(lib.reports[0].files.size(), 4u) << "configuration, attack table and several packed files";
    for (const std::string setName : { "ZORVNk", "ZORVCm" })
    {
        const auto root = lib.config(setName);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getTagName(), "DBConfigs");
        EXPECT_EQ(root->getStringAttribute("DBName"), juce::String(setName));
        const auto ids = groupIds(*root);
        int checked = 0;
        for (auto* sample : root->getChildByName("SampleConfigs")->getChildIterator())
        {
            int channels = 0;
            // From frame 0: the cue frames (a constant) must have been skipped for the tag to show.
            const auto audio = lib.read(*sample, 0, ZorvTag::periodFrames, channels);
            const auto tag = ZorvTag::decode(audio.data(), ZorvTag::periodFrames, channels);
            ASSERT_TRUE(tag.has_value()) << sample->getStringAttribute("GroupName");
            // The configuration counts cycles from 1 and the tag from 0, so Cycle 2 is expected as
            // 1; the layer is compared unchanged.
            const ZorvTag expected { ids.at(sample->getStringAttribute("GroupName")),
                                     sample->getIntAttribute("VelLayer"), sample->getIntAttribute("Cycle") - 1 };
            EXPECT_EQ(*tag, expected) << sample->getStringAttribute("GroupName") << " note "
                                      << sample->getIntAttribute("RootNote");
            ++checked;
        }
        // Guards against a loop that passes because it saw too few samples. The reports are taken
        // to be in the order of options.sets.
        EXPECT_EQ(checked, setName == "ZORVNk" ? lib.reports[0].samples : lib.reports[1].samples);
    }
}

TEST(ZorvMakelibTest, TaggedLoopsWrapWithoutLosingTheTag)
{
    zorvtest::GeneratedLibrary lib(smallTaggedLibrary());
    const auto root = lib.config("ZORVCm");
    ASSERT_NE(root, nullptr);
    int looped = 0;
    for (auto* sample : root->getChildByName("SampleConfigs")->getChildIterator())
    {
        ASSERT_EQ(sample->getIntAttribute("UseLoop"), 1);
        const auto loopEnd = static_cast<uint64_t>(sample->getIntAttribute("LoopEndPos"));
        int channels = 0;
        // The window straddles the loop end, half a period on either side, so the tag decodes only
        // if its pattern carries on across the wrap. The loop end must be at least half a period,
        // or the unsigned subtraction would wrap around.
        const auto audio = lib.read(*sample, loopEnd - ZorvTag::periodFrames / 2, ZorvTag::periodFrames, channels);
        const auto tag = ZorvTag::decode(audio.data(), ZorvTag::periodFrames, channels);
        ASSERT_TRUE(tag.has_value());
        // Integer division turns the sample's position into its group: 0 to 22 give 0, 23 to 45
        // give 1. This needs the samples listed group by group.
        EXPECT_EQ(tag->group, looped / 23); // groups 0-5 in id order, 23 frets each
        ++looped;
    }
    EXPECT_EQ(looped, 2 * 23); // groups 0 and 1
}

TEST(ZorvMakelibTest, ZonesLayersAndAttackTableCoverWhatTheGuitarAsksFor)
{
    zorvtest::GeneratedLibrary lib(smallTaggedLibrary());
    const auto root = lib.config("ZORVNk");
    ASSERT_NE(root, nullptr);
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> layers; // (group, note) -> velocity ranges
    for (auto* zone : root->getChildByName("CycleConfigs")->getChildIterator())
    {
        // One note per zone, so the lower bound alone can serve as the key below.
        EXPECT_EQ(zone->getIntAttribute("NoteRangeL"), zone->getIntAttribute("NoteRangeR"));
        layers[{ zone->getIntAttribute("OwnerGroupID"), zone->getIntAttribute("NoteRangeL") }].push_back(
            { zone->getIntAttribute("VelBottom"), zone->getIntAttribute("VelTop") });
    }
    // Looking up an absent key here inserts an empty entry, after which hasZone would report it as
    // present. Ask hasZone only about keys not yet passed to this one.
    const auto zonesAt = [&](int group, int note) { return layers[std::make_pair(group, note)]; };
    const auto hasZone = [&](int group, int note) { return layers.count(std::make_pair(group, note)) > 0; };
    // Sustain on the low E: frets 0-22, four layers split at 95, 63 and 31.
    for (int note = 40; note <= 62; ++note)
    {
        // Compared in file order, loudest layer first. The ranges meet without gap or overlap and
        // leave out velocity 0.
        const std::vector<std::pair<int, int>> expected { { 96, 127 }, { 64, 95 }, { 32, 63 }, { 1, 31 } };
        EXPECT_EQ(zonesAt(88, note), expected) << note;
    }
    EXPECT_FALSE(hasZone(88, 63));
    // Natural harmonics of the low E: only the node notes.
    for (int note : { 40, 47, 52, 56, 59 })
        EXPECT_EQ(zonesAt(18, note).size(), 1u) << note;
    EXPECT_FALSE(hasZone(18, 41));
    // Effect sounds play at note 0.
    EXPECT_EQ(zonesAt(6, 0).size(), 1u);

    const auto table = lib.folder.getChildFile("attack-ZORVNk.dat").loadFileAsString();
    EXPECT_TRUE(table.startsWith("Harmonic6-40-1-1|2867\n"));
    EXPECT_FALSE(table.endsWithChar('\n'));
    // The leading newline ties the key to the start of a line. Group 88 has four layers and two
    // cycles, so 4-2 is the last of each: both count from 1 in this table.
    EXPECT_TRUE(table.contains("\nSustain6-40-4-2|2867"));
    EXPECT_FALSE(table.contains("FretNoise")) << "noises have no pick attack";
}

TEST(ZorvMakelibTest, MusicalSustainSoundsAtItsNote)
{
    ZorvMakeOptions options;
    options.sets = { "ZORVBg" };
    options.onlyGroups = { 88 };
    zorvtest::GeneratedLibrary lib(options);
    ASSERT_EQ(lib.reports.size(), 1u);
    ASSERT_TRUE(lib.reports[0].ok);
    const auto root = lib.config("ZORVBg");
    ASSERT_NE(root, nullptr);
    for (auto* sample : root->getChildByName("SampleConfigs")->getChildIterator())
    {
        // A take recorded for note 47 and played without detune (Tune 0).
        if (sample->getIntAttribute("RootNote") != 47 || sample->getIntAttribute("VelLayer") != 0)
            continue;
        EXPECT_EQ(sample->getIntAttribute("Tune"), 0);
        int channels = 0;
        // Skips the first 0.2 s after the cue and measures the next 0.2 s, at 44100 frames a
        // second.
        const auto audio = lib.read(*sample, 8820, 8820, channels);
        // The strongest repeat between 2 and 20 ms is the string's period.
        int bestLag = 0;
        double best = 0.0;
        // Lags 88 to 881 cover about 501 down to 50 Hz. Twice the true period also lies in range,
        // but a longer lag sums fewer products, which favours the shorter one.
        for (int lag = 88; lag < 882; ++lag)
        {
            double sum = 0.0;
            for (size_t i = 0; i + static_cast<size_t>(lag) < audio.size(); ++i)
                sum += audio[i] * audio[i + static_cast<size_t>(lag)];
            if (sum > best)
            {
                best = sum;
                bestLag = lag;
            }
        }
        // With no positive sum the lag stays 0, the division gives infinity and the check below
        // fails.
        const double hz = 44100.0 / bestLag;
        // Note 47 is about 123.47 Hz, a lag near 357; the tolerance admits lags 351 to 364.
        EXPECT_NEAR(hz, 440.0 * std::pow(2.0, (47 - 69) / 12.0), 2.5);
    }
}

TEST(ZorvTagTest, DecodesTagsAtAPitchRatioAndRefusesWhatCarriesNone)
{
    // A voice that plays a tagged sample shifted by some semitones, resampled linearly.
    const auto played = [](const ZorvTag& tag, double ratio)
    {
        std::vector<float> audio(ZorvTag::periodFrames);
        for (size_t i = 0; i < audio.size(); ++i)
        {
            // Two semitones up, the ratio is about 1.1225: output frame 100 falls at 112.25, a mix
            // of about three quarters of frame 112 and one quarter of 113. Ratios above 1 run past
            // one period, so valueAt is asked for frames beyond it.
            const double position = static_cast<double>(i) * ratio;
            const auto frame = static_cast<int64_t>(position);
            const auto frac = static_cast<float>(position - static_cast<double>(frame));
            audio[i] = tag.valueAt(frame) * (1.0f - frac) + tag.valueAt(frame + 1) * frac;
        }
        return audio;
    };
    const ZorvTag tags[] = { { 0, 0, 0 }, { 88, 3, 1 }, { 90, 7, 7 }, { 44, 1, 0 } };
    for (const auto& tag : tags)
        for (double semitones : { 0.0, 2.0, -1.0 })
        {
            const double ratio = std::pow(2.0, semitones / 12.0);
            const auto audio = played(tag, ratio);
            const auto decoded = ZorvTag::decode(audio.data(), audio.size(), 1, ratio);
            ASSERT_TRUE(decoded.has_value()) << tag.group << " at " << semitones;
            EXPECT_EQ(*decoded, tag) << tag.group << " at " << semitones;
        }

    const std::vector<float> silence(ZorvTag::periodFrames, 0.0f);
    EXPECT_FALSE(ZorvTag::decode(silence.data(), silence.size(), 1).has_value());
    auto two = played({ 10, 0, 0 }, 1.0);
    const auto other = played({ 20, 0, 0 }, 1.0);
    for (size_t i = 0; i < two.size(); ++i)
        two[i] += other[i];
    EXPECT_FALSE(ZorvTag::decode(two.data(), two.size(), 1).has_value()) << "two voices at once";
    EXPECT_FALSE(ZorvTag::decode(silence.data(), 100, 1).has_value()) << "too short";
}
