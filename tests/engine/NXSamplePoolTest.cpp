/*
 * Loads generated sample sets into the process-wide sample pool and compares what it then holds
 * with the spec they were written from: counts, sample data, streaming heads, memory and reference
 * counts. The fixture writes a set to disk, addDB reads it back, and removeDB takes it out again.
 * Since the pool outlives each test, memory is compared with a figure taken beforehand. The
 * failure tests spoil one thing at a time and expect an error code and an unchanged pool.
 */
#include "engine/NXSamplePool.h"
#include "SampleSetFixture.h"
#include "TestEnvironment.h"
#include "ZorvDBConfig.h"
#include "ZorvLibraryMaker.h"
#include "engine/NXDBLoader.h"
#include "engine/NXInstrument.h"
#include <atomic>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
using zorvtest::residentBytes;
using zorvtest::SampleSetSpec;

struct SetCounts
{
    int groups = 0;
    int zones = 0;
    int samples = 0;
};

// Adds up the zones and sample entries of the groups whose dbName equals the name. Groups of other
// sets are passed over, so several sets can be loaded at once; a set that is not loaded gives
// three zeros.
SetCounts countSet(const std::string& name)
{
    SetCounts counts;
    for (const auto& group : NXSamplePool::getInstance()->getGroups())
    {
        if (group->dbName != name)
            continue;
        ++counts.groups;
        counts.zones += static_cast<int>(group->zones.size());
        for (const auto& zone : group->zones)
            counts.samples += static_cast<int>(zone->samples.size());
    }
    return counts;
}

// The instrument is built from pool, and members are initialised in the order they are declared,
// so pool has to stay above instrument.
class NXSamplePoolTest : public ::testing::Test
{
protected:
    // The last argument decides whether samples loaded for this instrument are streamed. The
    // streaming tests build their own instrument with true.
    NXSamplePoolTest() : instrument(4096, pool, nullptr, 8, false) {}

    // Writes the set to disk anew and loads it; 0 means loaded. Because this replaces the
    // configuration, tests of changed or damaged files use addFile, which writes nothing.
    int add(const SampleSetSpec& spec, NXInstrument* inst = nullptr)
    {
        return pool->addDB(library.writeSet(spec).getFullPathName().toStdString(), spec.name, 4096,
                           inst != nullptr ? inst : &instrument);
    }
    int addFile(const juce::File& config, const std::string& name)
    {
        return pool->addDB(config.getFullPathName().toStdString(), name, 4096, &instrument);
    }

    NXSamplePool* pool = NXSamplePool::getInstance();
    zorvtest::SampleSetFixture library;
    NXInstrument instrument;
};

// The only sample is fixture sample 0, found at note 40, layer 0, cycle 0. The group number stays
// at the default of 6 unless a test changes it.
SampleSetSpec oneSampleSet()
{
    SampleSetSpec spec;
    spec.groups = spec.notes = spec.layers = spec.cycles = 1;
    return spec;
}

// getMemoryUsage reports in units of 1024 x 1024 bytes, so byte totals are converted before
// comparing: 16384 bytes become 0.015625.
double mib(size_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}
} // namespace

