/*
 * Exercises the key and value store that NXProperty keeps in plist files, from locating a file to
 * reading and rewriting it. Reads go through a helper that compares the single-key and whole-file
 * routes, and writes go through setKey, whose effect is then read back or checked in the raw file.
 * Failures show up as the texts "FileNotFound" and "KeyNotFound", or as 0 for integers. Writing to
 * a missing or unparsable file changes nothing, so a settings file has to exist before keys can be
 * stored. The cases share one settings folder on disk, which is emptied around each of them.
 */
#include "base/NXProperty.h"
#include "TestEnvironment.h"
#include "base/LocalAppInfo.h"
#include <gtest/gtest.h>

namespace
{
class NXPropertyTest : public ::testing::Test
{
protected:
    // Clearing before as well as after keeps files left by an aborted run from deciding the
    // result.
    void SetUp() override { zorvtest::removeSettings(); }
    void TearDown() override { zorvtest::removeSettings(); }

    /** Every case also holds for a key read from one reading of the whole file. */
    static juce::String read(const juce::String& file, const juce::String& key)
    {
        const auto value = NXProperty::readKey(file, "ZORV", key).toString();
        // readFile gives back something that is called with a key, so both routes must agree on
        // missing files and keys too, not just on stored values.
        EXPECT_EQ(NXProperty::readFile(file, "ZORV")(key).toString(), value) << key;
        return value;
    }

    // Goes round NXProperty, so a case can start from duplicates, odd tag case or a missing value.
    // The parent folder must exist before the text can be written.
    static juce::File writeRaw(const juce::String& file, const juce::String& text)
    {
        auto f = NXProperty::getSettingsFile(file, "ZORV");
        f.getParentDirectory().createDirectory();
        f.replaceWithText(text);
        return f;
    }
};
} // namespace

TEST_F(NXPropertyTest, SettingsFilesLieInTheProductConfigsFolder)
{
    EXPECT_EQ(NXProperty::getSettingsFile("info", "ZORV"),
              zorvtest::productFolder().getChildFile("Configs/com.norvox.ZORV.info.plist"));
    // An extension product keeps its files in the folder of the product it extends.
    EXPECT_EQ(NXProperty::getSettingsFile("inst", "ZORV_Ext2").getParentDirectory(),
              zorvtest::makerFolder().getChildFile("ZORV/Configs"));
}

TEST_F(NXPropertyTest, MissingFileReadsFileNotFoundAndIsNeverCreated)
{
    EXPECT_EQ(read("inst", "InstDir"), "FileNotFound");
    NXProperty::setKey("inst", "ZORV", "InstDir", "/samples");
    EXPECT_FALSE(NXProperty::getSettingsFile("inst", "ZORV").exists());
    // The integer read turns a missing file into 0, so a caller cannot tell that from a stored 0.
    EXPECT_EQ(NXProperty::readIntKey("inst", "ZORV", "SampleVersion"), 0);

    // A folder in place of the file counts as missing.
    NXProperty::getSettingsFile("inst", "ZORV").createDirectory();
    EXPECT_EQ(read("inst", "InstDir"), "FileNotFound");
    NXProperty::getSettingsFile("inst", "ZORV").deleteRecursively();
}

TEST_F(NXPropertyTest, KeysAreFoundExactlyAndTheFirstDuplicateWins)
{
    writeRaw("info", "<?xml version=\"1.0\"?><plist><dict><key>BufSize</key><string>4096</string>"
                     "<key>BufSize</key><string>9999</string><key>Language</key><string>English</string>"
                     "</dict></plist>");
    EXPECT_EQ(read("info", "BufSize"), "4096");
    EXPECT_EQ(NXProperty::readIntKey("info", "ZORV", "BufSize"), 4096);
    // Key names are case-sensitive, unlike the dict tag.
    EXPECT_EQ(read("info", "bufsize"), "KeyNotFound");
    EXPECT_EQ(read("info", "HasCmInst"), "KeyNotFound");
    EXPECT_EQ(NXProperty::readIntKey("info", "ZORV", "HasCmInst"), 0);

    NXProperty::setKey("info", "ZORV", "BufSize", "2048");
    EXPECT_EQ(read("info", "BufSize"), "2048");
    const auto text = NXProperty::getSettingsFile("info", "ZORV").loadFileAsString();
    // The second BufSize entry survives the write. Since reads stop at the first match, it stays
    // invisible to them.
    EXPECT_TRUE(text.contains("9999")) << "only the first value is replaced";
}

