// The preset managers: folder scans, the flat list, selection, steps, new and moved files, and the
// messages the browsers receive.

#include "state/NXPresetManager.h"
#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "base/NXProperty.h"
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// Keeps the action messages in the order they arrive, so that a test can compare a whole sequence
// with one StringArray.
struct Recorder : juce::ActionListener
{
    void actionListenerCallback(const juce::String& message) override { messages.add(message); }
    juce::StringArray messages;
};

// Gives each test a temporary folder of its own as the preset folder and clears the stored
// settings before and after, so that neither files nor keys carry over. A test mostly writes its
// files first, then builds a manager over them and compares the flat list or the messages.
class PresetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zorvtest::removeSettings();
        // createTempFile only picks a free name and creates nothing, so the folder has to be made
        // before a file goes in.
        root = juce::File::createTempFile("presets");
        root.createDirectory();
    }
    void TearDown() override
    {
        root.deleteRecursively();
        zorvtest::removeSettings();
    }

    /** A manager of a kind whose folder is the test folder, as the browser points one at a folder. */
    std::unique_ptr<NXPresetManager> manager(PresetType kind, const char* wildcard)
    {
        // The scan happens here: files written before this call are listed, later ones come in
        // through fileCreated or refreshContent. The flat list is built from the tree, so the
        // refresh has to follow the fill.
        auto made = std::make_unique<NXPresetManager>(nullptr, "Me", "Title", wildcard, kind);
        made->fillTreeNode(made->rootNode, root.getFullPathName(), false);
        made->refreshPresetList();
        made->addActionListener(&recorder);
        return made;
    }

    // Makes the parent folders as needed and overwrites a file already there. The default text is
    // an empty but well-formed element, because a file that is not XML would not be listed.
    juce::File write(const juce::String& relative, const juce::String& text = "<amp/>")
    {
        auto file = root.getChildFile(relative);
        file.getParentDirectory().createDirectory();
        file.replaceWithText(text);
        return file;
    }

    // Reduces a list to its names in list order, so that one comparison checks both content and
    // order.
    static juce::StringArray names(const std::vector<PresetInfo>& list)
    {
        juce::StringArray result;
        for (const auto& info : list)
            result.add(info.name);
        return result;
    }

    // Action messages are delivered through the message loop and not during the call that sends
    // them, so the loop is pumped first. Taking the messages also empties the recorder: each call
    // covers the time since the previous one, and a bare call drops what the set-up sent.
    juce::StringArray messages()
    {
        zorvtest::pumpMessages();
        auto taken = recorder.messages;
        recorder.messages.clear();
        return taken;
    }

    juce::File root;
    Recorder recorder;
};

// Each file stands for one rule of the filter. The extension matches in any case, so a2.GAMP is
// in; x.gamp.bak, the foreign extension and plain.gamp, whose text is not XML, stay out.
TEST_F(PresetManagerTest, ListsMatchingXmlFilesByNameIgnoringCase)
{
    write("b.gamp");
    write("A.gamp", "<amp Rating=\"-3\"/>");
    write("a2.GAMP", "<amp Rating=\"4stars\" Author=\"Ann\"/>");
    write("plain.gamp", "just some text");
    write("x.gamp.bak");
    write("other.fxcompstate", "<Compressor/>");
    auto amps = manager(PresetAmp, "*.gamp");
    const auto list = amps->getPresetList();
    EXPECT_EQ(names(list), juce::StringArray("A", "a2", "b"));
    EXPECT_EQ(list[0].rating, 0.0f) << "a negative rating lists as 0";
    // The rating is read from the leading number of its text, so 4stars gives 4.
    EXPECT_EQ(list[1].rating, 4.0f);
    EXPECT_EQ(list[1].author, "Ann");
    EXPECT_TRUE(amps->isWantedFile(juce::File("/x/y.GAMP")));
    EXPECT_FALSE(amps->isWantedFile(juce::File("/x/y.gamp.bak")));
    EXPECT_GT(list[2].modificationTime, 0);
}