TEST_F(NXSamplePoolTest, EverySetLoadsWithTheCountsItsDatabaseLists)
{
    const SampleSetSpec specs[] = {
        { "ZORVNk", 2, 6, 3, 2, 2, 1000, 1, 2 },
        { "ZORVBt", 3, 10, 2, 4, 1, 700, 2, 3 },
        { "ZORVCm", 6, 0, 1, 1, 3, 500, 1, 3, 100 },
    };
    const float before = NXSamplePool::getMemoryUsage();
    size_t bytes = 0;
    for (const auto& spec : specs)
    {
        ASSERT_EQ(add(spec), 0) << spec.name;
        const auto counts = countSet(spec.name);
        EXPECT_EQ(counts.groups, spec.groups);
        EXPECT_EQ(counts.zones, spec.groups * spec.notes * spec.layers);
        EXPECT_EQ(counts.samples, spec.sampleCount());
        bytes += spec.memoryBytes();
    }
    EXPECT_FLOAT_EQ(NXSamplePool::getMemoryUsage() - before, static_cast<float>(mib(bytes)));

    // The data of the last sample of the stereo 24-bit set, and the frames a cue offset skips.
    for (const auto& spec : { specs[1], specs[2] })
    {
        // For the second set, three groups from 10 end at Group12, and 3 x 2 x 4 x 1 = 24 samples
        // make its last fixture index 23. For the third, six groups from 0 end at Group5 and the
        // index is 17.
        const NXSample* s = pool->getSample(spec.name, "Group" + std::to_string(spec.firstGroup + spec.groups - 1),
                                            40 + spec.notes - 1, spec.layers - 1, spec.cycles - 1);
        ASSERT_NE(s, nullptr);
        const int index = spec.sampleCount() - 1;
        EXPECT_EQ(s->getNumFrames(), static_cast<uint64_t>(spec.frames));
        EXPECT_EQ(s->end, spec.frames - 1);
        // Channels are interleaved, so frame f of channel c lies at f x channels + c. The middle
        // frame 350 of the stereo set has its second channel at index 701.
        for (int f : { 0, 1, spec.frames / 2, spec.frames - 1 })
            for (int c = 0; c < spec.channels; ++c)
                EXPECT_FLOAT_EQ(s->data[static_cast<size_t>(f * spec.channels + c)],
                                zorvtest::fixtureValue(index, f, c));
    }
    for (const auto& spec : specs)
        pool->removeDB(spec.name);
    EXPECT_FLOAT_EQ(NXSamplePool::getMemoryUsage(), before);
}

// Loading a name the pool already holds only raises its reference count, and removeDB lowers it.
// The data stays while one user is left and goes when the count reaches zero.
TEST_F(NXSamplePoolTest, InstancesShareASetUntilTheLastOneRemovesIt)
{
    const SampleSetSpec spec;
    NXInstrument second(4096, pool, nullptr, 8, false);
    const float before = NXSamplePool::getMemoryUsage();
    ASSERT_EQ(add(spec), 0);
    // The address is kept because equal counts could also come from a second load; finding the
    // same object later shows that nothing was replaced.
    const NXGroup* first = pool->getGroupByName(spec.name, "Group6");
    const float loaded = NXSamplePool::getMemoryUsage();

    // The second user reads nothing: even a damaged configuration file is not looked at.
    ASSERT_EQ(addFile(library.writeRawConfig(spec.name, "damaged"), spec.name), 0);
    EXPECT_EQ(pool->getReferenceCount(spec.name), 2);
    EXPECT_EQ(pool->getGroupByName(spec.name, "Group6"), first);
    EXPECT_EQ(countSet(spec.name).samples, spec.sampleCount());
    EXPECT_FLOAT_EQ(NXSamplePool::getMemoryUsage(), loaded);

    pool->removeDB(spec.name);
    EXPECT_EQ(pool->getReferenceCount(spec.name), 1);
    EXPECT_EQ(countSet(spec.name).samples, spec.sampleCount());
    pool->removeDB(spec.name);
    EXPECT_EQ(pool->getReferenceCount(spec.name), 0);
    EXPECT_EQ(countSet(spec.name).groups, 0);
    EXPECT_FLOAT_EQ(NXSamplePool::getMemoryUsage(), before);
    pool->removeDB(spec.name); // one removal too many changes nothing
    EXPECT_FLOAT_EQ(NXSamplePool::getMemoryUsage(), before);
}

// Compares the process's resident memory with the spec's total. The 4 x 12 x 2 x 2 = 192 mono
// samples of 132300 float frames take about 101.6 million bytes, so five percent is about 5
// million bytes and the one percent allowed after removal about 1 million.
TEST_F(NXSamplePoolTest, ALoadedSetHoldsItsSampleDataAndUnderFivePercentMore)
{
#if defined(ZORV_SANITIZED)
    GTEST_SKIP() << "a sanitizer's own memory hides what the set holds";
#endif
    // Large enough that what the allocator keeps for itself after a load on a busy machine (up to
    // half a megabyte seen) stays well inside the shares below.
    SampleSetSpec spec;
    spec.groups = 4;
    spec.notes = 12;
    spec.frames = 132300;
    ASSERT_EQ(add(spec), 0); // the first load also makes the reading thread's own buffers
    pool->removeDB(spec.name);

    const size_t before = residentBytes();
    const float figureBefore = NXSamplePool::getMemoryUsage();
    ASSERT_EQ(add(spec), 0);
    // Both readings become double before subtracting, because size_t would wrap to a huge number
    // if resident memory had shrunk.
    const double held = static_cast<double>(residentBytes()) - static_cast<double>(before);
    EXPECT_FLOAT_EQ(NXSamplePool::getMemoryUsage() - figureBefore, static_cast<float>(mib(spec.memoryBytes())));
    EXPECT_GE(held, 0.95 * static_cast<double>(spec.memoryBytes()));
    EXPECT_LT(held, 1.05 * static_cast<double>(spec.memoryBytes()));
    pool->removeDB(spec.name);
    EXPECT_LT(static_cast<double>(residentBytes()) - static_cast<double>(before),
              0.01 * static_cast<double>(spec.memoryBytes()))
        << "everything the set held is given back";
    EXPECT_FLOAT_EQ(NXSamplePool::getMemoryUsage(), figureBefore);
}

