/*
 * Checks the parameter list as a table: each id is an index into its rows, and a row has a kind, a
 * range, names, flags and a default. The list is built around a bare instrument, so values go in
 * through setParameter and come back through getParameter with no processor or audio running.
 * Further tests cover the preferences that the constructor reads from the settings file and the
 * state it shares with the instrument. The expected counts and id ranges are written out by hand,
 * so adding, moving or retyping a row means changing them here as well.
 */
#include "params/QOMParameterList.h"
#include "TestEnvironment.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "params/QOMParamIds.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <set>

namespace
{
class QOMParameterListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list reads its preferences while it is constructed, so a settings file left by
        // another test has to go first.
        zorvtest::removeSettings();
        list = std::make_unique<QOMParameterList>(nullptr, &instrument, nullptr);
        list->initParams();
    }
    void TearDown() override { zorvtest::removeSettings(); }

    // Indexes and dereferences without a check, so the id must be from 0 to numParameters - 1 and
    // its row must exist.
    NXParam& param(int id) { return *list->params[static_cast<size_t>(id)]; }
    // Feeds the row's own reading back into its formatter, which therefore takes the value in the
    // row's unit, not normalised.
    juce::String text(int id) { return param(id).getParamText(list->getParameter(id)); }

    // Both ends are included: 0 to 324 covers 325 ids.
    template <class Predicate> int countIds(int first, int last, Predicate predicate)
    {
        int count = 0;
        for (int id = first; id <= last; ++id)
            count += predicate(param(id)) ? 1 : 0;
        return count;
    }

    // Declared before the list, which keeps a pointer to it, so that it is destroyed after the
    // list.
    NXInstrument instrument { 4096, NXSamplePool::getInstance(), nullptr };
    std::unique_ptr<QOMParameterList> list;
};

struct KindCounts
{
    int floats = 0, logs = 0, ints = 0, bools = 0;
};

KindCounts countKinds(const QOMParameterList& list, int count)
{
    KindCounts counts;
    for (int id = 0; id < count; ++id)
    {
        const NXParam* p = list.params[static_cast<size_t>(id)];
        // The logarithmic kind is asked first: a row that is both that and an NXParamFloat would
        // otherwise count as a plain float. A null row or one of another kind is counted nowhere,
        // so the totals would fall short.
        if (dynamic_cast<const NXParamFloatLog*>(p) != nullptr)
            ++counts.logs;
        else if (dynamic_cast<const NXParamFloat*>(p) != nullptr)
            ++counts.floats;
        else if (dynamic_cast<const NXParamInt*>(p) != nullptr)
            ++counts.ints;
        else if (dynamic_cast<const NXParamBool*>(p) != nullptr)
            ++counts.bools;
    }
    return counts;
}
} // namespace

TEST_F(QOMParameterListTest, EveryIdHasAParameterOfItsKind)
{
    for (int id = 0; id < NXParameterList::numParameters; ++id)
    {
        // Fatal, because param() on the next line would dereference a null row.
        ASSERT_NE(list->params[static_cast<size_t>(id)], nullptr) << id;
        EXPECT_EQ(param(id).id, id);
    }
    const auto all = countKinds(*list, NXParameterList::numParameters);
    // The four counts add up to all the rows, 171 + 8 + 179 + 104 = 462, so no row is of a fifth
    // kind. For the host it is 150 + 8 + 87 + 80 = 325.
    EXPECT_EQ(all.floats, 171);
    EXPECT_EQ(all.logs, 8);
    EXPECT_EQ(all.ints, 179);
    EXPECT_EQ(all.bools, 104);
    const auto host = countKinds(*list, NXParameterList::numHostParameters);
    EXPECT_EQ(host.floats, 150);
    EXPECT_EQ(host.logs, 8);
    EXPECT_EQ(host.ints, 87);
    EXPECT_EQ(host.bools, 80);
}

