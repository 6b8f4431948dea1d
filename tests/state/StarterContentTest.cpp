// The starter content that run.sh installs (resources/starter): every file loads through the
// product's own loaders, and an instance started on a fresh installation has patterns to play, a
// chord bank, riffs and presets for every head in its lists.

#include "TestEnvironment.h"
#include "base/LocalAppInfo.h"
#include "base/NXSafeXml.h"
#include "music/NXConstants.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include "state/NXPatternFile.h"
#include <gtest/gtest.h>
#include <set>

namespace
{
namespace id = QOMParamId;

juce::File starterFolder()
{
    return juce::File(ZORV_TEST_DATA_DIR).getChildFile("../../resources/starter/Norvox");
}

// One installation and one loaded processor serve all tests here, so what a test loads is still in
// place for the next one. The test of the new instance reads the state as it is after the start
// and therefore has to run before those that load chords or presets.
class StarterContentTest : public ::testing::Test
{
protected:
    // The settings are cleared first, so that no stored folder leads the instance elsewhere. The
    // files must be in place before the processor is built, and the wait keeps the tests from
    // reading a state that is still loading.
    static void SetUpTestSuite()
    {
        zorvtest::removeSettings();
        // As run.sh installs it: the whole tree into the maker folder, where the instance looks.
        for (const auto& file : starterFolder().findChildFiles(juce::File::findFiles, true))
        {
            const auto target = zorvtest::makerFolder().getChildFile(file.getRelativePathFrom(starterFolder()));
            target.getParentDirectory().createDirectory();
            ASSERT_TRUE(file.copyFileTo(target)) << target.getFullPathName();
            // Only copied files are noted, so the teardown deletes just what was put there.
            installed().add(target.getFullPathName());
        }
        processor = new Zorv3AudioProcessor();
        processor->waitUntilLoaded();
    }

    // The processor goes first, so that nothing of it is left to use the files while they are
    // deleted. The folders made for them stay.
    static void TearDownTestSuite()
    {
        delete processor;
        processor = nullptr;
        for (const auto& path : installed())
            juce::File(path).deleteFile();
        zorvtest::removeSettings();
    }

    static juce::StringArray& installed()
    {
        static juce::StringArray paths;
        return paths;
    }

    // The extension is compared with the end of the path in any case. It needs its dot, which
    // callers put in front when they take the extension from a manager.
    static juce::Array<juce::File> installedWith(const juce::String& extension)
    {
        juce::Array<juce::File> files;
        for (const auto& path : installed())
            if (path.endsWithIgnoreCase(extension))
                files.add(juce::File(path));
        return files;
    }

    QOMParameterList& list() { return processor->getParameterList(); }