TEST_F(NXPropertyTest, NewKeyIsAppendedAfterTheOthersInOrder)
{
    zorvtest::writeSettings("info",
                            []
                            {
                                juce::StringPairArray keys;
                                keys.set("Version", "3.1.0");
                                keys.set("Language", "English");
                                return keys;
                            }());
    NXProperty::setKey("info", "ZORV", "PurgeAtStart", "1");

    auto root = juce::XmlDocument::parse(NXProperty::getSettingsFile("info", "ZORV"));
    ASSERT_NE(root, nullptr);
    auto* dict = root->getChildByName("dict");
    ASSERT_NE(dict, nullptr);
    juce::StringArray texts;
    // Flattens the dict to "tag=text" items in document order. A key and its value are tied only
    // by being neighbours, so the order checked here is what makes the new pair readable.
    for (auto* child : dict->getChildIterator())
        texts.add(child->getTagName() + "=" + child->getAllSubText());
    EXPECT_EQ(texts.joinIntoString(","),
              "key=Version,string=3.1.0,key=Language,string=English,key=PurgeAtStart,string=1");
}

TEST_F(NXPropertyTest, RewriteHasDeclarationNoDoctypeAndLeavesNoTemporaryFile)
{
    auto file = writeRaw("info", "<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//x//DTD PLIST 1.0//EN\" "
                                 "\"http://x/PropertyList-1.0.dtd\">\n<plist><DICT><key>A</key><string>1</string>"
                                 "</DICT></plist>");
    NXProperty::setKey("info", "ZORV", "A", "2");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE(text.contains("DOCTYPE"));
    EXPECT_EQ(read("info", "A"), "2") << "the dict tag matches in any case";
    // One file in the folder means the rewrite left nothing beside the settings file.
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles), 1);
}

TEST_F(NXPropertyTest, UnreadableFilesReadKeyNotFoundAndAreLeftAlone)
{
    // The last entry is built with an explicit length because a plain C string would end at its
    // NUL. These files exist but give no usable document, hence "KeyNotFound" and not
    // "FileNotFound".
    const std::string broken[] = { "not xml at all", "<plist><dict><key>A</key>", " ",
                                   "<plist><dict><key>A</key><string>\xff\xfe</string></dict></plist>",
                                   std::string("<plist><dict><key>A</key><string>1\0</string></dict></plist>", 58) };
    for (const auto& bytes : broken)
    {
        auto file = NXProperty::getSettingsFile("info", "ZORV");
        file.getParentDirectory().createDirectory();
        file.replaceWithData(bytes.data(), bytes.size());
        EXPECT_EQ(read("info", "A"), "KeyNotFound") << bytes;
        NXProperty::setKey("info", "ZORV", "A", "2");
        // Raw bytes are compared, since loading as text could alter the invalid UTF-8 or stop at
        // the NUL.
        juce::MemoryBlock after;
        file.loadFileAsData(after);
        EXPECT_EQ(std::string(static_cast<const char*>(after.getData()), after.getSize()), bytes)
            << "a file we cannot read is not overwritten";
    }
}

TEST_F(NXPropertyTest, KeyWithoutValueElement)
{
    writeRaw("info", "<plist><dict><key>Last</key></dict></plist>");
    EXPECT_EQ(read("info", "Last"), "KeyNotFound");
    // With no value element to replace, setKey has to supply one after the existing key.
    NXProperty::setKey("info", "ZORV", "Last", "x");
    EXPECT_EQ(read("info", "Last"), "x");
}