// Edits the generated XML to check how the loader treats low values and an absent attribute.
// Attack 0.0 is raised to 0.001 and decay 0.01 to 0.02, while release 0.5 and sustain -120 come
// through unchanged.
TEST_F(NXSamplePoolTest, DatabaseFieldsTakeTheirFloorsAndDefaults)
{
    SampleSetSpec spec = oneSampleSet();
    spec.firstGroup = 30;
    auto xml = zorvtest::SampleSetFixture::makeXml(spec);
    auto* group = xml->getChildByName("GroupConfigs")->getChildElement(0);
    group->setAttribute("Attack", 0.0);
    group->setAttribute("Decay", 0.01);
    group->setAttribute("Release", 0.5);
    group->setAttribute("Sustain", -120.0);
    xml->getChildByName("SampleConfigs")->getChildElement(0)->removeAttribute("Gain");
    // writeSet has to come first: it writes the packed file and an ordinary configuration, which
    // writeConfig then replaces. The other way round the edits would be lost.
    library.writeSet(spec);
    ASSERT_EQ(addFile(library.writeConfig(spec.name, xml->toString()), spec.name), 0);

    const NXGroup* g = pool->getGroupByName(spec.name, "Group30");
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->envelope.attackTime, 0.001f);
    EXPECT_FLOAT_EQ(g->envelope.decayTime, 0.02f);
    EXPECT_FLOAT_EQ(g->envelope.releaseTime, 0.5f);
    EXPECT_FLOAT_EQ(g->envelope.sustain, -120.0f);
    EXPECT_FLOAT_EQ(g->envelope.fastReleaseTime, 0.05f);
    EXPECT_EQ(g->layerCounts.at(40), 1);
    const NXSample* s = g->zones[0]->samples[0].get();
    EXPECT_TRUE(s->tuning) << "group 30 is always tunable";
    EXPECT_EQ(s->gain, 0.0f) << "a missing gain makes the sample silent";
    // end is the index of the last frame, so 1000 frames give 999, and a sample without a loop
    // gets the same value as its loop end.
    EXPECT_EQ(s->end, 999);
    EXPECT_EQ(s->loopEnd, 999);
    EXPECT_EQ(s->cycle, 0);
    EXPECT_FALSE(zorvtest::productFolder().getChildFile("ZORVNk_DBConfig.xml").exists())
        << "the decoded XML is deleted after parsing";
    pool->removeDB(spec.name);
}

// The set starts at note 40 and has two cycles, so note 39, cycle 2 and an unknown group each
// miss. A miss gives null, not a neighbouring sample.
TEST_F(NXSamplePoolTest, GetSampleFindsANoteLayerAndCycleOrNothing)
{
    const SampleSetSpec spec;
    ASSERT_EQ(add(spec), 0);
    const NXSample* s = pool->getSample(spec.name, "Group7", 41, 1, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->groupID, 7);
    EXPECT_EQ(s->noteLow, 41);
    EXPECT_EQ(s->velLayer, 1);
    EXPECT_EQ(s->cycle, 1);
    EXPECT_TRUE(s->tuning) << "group 7 is always tunable";
    EXPECT_FALSE(pool->getSample(spec.name, "Group6", 40, 0, 0)->tuning);
    EXPECT_EQ(pool->getSample(spec.name, "Group7", 39, 0, 0), nullptr);
    EXPECT_EQ(pool->getSample(spec.name, "Group7", 41, 0, 2), nullptr);
    EXPECT_EQ(pool->getSample(spec.name, "Group99", 41, 0, 0), nullptr);
    pool->removeDB(spec.name);
}