TEST_F(QOMParameterListTest, HostSees325ParametersOf218Automatable)
{
    // Pairs of first and last id, both included. The pairs below 325 hold 107 ids, which leaves
    // 325 - 107 = 218 automatable; the last pair is every id past the host's range.
    const std::vector<std::pair<int, int>> notAutomatable = {
        { 7, 7 },     { 13, 14 },   { 38, 38 },   { 40, 40 },   { 42, 45 },   { 52, 52 },   { 64, 64 },
        { 67, 69 },   { 71, 72 },   { 75, 82 },   { 107, 130 }, { 132, 132 }, { 135, 152 }, { 171, 204 },
        { 206, 206 }, { 281, 283 }, { 298, 298 }, { 319, 319 }, { 325, 461 },
    };
    std::set<int> expectedOff;
    for (auto [first, last] : notAutomatable)
        for (int id = first; id <= last; ++id)
            expectedOff.insert(id);

    EXPECT_EQ(NXParameterList::numHostParameters, 325);
    EXPECT_EQ(countIds(0, 324, [](const NXParam& p) { return p.automatable; }), 218);
    for (int id = 0; id < NXParameterList::numParameters; ++id)
        EXPECT_EQ(param(id).automatable, expectedOff.count(id) == 0) << id;
}

TEST_F(QOMParameterListTest, OnlyTransportAndSelectionIdsAreNotResettable)
{
    // The rows left out of a reset are 403 to 409 and 411; 410 sits between them and is reset.
    for (int id = 0; id < NXParameterList::numParameters; ++id)
        EXPECT_EQ(param(id).resettable, id < 403 || id == 410 || id > 411) << id;
}

TEST_F(QOMParameterListTest, ShortNamesAreUniqueAndFoundByName)
{
    // Two equal names would share one key, so a map as large as the table proves that they are
    // unique, even when case is ignored.
    ASSERT_EQ(list->nameMap.size(), static_cast<size_t>(NXParameterList::numParameters));
    for (int id = 0; id < NXParameterList::numParameters; ++id)
        EXPECT_EQ(list->nameMap.at(param(id).shortName.toLowerCase()), id);
    EXPECT_EQ(list->nameMap.at("m-capo"), QOMParamId::capo) << "the map holds the names in lower case";
}

TEST_F(QOMParameterListTest, IdsCarryTheirNames)
{
    // The names are compared letter by letter, uneven hyphens included, as in rows 172 and 173.
    // The tuners count down: 300 is string 6 and 305 is string 1.
    const std::vector<std::pair<int, const char*>> names = {
        { 0, "M-Mic 1 Vol" },
        { 3, "M-Pan" },
        { 15, "M-Capo" },
        { 299, "Sound Mode" },
        { 324, "M-Release Time" },
        { 300, "Str 6 Tuner" },
        { 305, "Str 1 Tuner" },
        { 417, "Open String 6" },
        { 326, "S-Chord Root 1" },
        { 374, "S-Chord Type 24" },
        { 83, "FX-EQ-Freq1" },
        { 90, "FX-EQ-Freq8" },
        { 172, "FX-Delay-Highcut-Enabled2" },
        { 173, "FX-Delay-HighcutEnabled3" },
        { 194, "FX-Delay-LowcutFreq6" },
        { 461, "Pedal-MT2-Treble" },
    };
    for (auto [id, name] : names)
        EXPECT_EQ(param(id).shortName, name) << id;
    EXPECT_EQ(param(300).fullText, "String 6 Tuner");
    // Only the first line is compared, since help text may follow it.
    EXPECT_EQ(param(417).fullText.upToFirstOccurrenceOf("\n", false, false), "Open String First - String 6");
}

TEST_F(QOMParameterListTest, FullTextsCarryTheirHelpLines)
{
    const auto empty = [](const NXParam& p) { return p.fullText.isEmpty(); };
    EXPECT_EQ(countIds(0, 461, empty), 131);
    // These ranges hold 93 + 1 + 37 = 131 ids, the same number as the empty texts in the whole
    // table. So every row in them has no full text and every row outside them has one.
    EXPECT_EQ(countIds(205, 297, empty) + countIds(325, 325, empty) + countIds(425, 461, empty), 131);
    EXPECT_EQ(countIds(0, 461, [](const NXParam& p) { return p.fullText.contains("\n*"); }), 35);
    EXPECT_TRUE(param(317).fullText.endsWith("\nWhen toggled on, more cycles will be available for each note."));
    for (int id = 321; id <= 324; ++id)
        EXPECT_TRUE(param(id).fullText.endsWith("\n")) << id;
    EXPECT_TRUE(param(40).fullText.startsWith(" Riff"));
}