// updatePresetInfo is static and fills a record straight from a file, without a manager or a scan.
// The riff and the pattern name no tempo, and the riff no measure count, so 60 and 1 are what a
// record holds when those attributes are absent.
TEST_F(PresetManagerTest, RecordsTakeTheAttributesOfTheirKind)
{
    write("r.griff", "<Riff Key=\"E\" Chord=\"Em\"/>");
    write("s.strumseq", "<Pattern Quantize=\"1/8\"/>");
    write("g.zorvstate", "<QEF_STATE Lib=\"Neck\" Dist=\"Metal\" Type=\"Lead\"/>");
    PresetInfo riff, pattern, global;
    NXPresetManager::updatePresetInfo(riff, root.getChildFile("r.griff"));
    NXPresetManager::updatePresetInfo(pattern, root.getChildFile("s.strumseq"));
    NXPresetManager::updatePresetInfo(global, root.getChildFile("g.zorvstate"));
    EXPECT_EQ(riff.bpm, 60);
    EXPECT_EQ(riff.measures, 1);
    EXPECT_EQ(riff.chord, "Em");
    EXPECT_EQ(pattern.bpm, 60);
    EXPECT_EQ(pattern.quantize, "1/8");
    EXPECT_EQ(global.lib, "Neck");
    EXPECT_EQ(global.dist, "Metal");
    EXPECT_TRUE(global.usable);
}

// The flat list comes from a walk over the tree: a folder's own files by name, then its subfolders
// by name, each finished before the next. Here w lies in the root, x and y in Acoustic, z in Blues
// and s in Blues/Slow.
TEST_F(PresetManagerTest, TheListHoldsEachFolderBeforeItsSubFolders)
{
    write("w.gamp");
    write("Blues/z.gamp");
    write("Acoustic/y.gamp");
    write("Acoustic/x.gamp");
    write("Blues/Slow/s.gamp");
    auto amps = manager(PresetAmp, "*.gamp");
    EXPECT_EQ(names(amps->getPresetList()), juce::StringArray("w", "x", "y", "z", "s"));

    // The path is relative to the node, may span several levels and matches in any case; the node
    // found keeps the name the folder has on disk.
    const auto [index, slow] = amps->rootNode.findNode("blues/SLOW");
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(slow->name, "Slow");
    EXPECT_EQ(amps->findTreeNode(root.getFullPathName()).second, &amps->rootNode);
    EXPECT_EQ(amps->findTreeNode("/elsewhere/Blues").first, -1) << "a folder outside the kind folder";
    EXPECT_EQ(names(amps->getPresets(root.getChildFile("Acoustic").getFullPathName())), juce::StringArray("x", "y"));

    // Parents stay valid after a rescan and in a copy of the tree.
    amps->refreshContent();
    // The nodes hold their children by value and point back at their parent, so a copy puts every
    // node at a new address. A parent pointer copied as it stands would still lead into the first
    // tree, which is why both trees are walked.
    const auto copy = amps->rootNode;
    for (const FileTreeNode* tree : { static_cast<const FileTreeNode*>(&amps->rootNode), &copy })
        for (const auto& child : tree->children)
        {
            EXPECT_EQ(child.parent, tree);
            for (const auto& grandChild : child.children)
                EXPECT_EQ(grandChild.parent, &child);
        }
}

TEST_F(PresetManagerTest, AFolderLinkedIntoItselfEndsTheScan)
{
    write("Loop/a.gamp");
    // The link Loop/again leads back to Loop, so a scan that simply followed it would go on to
    // again/again without end. The single entry expected below also shows that the file is not
    // listed a second time through the link.
    ASSERT_EQ(symlink(root.getChildFile("Loop").getFullPathName().toRawUTF8(),
                      root.getChildFile("Loop/again").getFullPathName().toRawUTF8()),
              0);
    auto amps = manager(PresetAmp, "*.gamp");
    EXPECT_EQ(names(amps->getPresetList()), juce::StringArray("a"));
}