// A streamed sample keeps its first 4096 frames as head, then blocks of the same size until the
// one holding the cue start. Here the cue start is 3 x 4096 + 10 = 12298, which lies between 12288
// and 16383, so three blocks are loaded, from 4096, 8192 and 12288.
TEST_F(NXSamplePoolTest, StreamingSamplesPreloadTheirHeadAndLoopBlocks)
{
    SampleSetSpec spec = oneSampleSet();
    spec.frames = 20000;
    spec.looped = true;
    spec.cueStart = 3 * 4096 + 10;
    NXInstrument streamer(4096, pool, nullptr, 8, true);
    const float before = NXSamplePool::getMemoryUsage();
    ASSERT_EQ(add(spec, &streamer), 0);
    const NXSample* s = pool->getSample(spec.name, "Group6", 40, 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->streaming);
    EXPECT_EQ(s->headEnd, 4096u);
    EXPECT_EQ(s->loopBlockCount, 3);
    ASSERT_EQ(s->loopBlocks.size(), 3u);
    EXPECT_EQ(s->loopBlocks[2][0], zorvtest::fixtureValue(0, 3 * 4096, 0)) << "block i starts at head end + i x head";
    EXPECT_EQ(s->tail[1], zorvtest::fixtureValue(0, 4097, 0));
    // This is the frame after the last preloaded block: 4096 frames of head and 3 x 4096 of blocks
    // make 16384.
    EXPECT_EQ(s->streamPos, 4u * 4096u);
    // The figure counts the head alone, 4096 mono frames of 4 bytes; the loop blocks are not in
    // it.
    EXPECT_FLOAT_EQ(NXSamplePool::getMemoryUsage() - before, static_cast<float>(mib(4096 * 4)));
    pool->removeDB(spec.name);

    // With this flag a load leaves the head unread: data is null and no memory is counted. The
    // flag is static, so it would carry over into later loads if it were not cleared below. The
    // set was removed first, as addDB would otherwise only have raised its count.
    NXSamplePool::purgeAtStart_ = true;
    ASSERT_EQ(add(spec, &streamer), 0);
    s = pool->getSample(spec.name, "Group6", 40, 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->data, nullptr);
    EXPECT_EQ(s->headState, NXSample::headToFill);
    EXPECT_FLOAT_EQ(NXSamplePool::getMemoryUsage(), before);
    NXSamplePool::purgeAtStart_ = false;
    pool->removeDB(spec.name);
}

// Cycles 0 and 1 name the same offset and start, so both point at one head. Cycle 2 has the same
// offset but starts 100 frames later, so it gets its own head, ending at 100 + 4096 = 4196.
TEST_F(NXSamplePoolTest, SamplesThatReadTheSameFramesOfAPackedFileShareOneCopy)
{
    SampleSetSpec spec = oneSampleSet();
    spec.cycles = 3;
    spec.frames = 20000;
    auto xml = zorvtest::SampleSetFixture::makeXml(spec);
    auto* samples = xml->getChildByName("SampleConfigs");
    const auto firstOffset = samples->getChildElement(0)->getStringAttribute("Offset");
    for (int cycle : { 1, 2 })
        samples->getChildElement(cycle)->setAttribute("Offset", firstOffset);
    samples->getChildElement(2)->setAttribute("StartSamplePos", 100);
    library.writeSet(spec);
    NXInstrument streamer(4096, pool, nullptr, 8, true);
    const float before = NXSamplePool::getMemoryUsage();
    ASSERT_EQ(pool->addDB(library.writeConfig(spec.name, xml->toString()).getFullPathName().toStdString(), spec.name,
                          4096, &streamer),
              0);

    const NXSample* first = pool->getSample(spec.name, "Group6", 40, 0, 0);
    const NXSample* copy = pool->getSample(spec.name, "Group6", 40, 0, 1);
    const NXSample* laterStart = pool->getSample(spec.name, "Group6", 40, 0, 2);
    ASSERT_TRUE(first != nullptr && copy != nullptr && laterStart != nullptr);
    EXPECT_EQ(copy->data, first->data) << "the same frames are read once";
    EXPECT_EQ(copy->tail, first->tail);
    EXPECT_EQ(copy->headEnd, first->headEnd);
    EXPECT_EQ(copy->streamPos, first->streamPos);
    EXPECT_EQ(copy->headState, NXSample::headPreloaded);
    EXPECT_TRUE(copy->valid);
    EXPECT_EQ(copy->data[4095], zorvtest::fixtureValue(0, 4095, 0));
    EXPECT_NE(laterStart->data, first->data) << "another start reads other frames";
    EXPECT_EQ(laterStart->data[0], zorvtest::fixtureValue(0, 100, 0));
    EXPECT_EQ(laterStart->headEnd, 4196u);
    EXPECT_FLOAT_EQ(NXSamplePool::getMemoryUsage() - before, static_cast<float>(mib(3 * 4096 * 4)))
        << "the figure counts every sample's head, as before";
    pool->removeDB(spec.name);
    EXPECT_FLOAT_EQ(NXSamplePool::getMemoryUsage(), before);
}

