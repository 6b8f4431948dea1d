// Saving a user's file: a full disk or a save killed half-way never costs the file that was there,
// the failure is reported, and what a killed save leaves is never listed and goes at the next scan.
#include "base/NXSafeFile.h"
#include "TestEnvironment.h"
#include "params/QOMParameterList.h"
#include "shell/Zorv3AudioProcessor.h"
#include "state/NXPresetManager.h"
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace
{
/** The disk takes no more than this many bytes per file while it lives (as a full disk does). */
class DiskFullAfter
{
public:
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring the
    // signal makes the write return an error instead, so that must happen before the limit drops.
    // Both settings belong to the whole process, so keep the object's scope tight around the save
    // being tried.
    explicit DiskFullAfter(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before;
        // Only the soft limit is lowered. The hard limit keeps its old value, so the destructor
        // can raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFullAfter()
    {
        // The limit goes back first, so no write can meet the low limit with the default signal
        // action restored.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit before {};
    void (*previousHandler)(int) = nullptr;
};

class SafeFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name, so the folder still has to be created.
        folder = juce::File::createTempFile("safe-file");
        folder.createDirectory();
    }
    void TearDown() override { folder.deleteRecursively(); }

    // Hidden files are listed too, so a leftover whose name starts with a dot cannot escape the
    // checks. Sorting is needed because a directory is iterated in no fixed order.
    juce::StringArray fileNames() const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles))
            names.add(entry.getFile().getFileName());
        names.sort(false);
        return names;
    }

    juce::File folder;
};
} // namespace

TEST_F(SafeFileTest, AWriteTheDiskCannotHoldKeepsTheOldFileAndSaysWhy)
{
    const auto target = folder.getChildFile("Song.zorvstate");
    const std::string old(48000, 'o');
    ASSERT_TRUE(target.replaceWithData(old.data(), old.size()));
    const std::string fresh(60000, 'n');
    juce::Result result = juce::Result::ok();
    {
        // The new content needs 60000 bytes and the limit stops it at 12288, so the write breaks
        // off part-way. The old 48000 bytes must then still be there in full.
        DiskFullAfter full(12288);
        result = NXSafeFile::replaceWithData(target, fresh.data(), fresh.size());
    }
    EXPECT_TRUE(result.failed());
    EXPECT_TRUE(result.getErrorMessage().contains("Song.zorvstate")) << result.getErrorMessage();
    EXPECT_EQ(target.loadFileAsString().toStdString(), old);
    EXPECT_EQ(fileNames(), juce::StringArray("Song.zorvstate")) << "no temporary file is left";

    // The same write succeeds once the limit is lifted, which shows that the limit alone caused
    // the failure.
    ASSERT_TRUE(NXSafeFile::replaceWithData(target, fresh.data(), fresh.size()).wasOk());
    EXPECT_EQ(target.loadFileAsString().toStdString(), fresh);
    EXPECT_EQ(fileNames(), juce::StringArray("Song.zorvstate"));
}

TEST_F(SafeFileTest, SaveStateToFileReportsAFullDisk)
{
    zorvtest::removeSettings();
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    const auto target = folder.getChildFile("Mine.zorvstate");
    ASSERT_TRUE(processor.saveStateToFile(target.getFullPathName()));
    const auto saved = target.loadFileAsString();
    // The state must be longer than the 4096 bytes allowed below, or the second save would fit and
    // prove nothing.
    ASSERT_GT(saved.length(), 4096);
    {
        DiskFullAfter full(4096);
        EXPECT_FALSE(processor.saveStateToFile(target.getFullPathName()));
    }
    EXPECT_EQ(target.loadFileAsString(), saved);
    EXPECT_FALSE(processor.saveStateToFile(folder.getFullPathName())) << "a folder is never replaced";
    zorvtest::removeSettings();
}

TEST_F(SafeFileTest, WhatAKilledSaveLeftIsNeverListedAndGoesAtTheNextScan)
{
    const auto preset = folder.getChildFile("Lead.gamp");
    ASSERT_TRUE(NXSafeFile::replaceWithXml(preset, juce::XmlElement("amp")).wasOk());
    // A save killed half-way: the temporary file is all that is left of it.
    const auto torn = folder.getChildFile(".Lead.gamp.1f2e3d4c" + juce::String(NXSafeFile::temporaryExtension));
    // The text stops inside an attribute value, as a write cut off part-way would leave it.
    ASSERT_TRUE(torn.replaceWithText("<amp Author=\"An"));
    ASSERT_TRUE(NXSafeFile::isTemporary(torn));
    EXPECT_FALSE(NXSafeFile::isTemporary(preset));

    NXPresetManager manager(nullptr, "Me", "Amp", "*.gamp", PresetAmp);
    // The scan both fills the tree and removes the leftover: afterwards the node holds one preset
    // and the torn file is gone from disk.
    manager.fillTreeNode(manager.rootNode, folder.getFullPathName(), false);
    manager.refreshPresetList();
    ASSERT_EQ(manager.rootNode.presets.size(), 1u);
    EXPECT_EQ(manager.rootNode.presets[0].name, "Lead");
    EXPECT_FALSE(torn.exists());
    EXPECT_EQ(fileNames(), juce::StringArray("Lead.gamp"));
}

TEST(PlainFileName, OnlyANameThatStaysInItsFolderIsTaken)
{
    struct Case
    {
        const char* name;
        bool plain;
    };
    // Dots are fine within a name or in front of one, but a name of nothing but dots is refused.
    // Backslash, colon and question mark are refused as well, although a POSIX file system would
    // accept them.
    const Case cases[] = {
        { "Verse", true },
        { "My Riff 2", true },
        { "a.b", true },
        { ".hidden", true },
        { "", false },
        { ".", false },
        { "..", false },
        { "...", false },
        // The framework joins these to no folder at all: someone's home, or the root.
        { "~", false },
        { "~root", false },
        { "~/x", false },
        { "/etc/x", false },
        { "a/b", false },
        { "a\\b", false },
        { "a:b", false },
        { "a?b", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NXSafeFile::isPlainFileName(c.name), c.plain) << '"' << c.name << '"';
}

TEST_F(SafeFileTest, ARiffNamedAfterAHomeFolderIsNeverWrittenOutsideItsFolder)
{
    NXRiff riff;
    riff.folder = folder.getFullPathName().toStdString();
    riff.name = "~zorv-no-such-user";
    // saveRiff joins the riff's folder, its name and ".griff". A name starting with "~" must be
    // turned down before that join, because the result would no longer lie in the folder.
    EXPECT_FALSE(QOMParameterList::saveRiff(riff));
    EXPECT_TRUE(fileNames().isEmpty());
    // A plain name in the same folder is saved, so the refusal above came from the name and not
    // from the folder.
    riff.name = "Verse";
    EXPECT_TRUE(QOMParameterList::saveRiff(riff));
    EXPECT_EQ(fileNames(), juce::StringArray("Verse.griff"));
}