// A stored value of KEYNOTFOUND counts as no path. The manager then takes the default folder of
// its kind and writes that path into the settings, where the next manager finds it.
TEST_F(PresetManagerTest, FindsItsFolderInTheSettingsOrWritesTheDefaultBack)
{
    juce::StringPairArray keys;
    keys.set("AmpPath", "KEYNOTFOUND");
    zorvtest::writeSettings("info", keys);
    NXPresetManager amps(nullptr, "Me", "Amp", "*.gamp", PresetAmp);
    const auto expected = zorvtest::makerFolder().getChildFile("AMP/Guitar").getFullPathName();
    EXPECT_EQ(amps.rootNode.path, expected);
    EXPECT_EQ(NXProperty::readKey("info", "ZORV", "AmpPath").toString(), expected);
    EXPECT_TRUE(amps.getPresetList().empty());
    // With an empty list the current record still holds defaults: a file called Preset with the
    // extension of the kind, the author given to the constructor and a category.
    const auto current = amps.getCurrentInfo();
    EXPECT_EQ(current.path, expected + "/Preset.gamp");
    EXPECT_EQ(current.author, "Me");
    EXPECT_EQ(current.category, "Rock");

    keys.set("AmpPath", root.getFullPathName());
    zorvtest::writeSettings("info", keys);
    // The file has to exist before the second manager, whose constructor does the scan; no refresh
    // follows.
    write("one.gamp");
    NXPresetManager stored(nullptr, "Me", "Amp", "*.gamp", PresetAmp);
    EXPECT_EQ(names(stored.getPresetList()), juce::StringArray("one"));
}

TEST_F(PresetManagerTest, ManagersSharingOneReadingOfTheSettingsFindTheirFoldersAsAlone)
{
    juce::StringPairArray keys;
    keys.set("ChordPath", root.getFullPathName());
    zorvtest::writeSettings("info", keys);
    write("open.chords");
    // Taken before any manager exists, so this reading holds ChordPath but no AmpPath, even after
    // AmpPath has been written to the file.
    const auto reading = NXProperty::readFile("info", "ZORV");
    const auto expected = zorvtest::makerFolder().getChildFile("AMP/Guitar").getFullPathName();
    // The second amp manager's reading predates the first one's write-back: it writes the same.
    for (int k = 0; k < 2; ++k)
    {
        NXPresetManager amps(nullptr, "Me", "Amp", "*.gamp", PresetAmp, reading);
        EXPECT_EQ(amps.rootNode.path, expected);
        EXPECT_EQ(NXProperty::readKey("info", "ZORV", "AmpPath").toString(), expected);
    }
    // The chord manager finds its folder through the same old reading, and the ChordPath on disk
    // has to survive the two writes of AmpPath.
    NXPresetManager banks(nullptr, "Me", "Chords", "*.chords", PresetChord, reading);
    EXPECT_EQ(names(banks.getPresetList()), juce::StringArray("open"));
    EXPECT_EQ(NXProperty::readKey("info", "ZORV", "ChordPath").toString(), root.getFullPathName());
}

// A stored path is treated differently from a missing key: when its folder does not exist, the
// manager works in the default folder but leaves the key alone. The test depends on the old folder
// never being created.
TEST_F(PresetManagerTest, AFolderThatIsGoneGivesWayToTheDefaultAndStaysInTheSettings)
{
    // The data folder moved, or a home was copied: the key still names the old place.
    const auto gone = root.getChildFile("old-home/Norvox/Chord Banks").getFullPathName();
    juce::StringPairArray keys;
    keys.set("ChordPath", gone);
    zorvtest::writeSettings("info", keys);
    NXPresetManager banks(nullptr, "Me", "Chords", "*.chords", PresetChord);
    EXPECT_EQ(banks.rootNode.path, zorvtest::makerFolder().getChildFile("Chord Banks").getFullPathName());
    EXPECT_EQ(NXProperty::readKey("info", "ZORV", "ChordPath").toString(), gone)
        << "an unplugged drive comes back: its folder is not forgotten";
}

TEST_F(PresetManagerTest, AFolderOutsideTheDataFolderIsSaidOnce)
{
    // The capture has to be in place before the first manager is built, because the notice is
    // logged during construction.
    zorvtest::CapturedLog log;
    const auto elsewhere = root.getChildFile("other-disk/Chord Banks");
    ASSERT_TRUE(elsewhere.createDirectory());
    juce::StringPairArray keys;
    keys.set("ChordPath", elsewhere.getFullPathName());
    zorvtest::writeSettings("info", keys);
    NXPresetManager banks(nullptr, "Me", "Chords", "*.chords", PresetChord);
    NXPresetManager again(nullptr, "Me", "Chords", "*.chords", PresetChord);
    EXPECT_EQ(banks.rootNode.path, elsewhere.getFullPathName()) << "a folder the user chose is kept";
    ASSERT_EQ(log.lines.size(), 1) << log.lines.joinIntoString("\n");
    EXPECT_TRUE(log.lines[0].contains(elsewhere.getFullPathName()) && log.lines[0].contains("outside the data folder"));
}