namespace
{
// One way to spoil a set: the label shown when a check fails, the code addDB must return, and the
// function that puts the damage on disk.
struct DamagedSet
{
    const char* what;
    int code;
    // Writes the files its case needs. Cases expecting notADatabase write only the configuration,
    // as the loader gives up before it reaches the sample data.
    std::function<void(zorvtest::SampleSetFixture&, const SampleSetSpec&)> damage;
};

// Writes a good set, then replaces its configuration with one changed by the callback. The packed
// file stays intact, so a failure comes from the XML alone.
void writeWithXml(zorvtest::SampleSetFixture& library, const SampleSetSpec& spec,
                  const std::function<void(juce::XmlElement&)>& change)
{
    library.writeSet(spec);
    auto xml = zorvtest::SampleSetFixture::makeXml(spec);
    change(*xml);
    library.writeConfig(spec.name, xml->toString());
}

// Writes a good set, then changes one byte of its packed file, counted from the start of the given
// sample's header. Sample 7, byte 18, value 3 sets that sample's channel count to 3 and leaves the
// others as they were.
void writeWithPackedByte(zorvtest::SampleSetFixture& library, const SampleSetSpec& spec, int sample, int byte,
                         char value)
{
    library.writeSet(spec);
    auto packed = zorvtest::SampleSetFixture::makePackedFile(spec);
    static_cast<char*>(packed.getData())[zorvtest::SampleSetFixture::headerOffset(spec, sample) + byte] = value;
    library.getFolder().getChildFile(spec.name + ".pack").replaceWithData(packed.getData(), packed.getSize());
}

// The element stays owned by the root. An unknown tag gives null, which the callers do not test
// for, so they must pass tags that makeXml writes.
juce::XmlElement* section(juce::XmlElement& root, const char* tag)
{
    return root.getChildByName(tag);
}
} // namespace