    static Zorv3AudioProcessor* processor;
};

Zorv3AudioProcessor* StarterContentTest::processor = nullptr;

TEST_F(StarterContentTest, ANewInstanceStartsWithEightPatternsToPlayAndTheCommonChords)
{
    for (int slot = 0; slot < 8; ++slot)
    {
        const auto pattern = list().patternCopy(slot);
        EXPECT_EQ(pattern.name, "Default" + juce::String(slot + 1));
        EXPECT_GE(pattern.notes.size(), 5u) << "slot " << slot + 1 << " plays nothing";
        EXPECT_EQ(pattern.author, "Kestro");
    }
    // The strum keys C1 to B2: a major chord on each key of the lower octave, minor an octave up.
    for (int slot = 0; slot < 24; ++slot)
    {
        // Slot 14, for example, has to hold root 14 % 12 = 2 and type 1, a minor chord.
        EXPECT_EQ(static_cast<int>(list().getParameter(id::firstChordRoot + slot)), slot % 12) << "slot " << slot;
        EXPECT_EQ(static_cast<int>(list().getParameter(id::firstChordType + slot)), slot < 12 ? 0 : 1)
            << "slot " << slot;
    }
    EXPECT_EQ(list().chordFile.name, "Default");
}

TEST_F(StarterContentTest, EveryBrowserAndPresetBarHasEntries)
{
    // The counts are lower limits, so further starter files do not break the test.
    const std::vector<std::pair<PresetType, size_t>> atLeast {
        { PresetGlobal, 6 },   { PresetAmp, 6 },   { PresetFXComp, 2 },   { PresetFXEQ, 2 }, { PresetFXEcho, 2 },
        { PresetFXReverb, 2 }, { PresetChord, 4 }, { PresetPattern, 16 }, { PresetRiff, 4 }
    };
    for (const auto& [kind, count] : atLeast)
    {
        auto* manager = list().getPresetManager(kind);
        ASSERT_NE(manager, nullptr);
        manager->refreshContent();
        EXPECT_GE(manager->getPresetList().size(), count) << manager->title;
    }
}

// Goes through the files copied at set-up and not through a manager's list: a list leaves out
// files that do not parse, and a damaged one would go unnoticed.
TEST_F(StarterContentTest, EveryPatternChordBankAndRiffFileReads)
{
    for (const auto& file : installedWith(NXPatternFile::extension))
    {
        const auto document = NXSafeXml::parseFile(file, NXPatternFile::maxFileBytes);
        ASSERT_NE(document, nullptr) << file.getFullPathName();
        NXSEQPattern pattern;
        EXPECT_TRUE(NXPatternFile::read(*document, pattern).wasOk()) << file.getFullPathName();
        EXPECT_FALSE(pattern.notes.empty()) << file.getFullPathName();
    }
    for (const auto& file : installedWith(NXChordFile::extension))
    {
        NXChordFile record;
        // A bank is named by its folder and its name without extension, so the path is taken apart
        // here.
        record.folder = file.getParentDirectory().getFullPathName();
        record.name = file.getFileNameWithoutExtension();
        EXPECT_TRUE(list().loadChords(record).wasOk()) << file.getFullPathName();
    }
    const auto riffs = installedWith(".griff");
    EXPECT_GE(riffs.size(), 4);
    for (const auto& file : riffs)
    {
        NXRiff riff;
        ASSERT_TRUE(QOMParameterList::readRiffFile(file, riff).wasOk()) << file.getFullPathName();
        EXPECT_TRUE(riff.hasNotes()) << file.getFullPathName();
    }
}

TEST_F(StarterContentTest, EveryHeadHasAGlobalAndAnAmpPreset)
{
    for (const auto kind : { PresetGlobal, PresetAmp })
    {
        auto* manager = list().getPresetManager(kind);
        std::set<int> heads;
        for (const auto& file : installedWith("." + manager->getExtensions()[0]))
        {
            // Resets the parameters before each file. Otherwise a preset that names no head would
            // be counted with the head of the preset before it.
            list().initParams();
            ASSERT_TRUE(manager->loadPreset(file.getFullPathName())) << manager->getLoadError();
            heads.insert(static_cast<int>(list().getParameter(id::ampTypeIndex)));
        }
        // Comparing whole sets catches a head without a preset as well as an index outside 0 to 5.
        EXPECT_EQ(heads, (std::set<int> { 0, 1, 2, 3, 4, 5 })) << manager->title;
    }
}

TEST_F(StarterContentTest, EveryEffectPresetTurnsItsEffectOn)
{
    const std::vector<std::pair<PresetType, int>> kinds { { PresetFXComp, id::compressorOn },
                                                          { PresetFXEQ, id::eqOn },
                                                          { PresetFXEcho, id::delayOn },
                                                          { PresetFXReverb, id::reverbOn } };
    for (const auto& [kind, toggle] : kinds)
    {
        auto* manager = list().getPresetManager(kind);
        const auto files = installedWith("." + manager->getExtensions()[0]);
        EXPECT_GE(files.size(), 2) << manager->title;
        for (const auto& file : files)
        {
            // Switches the effect off before each load, so that a positive value afterwards can
            // only come from the preset.
            list().setParameter(toggle, -1.0f);
            ASSERT_TRUE(manager->loadPreset(file.getFullPathName())) << manager->getLoadError();
            EXPECT_GT(list().getParameter(toggle), 0.0f) << file.getFullPathName();
        }
    }
}

TEST_F(StarterContentTest, AGlobalPresetNamesNoFolderOfTheMachineThatWroteIt)
{
    for (const auto& file : installedWith(".zorvstate"))
    {
        // Searches the raw text, so that every row and attribute is covered. A value that starts
        // with a slash is an absolute path, and a saved state normally has a Tab-Path row, which a
        // starter preset must not have.
        const auto text = file.loadFileAsString();
        EXPECT_FALSE(text.contains("Tab-Path")) << file.getFullPathName();
        EXPECT_FALSE(text.contains("Path=\"/")) << file.getFullPathName();
        EXPECT_FALSE(text.contains("Value=\"/")) << file.getFullPathName();
    }
}
} // namespace