TEST_F(QOMParameterListTest, SwitchesCarryTheirRegisteredRanges)
{
    const auto isBool = [](const NXParam& p) { return dynamic_cast<const NXParamBool*>(&p) != nullptr; };
    // 74 and 30 make up all 104 switches: a switch has a maximum of either 1 or -1, and no other.
    EXPECT_EQ(countIds(0, 461, [&](const NXParam& p) { return isBool(p) && p.maxValue == 1; }), 74);
    EXPECT_EQ(countIds(0, 461, [&](const NXParam& p) { return isBool(p) && p.maxValue == -1; }), 30);
    EXPECT_FLOAT_EQ(param(206).maxValue, 5);
}

TEST_F(QOMParameterListTest, DefaultsReadBackAndShowTheirTexts)
{
    // Each entry is an id, the value read back and the text shown. Some rows count from 0 but show
    // from 1, so 7 reads "8" in row 48. A switch that is off may hold 0 or -1, as rows 9 and 61
    // do.
    const std::vector<std::tuple<int, float, const char*>> cases = {
        { 0, 0.6f, "0.60" },    { 9, 0, "Off" },  { 15, 0, "0" },     { 3, 0, "0.00" },        { 412, 440, "440" },
        { 44, 1, "1" },         { 325, 0, "0" },  { 452, 0, "0.00" }, { 455, 0, "0.00" },      { 23, 500, "500.00" },
        { 414, 100, "100.00" }, { 60, 1, "On" },  { 61, -1, "Off" },  { 64, 0, "Off" },        { 210, 0, "Off" },
        { 430, -1, "Off" },     { 431, 1, "On" }, { 403, 0, "1" },    { 83, 1000, "1000.00" }, { 84, 20, "20.00" },
        { 48, 7, "8" },         { 237, 2, "3" },  { 300, 0, "0" },    { 324, 50, "50" },
    };
    for (auto [id, value, shown] : cases)
    {
        EXPECT_FLOAT_EQ(list->getParameter(id), value) << id;
        EXPECT_EQ(text(id), shown) << id;
    }
}