// Each case is damaged, must fail with its code, is cleaned up and then loads as a good set. That
// last load shows that a failure leaves nothing behind to hinder a later attempt.
TEST_F(NXSamplePoolTest, EveryDamagedSetGivesItsCodeAndLeavesThePoolAsItWas)
{
    using F = zorvtest::SampleSetFixture;
    const DamagedSet cases[] = {
        { "missing configuration file", NXDBLoader::configMissing,
          [](F& l, const SampleSetSpec& s)
          {
              l.writeSet(s);
              l.configFile(s.name).deleteFile();
          } },
        { "configuration file is a folder", NXDBLoader::configMissing,
          [](F& l, const SampleSetSpec& s) { l.configFile(s.name).createDirectory(); } },
        { "no byte count", NXDBLoader::notADatabase,
          [](F& l, const SampleSetSpec& s) { l.writeRawConfig(s.name, "PERCT0RDb"); } },
        { "empty file", NXDBLoader::notADatabase, [](F& l, const SampleSetSpec& s) { l.writeRawConfig(s.name, ""); } },
        { "negative byte count", NXDBLoader::notADatabase,
          [](F& l, const SampleSetSpec& s) { l.writeRawConfig(s.name, "-5.PERCT0RDb"); } },
        { "huge byte count", NXDBLoader::notADatabase,
          [](F& l, const SampleSetSpec& s) { l.writeRawConfig(s.name, "99999999999.PERCT0RDb"); } },
        { "not ASCII", NXDBLoader::notADatabase,
          [](F& l, const SampleSetSpec& s) { l.writeRawConfig(s.name, juce::String::fromUTF8("4.PERC\xc3\xa9")); } },
        { "decodes to invalid UTF-8", NXDBLoader::notADatabase,
          [](F& l, const SampleSetSpec& s)
          {
              // The bytes 0xff and 0xfe cannot occur in UTF-8. toBase64Encoding puts the byte
              // count in front, so the text itself is well formed and only the decoded bytes are
              // wrong.
              const unsigned char bad[] = { '<', 'a', 0xff, 0xfe, '/', '>' };
              l.writeRawConfig(s.name, juce::MemoryBlock(bad, sizeof bad).toBase64Encoding());
          } },
        { "decodes to a NUL byte", NXDBLoader::notADatabase,
          [](F& l, const SampleSetSpec& s)
          {
              const char bad[] = { '<', 'a', 0, '/', '>' };
              l.writeRawConfig(s.name, juce::MemoryBlock(bad, sizeof bad).toBase64Encoding());
          } },
        { "not XML", NXDBLoader::notADatabase,
          [](F& l, const SampleSetSpec& s) { l.writeConfig(s.name, "DBConfigs, but not as XML"); } },
        { "another root", NXDBLoader::notADatabase,
          [](F& l, const SampleSetSpec& s) { l.writeConfig(s.name, "<Infos DBName=\"ZORVNk\"/>"); } },
        { "no DBName", NXDBLoader::nameMissing,
          [](F& l, const SampleSetSpec& s) { writeWithXml(l, s, [](auto& x) { x.removeAttribute("DBName"); }); } },
        { "DBName of another set", NXDBLoader::nameMissing,
          [](F& l, const SampleSetSpec& s)
          { writeWithXml(l, s, [](auto& x) { x.setAttribute("DBName", "ZORVBt"); }); } },
        { "no SampleConfigs", NXDBLoader::sectionMissing,
          [](F& l, const SampleSetSpec& s)
          { writeWithXml(l, s, [](auto& x) { x.removeChildElement(section(x, "SampleConfigs"), true); }); } },
        { "no CompactConfigs", NXDBLoader::sectionMissing,
          [](F& l, const SampleSetSpec& s)
          { writeWithXml(l, s, [](auto& x) { x.removeChildElement(section(x, "CompactConfigs"), true); }); } },
        { "zone of an unknown group", NXDBLoader::zoneWithoutGroup,
          [](F& l, const SampleSetSpec& s)
          {
              writeWithXml(l, s,
                           [](auto& x)
                           { section(x, "CycleConfigs")->getChildElement(3)->setAttribute("OwnerGroupID", 99); });
          } },
        { "sample of an unknown group", NXDBLoader::sampleUnreadable,
          [](F& l, const SampleSetSpec& s)
          {
              writeWithXml(l, s,
                           [](auto& x)
                           { section(x, "SampleConfigs")->getChildElement(2)->setAttribute("GroupName", "Nothing"); });
          } },
        { "sample of an unknown zone", NXDBLoader::sampleUnreadable,
          [](F& l, const SampleSetSpec& s)
          {
              writeWithXml(l, s,
                           [](auto& x)
                           { section(x, "SampleConfigs")->getChildElement(2)->setAttribute("CycleGroupID", 999); });
          } },
        { "cycle below none (a doubling companion would index before the zone)", NXDBLoader::sampleUnreadable,
          [](F& l, const SampleSetSpec& s) {
              writeWithXml(l, s,
                           [](auto& x) { section(x, "SampleConfigs")->getChildElement(2)->setAttribute("Cycle", -1); });
          } },
        { "cycle far beyond any zone", NXDBLoader::sampleUnreadable,
          [](F& l, const SampleSetSpec& s)
          {
              // This is the largest value a 32-bit int holds, so adding one to it would overflow.
              writeWithXml(l, s,
                           [](auto& x)
                           { section(x, "SampleConfigs")->getChildElement(2)->setAttribute("Cycle", 2147483647); });
          } },
        { "sample in an unlisted packed file", NXDBLoader::sampleUnreadable,
          [](F& l, const SampleSetSpec& s)
          {
              writeWithXml(
                  l, s,
                  [](auto& x)
                  { section(x, "SampleConfigs")->getChildElement(5)->setAttribute("CompactFileName", "other.pack"); });
          } },
        { "packed file outside the library", NXDBLoader::sampleUnreadable,
          [](F& l, const SampleSetSpec& s)
          {
              writeWithXml(l, s,
                           [](auto& x)
                           { section(x, "CompactConfigs")->setAttribute("CompactFileName1", "../ZORVNk.pack"); });
          } },
        { "no library folder in the settings", NXDBLoader::sampleUnreadable,
          [](F& l, const SampleSetSpec& s)
          {
              l.writeSet(s);
              zorvtest::removeSettings();
          } },
        { "missing packed file", NXDBLoader::sampleUnreadable,
          [](F& l, const SampleSetSpec& s)
          {
              l.writeSet(s);
              l.getFolder().getChildFile(s.name + ".pack").deleteFile();
          } },
        { "bad magic", NXDBLoader::sampleUnreadable,
          [](F& l, const SampleSetSpec& s) { writeWithPackedByte(l, s, 7, 3, 'X'); } },
        { "bad channel count", NXDBLoader::sampleUnreadable,
          [](F& l, const SampleSetSpec& s) { writeWithPackedByte(l, s, 7, 18, 3); } },
        { "bad sample width", NXDBLoader::sampleUnreadable,
          [](F& l, const SampleSetSpec& s) { writeWithPackedByte(l, s, 7, 19, 4); } },
        { "frame count beyond the file", NXDBLoader::sampleUnreadable,
          [](F& l, const SampleSetSpec& s) { writeWithPackedByte(l, s, 23, 26, 1); } },
        { "bad tag", NXDBLoader::sampleUnreadable,
          [](F& l, const SampleSetSpec& s) { writeWithPackedByte(l, s, 7, 31, 'M'); } },
        { "decoded XML not writable", NXDBLoader::xmlNotWritten,
          [](F& l, const SampleSetSpec& s)
          {
              l.writeSet(s);
              // Creating a file below this path turns the path itself into a folder with something
              // in it, so the loader cannot write its decoded XML there.
              zorvtest::productFolder().getChildFile(s.name + "_DBConfig.xml/keep").create();
          } },
    };
    const SampleSetSpec spec;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const float before = NXSamplePool::getMemoryUsage();
        const size_t groupsBefore = pool->getGroups().size();
        c.damage(library, spec);
        // Not add, which would write the set again and mend the damage before loading.
        EXPECT_EQ(addFile(library.configFile(spec.name), spec.name), c.code);
        EXPECT_EQ(pool->getReferenceCount(spec.name), 0);
        EXPECT_EQ(pool->getGroups().size(), groupsBefore);
        EXPECT_FLOAT_EQ(NXSamplePool::getMemoryUsage(), before);
        // Undoes what writing the set again may not: a folder in place of the configuration, the
        // removed settings, and a folder in place of the decoded XML. Two of these can be folders,
        // hence deleteRecursively.
        library.configFile(spec.name).deleteRecursively();
        library.writeLibrarySettings();
        zorvtest::productFolder().getChildFile(spec.name + "_DBConfig.xml").deleteRecursively();

        // The same set loads once it is mended.
        ASSERT_EQ(add(spec), 0);
        pool->removeDB(spec.name);
        // The case that makes a folder at this path needs the file of the case before it to be
        // gone.
        library.configFile(spec.name).deleteFile();
    }
}