TEST_F(PresetManagerTest, StepsWrapAroundTheList)
{
    auto empty = manager(PresetAmp, "*.gamp");
    // Without presets there is nothing to step to, and the answer is index -1 with an empty path.
    EXPECT_EQ(empty->getNextPreset(), NXPresetManager::Step(-1, ""));
    EXPECT_EQ(empty->getPrevPreset(), NXPresetManager::Step(-1, ""));

    for (const char* name : { "a.gamp", "b.gamp", "c.gamp" })
        write(name);
    auto amps = manager(PresetAmp, "*.gamp");
    struct Case
    {
        int current, next, previous;
    };
    // The list has three presets, so next from 2 wraps to 0 and previous from 0 wraps to 2. With
    // no selection, -1, next starts at 0 and previous at 2. Past the end next is 0; previous of 3
    // is 2, still in the list, while one less than 5 is not, and the step gives 0.
    for (const auto& [current, next, previous] :
         { Case { -1, 0, 2 }, Case { 0, 1, 2 }, Case { 2, 0, 1 }, Case { 3, 0, 2 }, Case { 5, 0, 0 } })
    {
        amps->usePreset(current, true);
        EXPECT_EQ(amps->getNextPreset().first, next) << current;
        EXPECT_EQ(amps->getPrevPreset().first, previous) << current;
    }
    // The current index is still 5 from the last case, so the next preset is the first in the
    // list.
    EXPECT_EQ(amps->getNextPreset().second, root.getChildFile("a.gamp").getFullPathName());
}

TEST_F(PresetManagerTest, SelectionByIndexAndPath)
{
    write("a.zorvstate", "<QEF_STATE Dist=\"Metal\" Type=\"Rhythm\" Author=\"Ann\"/>");
    write("Blues Extra/x.zorvstate", "<QEF_STATE/>");
    write("Blues/Slow/y.zorvstate", "<QEF_STATE/>");
    auto globals = manager(PresetGlobal, "*.zorvstate");
    messages();

    globals->usePreset(0, false);
    EXPECT_EQ(messages(), juce::StringArray("0")) << "selecting by index always tells";
    EXPECT_EQ(globals->getCurrentInfo().dist, "Metal");
    EXPECT_EQ(globals->getCurrentInfo().author, "Ann");
    globals->usePreset(0, true);
    EXPECT_TRUE(messages().isEmpty()) << "the current index again";
    // The list has three entries, yet 7 is stored as the current index. The two getters then
    // differ: getCurrentInfo returns the record kept from preset a, while getCurrentPresetInfo
    // finds no entry for the index and returns a blank one.
    globals->usePreset(7, true);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(globals->getCurrentIndex(), 7);
    EXPECT_EQ(globals->getCurrentInfo().name, "a") << "an index past the end keeps the record";
    EXPECT_EQ(globals->getCurrentPresetInfo().path, "");

    const auto slow = root.getChildFile("Blues/Slow/y.zorvstate").getFullPathName();
    // The lookup by path ignores case, but the entry found carries the path as it is on disk.
    globals->usePreset(slow.toUpperCase(), true);
    EXPECT_EQ(globals->getCurrentPresetInfo().path, slow);
    EXPECT_EQ(messages(), juce::StringArray("0"));
    globals->usePreset(slow, false);
    EXPECT_TRUE(messages().isEmpty());
    globals->usePreset(root.getChildFile("Blues Extra/x.zorvstate").getFullPathName(), true);
    EXPECT_EQ(globals->getCurrentPresetInfo().name, "x");
    // A path that is not in the list leaves the selection where it was.
    globals->usePreset("/not/listed.zorvstate", true);
    EXPECT_EQ(globals->getCurrentPresetInfo().name, "x");

    write("fx.fxcompstate", "<Compressor Author=\"Bo\"/>");
    auto comps = manager(PresetFXComp, "*.fxcompstate");
    comps->usePreset(0, true);
    EXPECT_EQ(comps->getCurrentInfo().dist, "Clean") << "only global presets carry dist and type";
}