TEST_F(QOMParameterListTest, IdsOutsideTheTableChangeNothingAndReadZero)
{
    std::vector<float> before;
    for (int id = 0; id < NXParameterList::numParameters; ++id)
        before.push_back(list->getParameter(id));
    // -1 and 462 lie just outside the table's 0 to 461. The extremes of int catch a bounds check
    // that does arithmetic on the id first.
    for (int id : { -1, 462, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        list->setParameter(id, 1.0f);
        EXPECT_EQ(list->getParameter(id), 0.0f) << id;
    }
    for (int id = 0; id < NXParameterList::numParameters; ++id)
        EXPECT_EQ(list->getParameter(id), before[static_cast<size_t>(id)]) << id;
}

TEST_F(QOMParameterListTest, IdsWithoutACaseKeepTheirValue)
{
    // These rows exist and can be read, but setParameter has no branch for them, so the new value
    // is dropped and the default stays.
    list->setParameter(44, 0);
    list->setParameter(452, 7.5f);
    list->setParameter(325, 5);
    EXPECT_FLOAT_EQ(list->getParameter(44), 1);
    EXPECT_FLOAT_EQ(list->getParameter(452), 0);
    EXPECT_FLOAT_EQ(list->getParameter(325), 0);
}

TEST_F(QOMParameterListTest, SwitchesUseOneRuleAtExactlyHalf)
{
    // Row 61 starts at -1 where the other two start at 0, so the rule is tried on both ways of
    // storing a switch.
    for (int id : { 9, 61, 210 })
    {
        list->setParameter(id, 0.5f);
        EXPECT_TRUE(list->isOn(id)) << id;
        // What is read back equals what the host would get for 0.5, so a direct set and a host's
        // move agree at the edge.
        EXPECT_FLOAT_EQ(list->getParameter(id), param(id).deNormalize(0.5f)) << id;
        list->setParameter(id, 0.4999f);
        EXPECT_FALSE(list->isOn(id)) << id;
        EXPECT_FLOAT_EQ(param(id).deNormalize(0.4999f), 0) << id;
        // Far beyond what an int can hold, so the comparison has to be made on the float.
        list->setParameter(id, 1e30f);
        EXPECT_TRUE(list->isOn(id)) << id;
    }
}

TEST_F(QOMParameterListTest, ValuesAreBoundedByTheirRowWhereTheyAreSet)
{
    // Each entry is an id, the value set and the value read. Whole-number rows drop the fraction
    // towards zero, so -1.5 becomes -1 and -0.9 becomes 0, not -1. Past either end a value takes
    // the nearest end: 40 reads 11 in row 15.
    const std::vector<std::tuple<int, float, float>> cases = {
        { 300, -1.5f, -1 },   { 300, -0.9f, 0 }, { 32, 2.9f, 2 }, { 3, 250, 100 }, { 3, -1000, -100 },
        { 15, 40, 11 },       { 15, -3, 0 },     { 412, 0, 430 }, { 413, 1, 32 },  { 83, 0, 20 },
        { 83, 25000, 20000 }, { 411, 99, 15 },   { 403, 24, 23 }, { 206, 9, 5 },   { 414, 150, 100 },
        { 376, 3, 3 },        { 400, 7, 3 },     { 23, 10, 60 },
    };
    for (auto [id, set, read] : cases)
    {
        list->setParameter(id, set);
        EXPECT_FLOAT_EQ(list->getParameter(id), read) << id << " set to " << set;
    }
}

TEST_F(QOMParameterListTest, ValuesThatAreNotNumbersAreIgnored)
{
    // These are refused, not bounded: infinity does not become the top of the range. NaN compares
    // false with both limits, so an ordinary clamp would let it through. One float row and one
    // whole-number row are tried.
    for (float bad : { std::nanf(""), std::numeric_limits<float>::infinity() })
    {
        list->setParameter(0, bad);
        list->setParameter(15, bad);
    }
    EXPECT_FLOAT_EQ(list->getParameter(0), 0.6f);
    EXPECT_FLOAT_EQ(list->getParameter(15), 0);
}

TEST_F(QOMParameterListTest, MillisecondAndPercentRowsKeepTheirOwnUnits)
{
    list->setParameter(23, 250);
    list->setParameter(414, 50);
    // Row 23 is set in milliseconds but kept in seconds, and row 414 is set in percent but kept as
    // a fraction; getParameter multiplies by 1000 and 100 on the way out. Code that reads the
    // field directly must use the kept unit.
    EXPECT_FLOAT_EQ(dynamic_cast<NXParamFloat&>(param(23)).value, 0.25f);
    EXPECT_FLOAT_EQ(dynamic_cast<NXParamFloat&>(param(414)).value, 0.5f);
    EXPECT_FLOAT_EQ(list->getParameter(23), 250);
    EXPECT_FLOAT_EQ(list->getParameter(414), 50);
}

TEST_F(QOMParameterListTest, PanTurnsTheFarSideDown)
{
    // Each entry is the pan, the left gain and the right gain. Only the side away from the pan
    // loses level, by a hundredth for each step: 50 gives 1 - 50 / 100 = 0.5 on the left, and the
    // right stays at 1.
    const std::vector<std::tuple<float, float, float>> cases = { { 0, 1, 1 }, { 50, 0.5f, 1 }, { -100, 1, 0 } };
    for (auto [pan, left, right] : cases)
    {
        list->setParameter(3, pan);
        EXPECT_FLOAT_EQ(list->leftPanGain.readValue(), left) << pan;
        EXPECT_FLOAT_EQ(list->rightPanGain.readValue(), right) << pan;
    }
}

TEST_F(QOMParameterListTest, HostReachesTheTopOfEveryIntegerRange)
{
    for (int id = 0; id < NXParameterList::numHostParameters; ++id)
        if (dynamic_cast<NXParamInt*>(&param(id)) != nullptr)
            EXPECT_FLOAT_EQ(param(id).deNormalize(1.0f), param(id).maxValue) << id;
}

TEST_F(QOMParameterListTest, ConstructionFillsTheSharedState)
{
    int assigned = 0;
    // The map goes from a controller number to a parameter id, and a negative entry means
    // unassigned. The count shows that the five checked below are the only ones.
    for (int slot : list->controllerMap)
        assigned += slot >= 0 ? 1 : 0;
    EXPECT_EQ(assigned, 5);
    EXPECT_EQ(list->controllerMap[3], 16);
    EXPECT_EQ(list->controllerMap[5], 17);
    EXPECT_EQ(list->controllerMap[11], 2);
    EXPECT_EQ(list->controllerMap[14], 3);
    EXPECT_EQ(list->controllerMap[68], 307);
    EXPECT_EQ(list->learnSlot, -1);
    EXPECT_EQ(list->presetName, "Preset");

    EXPECT_EQ(instrument.velocityThresholds, (std::vector<int> { 95, 63, 31 }));
    // The instrument points into the list's array and has no copy, so a channel changed there
    // reaches it at once, and the pointer holds only while the list lives.
    EXPECT_EQ(instrument.midiChannelMap, list->stringChannels.data());
    // About 0.167, the middle of the first of three equal parts of the range from 0 to 1.
    EXPECT_FLOAT_EQ(list->savedPlayModeNormalised, 0.5f / 3);
    EXPECT_FLOAT_EQ(list->savedAutoLegatoNormalised, 0.5f / 3);
    EXPECT_EQ(list->seqDefaultVelocity, 90);
    EXPECT_TRUE(list->tabPath.endsWith("/Welcome to Ziruvi Zad Odorud.gpx"));

    EXPECT_EQ(list->getGlobalPresetManager().getExtensions()[0], "zorvstate");
    EXPECT_EQ(list->sampleTuneManagers.size(), 3u);
    EXPECT_EQ(list->fxPresetManagers[2]->getExtensions()[0], "fxechostate");
    struct Manager
    {
        NXPresetManager* manager;
        const char* title;
        PresetType kind;
    };
    for (const auto& [manager, title, kind] : {
             Manager { list->globalPresetManager.get(), "Presets", PresetGlobal },
             Manager { list->sampleTuneManagers[1].get(), "Samples", PresetTune },
             Manager { list->fxPresetManagers[0].get(), "FX-Comp", PresetFXComp },
             Manager { list->fxPresetManagers[1].get(), "FX-EQ", PresetFXEQ },
             Manager { list->fxPresetManagers[2].get(), "FX-Echo", PresetFXEcho },
             Manager { list->fxPresetManagers[3].get(), "FX-Reverb", PresetFXReverb },
             Manager { list->riffManager.get(), "Riffer", PresetRiff },
             Manager { list->chordBankManager.get(), "Strummer - Chord", PresetChord },
             Manager { list->patternManager.get(), "Strummer - Pattern", PresetPattern },
             Manager { list->ampPresetManager.get(), "Amp", PresetAmp },
         })
    {
        EXPECT_EQ(manager->title, title);
        EXPECT_EQ(manager->getPresetType(), kind) << title;
        // There are three sample managers of the tune kind, so a lookup by that kind cannot stand
        // for a particular one.
        if (kind != PresetTune)
            EXPECT_EQ(list->getPresetManager(kind), manager) << title;
    }
    EXPECT_EQ(list->getPresetManager(PresetFXChain), nullptr);
}

TEST_F(QOMParameterListTest, PreferencesTakeTheirDefaultsWithoutASettingsFile)
{
    EXPECT_TRUE(list->dialogsOnTop);
    EXPECT_FALSE(list->animationOff);
    EXPECT_EQ(list->keyboardSkinIndex, 2);
    EXPECT_TRUE(list->riffExportHumanize);
    EXPECT_TRUE(list->riffAutoScroll);
    EXPECT_TRUE(list->riffHasAuxDisplay);
    EXPECT_EQ(list->riffNoteDisplayIndex, 1);
    // Channels are kept from 0, so the 5 at index 0 is MIDI channel 6.
    EXPECT_EQ(list->stringChannels, (std::array<int, 6> { 5, 4, 3, 2, 1, 0 }));
    EXPECT_EQ(list->exportMode, 1);
    EXPECT_FALSE(list->exportByChannel);
    EXPECT_FALSE(list->midiGuitarModeOn);
    EXPECT_FALSE(list->midiOut);
}

TEST_F(QOMParameterListTest, PreferencesComeFromTheSettingsFile)
{
    // The words true and false are read in either case. "no" is neither, so the scroll setting
    // keeps its default.
    juce::StringPairArray keys;
    keys.set("DlgAlwaysOnTop", "FALSE");
    keys.set("AnimationEnabled", "false");
    keys.set("KBSkin", "control keys");
    keys.set("riffNoteDisp", "Velocity");
    keys.set("riffAutoScroll", "no");
    keys.set("midiGuitarChannel3", "16");
    keys.set("midiGuitarChannel6", "1");
    keys.set("midiExportMode", "Channel");
    keys.set("midiGuitarMode", "true");
    keys.set("midiOut", "TRUE");
    zorvtest::writeSettings("info", keys);
    // initParams is not called here: the constructor alone must have read the file.
    QOMParameterList fromFile(nullptr, &instrument, nullptr);

    EXPECT_FALSE(fromFile.dialogsOnTop);
    // The file says whether animation is enabled, the field whether it is off, so the value is
    // turned round.
    EXPECT_TRUE(fromFile.animationOff);
    EXPECT_EQ(fromFile.keyboardSkinIndex, 1);
    EXPECT_EQ(fromFile.riffNoteDisplayIndex, 3);
    EXPECT_TRUE(fromFile.riffAutoScroll);
    // String n is at index 6 - n, and its channel is stored one lower: channel 16 for string 3
    // puts 15 at index 3, and channel 1 for string 6 puts 0 at index 0.
    EXPECT_EQ(fromFile.stringChannels, (std::array<int, 6> { 0, 4, 3, 15, 1, 0 }));
    EXPECT_EQ(fromFile.exportMode, 0);
    EXPECT_TRUE(fromFile.exportByChannel);
    EXPECT_TRUE(fromFile.midiGuitarModeOn);
    EXPECT_TRUE(fromFile.midiOut);
}

TEST_F(QOMParameterListTest, ChannelTextsOutsideOneToSixteenKeepTheDefault)
{
    for (const char* bad : { "17", "0", "abc", "", "KeyNotFound" })
    {
        // readPreferences takes the lookup as a function, so texts can be tried without a file.
        // "KeyNotFound" is the answer for an absent key.
        list->readPreferences(
            [&](const juce::String& key)
            { return key == "midiGuitarChannel3" ? juce::String(bad) : juce::String("KeyNotFound"); });
        EXPECT_EQ(list->stringChannels[3], 2) << bad;
    }
}

TEST_F(QOMParameterListTest, EveryNamedIdIsTheTableRowOfItsShortName)
{
    std::set<int> named;
    for (const auto& entry : QOMParamId::all)
    {
        // Fatal, because param() below indexes the table with this id.
        ASSERT_TRUE(list->isParameterId(entry.id)) << entry.shortName;
        EXPECT_EQ(param(entry.id).shortName, juce::String(entry.shortName)) << "id " << entry.id;
        // insert reports false for an id already in the set, which catches two names for one row.
        // Rows without a named id are allowed.
        EXPECT_TRUE(named.insert(entry.id).second) << "id " << entry.id << " has two names";
    }
}