// The sets come from the library generator and not from the fixture, so its files and reported
// counts are checked against the loader. All four stay loaded together, and the figure must return
// to its start once the last is removed.
TEST_F(NXSamplePoolTest, EverySetOfAGeneratedLibraryLoadsWithTheCountsTheGeneratorWrote)
{
    ZorvMakeOptions options;
    options.tagged = true;
    const auto reports = ZorvLibraryMaker::make(library.getFolder(), options);
    ASSERT_EQ(reports.size(), 4u);
    const float before = NXSamplePool::getMemoryUsage();
    for (const auto& report : reports)
    {
        SCOPED_TRACE(report.setName);
        ASSERT_TRUE(report.ok);
        const auto config = library.getFolder().getChildFile(ZorvDBConfig::fileNameFor(report.setName));
        ASSERT_EQ(addFile(config, report.setName), 0);
        const auto counts = countSet(report.setName);
        EXPECT_EQ(counts.groups, report.groups);
        EXPECT_EQ(counts.zones, report.zones);
        EXPECT_EQ(counts.samples, report.samples);
    }
    for (const auto& report : reports)
        pool->removeDB(report.setName);
    EXPECT_FLOAT_EQ(NXSamplePool::getMemoryUsage(), before);
}

// addDB asks the callback during the load and stops when it answers true. The rows cancel at the
// first question, after one and after 40; the last limit is far above the 192 samples, so that
// load runs to its end.
TEST_F(NXSamplePoolTest, ACancelledLoadStopsBeforeTheNextSampleAndLeavesThePoolAsItWas)
{
    // The owner is being destroyed: the load stops where it is and adds nothing.
    SampleSetSpec spec;
    spec.groups = 4;
    spec.notes = 12; // 192 samples, read by several threads
    const auto config = library.writeSet(spec);
    const float before = NXSamplePool::getMemoryUsage();
    struct Case
    {
        int answersBeforeCancel; // how many times the load is told to go on
        int code;
    };
    for (const Case row : { Case { 0, NXDBLoader::cancelled }, Case { 1, NXDBLoader::cancelled },
                            Case { 40, NXDBLoader::cancelled }, Case { 1000000, NXDBLoader::loaded } })
    {
        std::atomic<int> asked { 0 };
        // fetch_add returns the count before this call: with a limit of 1 the first question sees
        // 0 and goes on, the second sees 1 and stops. The counter is atomic because several
        // threads ask. Each may still ask once after the stop, so a limit of 40 allows up to 48
        // questions below.
        const int code = pool->addDB(config.getFullPathName().toStdString(), spec.name, 4096, &instrument,
                                     [&] { return asked.fetch_add(1) >= row.answersBeforeCancel; });
        EXPECT_EQ(code, row.code) << row.answersBeforeCancel;
        if (row.code == NXDBLoader::cancelled)
        {
            // Asked once per sample at most, and never again after the first "stop" per thread.
            EXPECT_LE(asked.load(), row.answersBeforeCancel + 8) << row.answersBeforeCancel;
            EXPECT_EQ(pool->getReferenceCount(spec.name), 0);
            EXPECT_FLOAT_EQ(NXSamplePool::getMemoryUsage(), before);
            EXPECT_EQ(countSet(spec.name).samples, 0);
        }
        else
        {
            EXPECT_EQ(countSet(spec.name).samples, spec.sampleCount());
            pool->removeDB(spec.name);
        }
    }
}