TEST_F(PresetManagerTest, NewFilesJoinTheTreeWithOneMessage)
{
    write("Rock/a.gamp");
    auto amps = manager(PresetAmp, "*.gamp");
    messages();

    // The same path is written again: the list keeps its single entry, but the record has to be
    // read anew to show the new author. This case is told with code 3, a new file in a known
    // folder with code 1.
    const auto over = write("Rock/a.gamp", "<amp Author=\"New\"/>");
    amps->fileCreated(over);
    EXPECT_EQ(messages(), juce::StringArray("3:" + over.getFullPathName()));
    EXPECT_EQ(amps->getPresetList().size(), 1u);
    EXPECT_EQ(amps->getPresetList()[0].author, "New");

    const auto added = write("Rock/0.gamp");
    amps->fileCreated(added);
    EXPECT_EQ(messages(), juce::StringArray("1:" + added.getFullPathName()));
    EXPECT_EQ(names(amps->getPresetList()), juce::StringArray("0", "a"));

    // Two folder levels are new at once. One message with code 5 names the upper one, Rock/Live,
    // and the list takes in the file two levels further down.
    const auto deep = write("Rock/Live/Loud/d.gamp");
    amps->fileCreated(deep);
    EXPECT_EQ(messages(), juce::StringArray("5:" + root.getChildFile("Rock/Live").getFullPathName()));
    EXPECT_EQ(names(amps->getPresetList()), juce::StringArray("0", "a", "d"));
    // Adding a node must leave its parent pointer at Rock as it now lies in the tree.
    EXPECT_EQ(amps->rootNode.children[0].children[0].parent, &amps->rootNode.children[0]);

    // Both files are turned away without a message: the first has the right extension but no XML,
    // the second is XML of another kind.
    amps->fileCreated(write("Rock/text.gamp", "not xml"));
    amps->fileCreated(write("Rock/other.chords", "<Chords/>"));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(PresetManagerTest, MovesNeverReplaceAFile)
{
    const auto first = write("A/one.gamp");
    const auto second = write("A/two.gamp", "<amp Author=\"A\"/>");
    write("B/two.gamp", "<amp Author=\"B\"/>");
    auto amps = manager(PresetAmp, "*.gamp");
    messages();

    const auto b = root.getChildFile("B").getFullPathName();
    // Code 4 names a folder to show again, the target first and then the source. Only one.gamp
    // moves, since B already has a two.gamp.
    amps->moveFiles({ first.getFullPathName(), second.getFullPathName() }, b);
    EXPECT_EQ(messages(), juce::StringArray("4:" + b, "4:" + root.getChildFile("A").getFullPathName()));
    EXPECT_EQ(names(amps->getPresets(b)), juce::StringArray("one", "two"));
    EXPECT_EQ(names(amps->getPresets(root.getChildFile("A").getFullPathName())), juce::StringArray("two"));
    EXPECT_TRUE(second.existsAsFile()) << "the taken name keeps the file where it was";
    EXPECT_EQ(root.getChildFile("B/two.gamp").loadFileAsString(), "<amp Author=\"B\"/>");

    // A folder among the paths stays where it is, yet both messages are sent, for the target and
    // for the folder's parent. A message with code 4 is therefore no proof that something moved.
    amps->moveFiles({ root.getChildFile("A").getFullPathName() }, b);
    EXPECT_EQ(messages(), juce::StringArray("4:" + b, "4:" + root.getFullPathName()));
    EXPECT_TRUE(root.getChildFile("A").isDirectory());
}

// A chord manager lists its banks but does not load them: loadPreset returns false and sends
// nothing. Banks are loaded through loadChords of the parameter list.
TEST_F(PresetManagerTest, OnlyItsOwnKindsLoad)
{
    write("bank.chords", "<Chords/>");
    auto banks = manager(PresetChord, "*.chords");
    messages();
    EXPECT_FALSE(banks->loadPreset(root.getChildFile("bank.chords").getFullPathName()));
    EXPECT_TRUE(messages().isEmpty());
}
} // namespace