// The file to blame need not be the one passed to addDB: a spoiled pack is named although the
// configuration was the argument.
TEST_F(NXSamplePoolTest, AFailedLoadNamesTheFileAtFault)
{
    SampleSetSpec spec;
    const auto config = library.writeSet(spec);
    const auto pack = library.getFolder().getChildFile(spec.name + ".pack");
    struct Case
    {
        const char* what;
        std::function<void()> damage;
        juce::File atFault;
    };
    const Case cases[] = {
        { "missing configuration", [&] { config.deleteFile(); }, config },
        { "damaged configuration", [&] { config.replaceWithText("not a database"); }, config },
        { "damaged sample pack", [&] { pack.replaceWithText("RIFF"); }, pack },
    };
    for (const auto& c : cases)
    {
        library.writeSet(spec);
        ASSERT_EQ(add(spec), 0) << c.what;
        // A good load leaves the path empty, so the path read below comes from the failure that
        // follows and not from the case before.
        EXPECT_TRUE(pool->getLastProblemFile().isEmpty()) << c.what;
        // The set has to leave the pool before the damage, or addFile would find it loaded, raise
        // the count and return 0 without reading a file.
        pool->removeDB(spec.name);
        c.damage();
        EXPECT_NE(addFile(config, spec.name), 0) << c.what;
        EXPECT_EQ(pool->getLastProblemFile(), c.atFault.getFullPathName()) << c.what;
    }
}
