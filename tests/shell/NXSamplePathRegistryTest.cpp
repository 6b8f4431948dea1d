// The registry value of the library folder, through the file-backed store that keeps value types.
#include "base/NXSamplePathRegistry.h"
#include "../engine/FakeHost.h"
#include "platform/NXFileRegistryStore.h"
#include <gtest/gtest.h>

namespace
{
const juce::String keyPath = "HKEY_CURRENT_USER\\Software\\Norvox\\Kestro Zorv";

// A missing file gets a text of its own, so a before and after comparison also notices when a file
// has been created.
juce::String bytesOf(const juce::File& file)
{
    return file.existsAsFile() ? file.loadFileAsString() : juce::String("<none>");
}

/** A processor that accepts or refuses every folder and remembers the last one it was given. */
class FolderHost final : public zorvtest::FakeHost
{
public:
    explicit FolderHost(bool accepting) : FakeHost(false), accepts(accepting) {}
    // Records the folder before answering, so a refused folder can be checked as well as an
    // accepted one.
    bool setInstDir(const juce::String& folder) override
    {
        given = folder;
        return accepts;
    }

    bool accepts;
    juce::String given;
};

class NXSamplePathRegistryTest : public ::testing::Test
{
protected:
    // The store's path is derived from folder, so folder must be initialised first. Members are
    // initialised in order of declaration, which means folder has to stay declared above store.
    NXSamplePathRegistryTest() : folder(juce::File::createTempFile("zorv-registry")), store(storeFile()) {}
    ~NXSamplePathRegistryTest() override { folder.deleteRecursively(); }

    juce::File storeFile() const { return folder.getChildFile("registry.xml"); }
    // The fallback text makes an absent value differ from an empty one.
    juce::String samplePath() const { return store.readString(NXSamplePathRegistry::valuePath, "<missing>"); }

    juce::File folder;
    NXFileRegistryStore store;
};
} // namespace

TEST_F(NXSamplePathRegistryTest, TheStoreKeepsValueTypesAndReadsTheTextAndDwordRules)
{
    const auto path = keyPath + "\\Value";
    struct Case
    {
        const char* type;
        const char* content;
        const char* reads;
    };
    // Text and DWORD values are readable and the other types listed give the fallback, even when
    // their content would make sense as text. An empty text is still a value and reads as empty.
    // 4294967295 is the largest 32-bit number and must not come back as -1.
    const Case cases[] = {
        { "REG_SZ", "D:\\Guitar Samples", "D:\\Guitar Samples" },
        { "REG_SZ", "", "" },
        { "REG_DWORD", "7", "7" },
        { "REG_DWORD", "4294967295", "4294967295" }, // a DWORD is unsigned
        { "REG_EXPAND_SZ", "%HOME%\\Samples", "<fallback>" },
        { "REG_BINARY", "00ff", "<fallback>" },
        { "REG_QWORD", "7", "<fallback>" },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(store.writeTyped(path, c.type, c.content).wasOk());
        EXPECT_EQ(store.readString(path, "<fallback>"), c.reads) << c.type << " " << c.content;
    }
    // Two ways of being absent: first the key exists without this value, then the key itself does
    // not exist. Both give the fallback.
    EXPECT_EQ(store.readString(keyPath + "\\Other", "<fallback>"), "<fallback>");
    EXPECT_EQ(store.readString("HKEY_CURRENT_USER\\Software\\Elsewhere\\Value", "<fallback>"), "<fallback>");
    // The registry compares names without regard to case.
    ASSERT_TRUE(store.writeText(path, "x").wasOk());
    EXPECT_EQ(store.readString(keyPath.toLowerCase() + "\\value", "<fallback>"), "x");
}

TEST_F(NXSamplePathRegistryTest, ANewFolderReplacesAnExistingTextOrDwordValueAndNothingElse)
{
    struct Case
    {
        const char* what;
        const char* type; // null: only the key is there; "": not even the key
        const char* content;
        bool written;
    };
    // An update needs an existing value of type text or DWORD. The marker "UnFound" is text but is
    // left alone, and a missing value or key is never added.
    const Case cases[] = {
        { "an old folder", "REG_SZ", "/old/samples", true },
        { "a DWORD", "REG_DWORD", "12", true },
        { "the marker text", "REG_SZ", "UnFound", false },
        { "a value of another type", "REG_BINARY", "0102", false },
        { "the key without the value", nullptr, nullptr, false },
        { "no key at all", "", nullptr, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts without a store file, so nothing set up by the case before it can be
        // found.
        storeFile().deleteFile();
        // A null type creates the bare key, an empty one leaves the store untouched, and anything
        // else writes a typed value.
        if (c.type == nullptr)
            ASSERT_TRUE(store.createKey(keyPath).wasOk());
        else if (*c.type != 0)
            ASSERT_TRUE(store.writeTyped(NXSamplePathRegistry::valuePath, c.type, c.content).wasOk());
        const auto before = bytesOf(storeFile());

        EXPECT_EQ(NXSamplePathRegistry::updateAfterFolderChange(store, "/new/samples"), c.written);
        if (c.written)
        {
            NXRegistryValue value;
            ASSERT_TRUE(store.readValue(NXSamplePathRegistry::valuePath, value).wasOk());
            // The new value is text even where a DWORD stood, so the type changes along with the
            // content.
            EXPECT_EQ(value.type, NXRegistryValue::Type::text) << "written as text";
            EXPECT_EQ(value.text, "/new/samples");
        }
        else
        {
            EXPECT_EQ(bytesOf(storeFile()), before) << "nothing is created or changed";
        }
    }
}

TEST_F(NXSamplePathRegistryTest, OnlyAFolderTheProcessorAcceptedReachesTheRegistry)
{
    ASSERT_TRUE(store.writeText(NXSamplePathRegistry::valuePath, "/old/samples").wasOk());

    // The processor is asked first and its answer is what changeLibraryFolder returns. The
    // registry follows only after a yes.
    FolderHost refusing(false);
    EXPECT_FALSE(NXSamplePathRegistry::changeLibraryFolder(refusing, &store, "/old/samples"));
    EXPECT_EQ(refusing.given, "/old/samples");
    EXPECT_EQ(samplePath(), "/old/samples");

    FolderHost accepting(true);
    EXPECT_TRUE(NXSamplePathRegistry::changeLibraryFolder(accepting, &store, "/new/samples"));
    EXPECT_EQ(samplePath(), "/new/samples");

    // Where the product keeps no registry values the folder change is all there is.
    EXPECT_EQ(NXRegistryStore::forThisPlatform(), nullptr);
    EXPECT_TRUE(NXSamplePathRegistry::changeLibraryFolder(accepting, NXRegistryStore::forThisPlatform(), "/third"));
    EXPECT_EQ(accepting.given, "/third");
}

TEST_F(NXSamplePathRegistryTest, ADamagedStoreFailsWithAMessageAndIsNeverRewritten)
{
    // The damage covers text that is not XML, an unclosed document, a foreign root element, and
    // DWORD content that is no 32-bit number. 12ab has letters in it, and 4294967296 is one more
    // than 32 bits can hold.
    const char* const damaged[] = {
        "not xml",
        "<REGISTRY><KEY path=\"x\">",
        "<other/>",
        "<REGISTRY><KEY path=\"HKEY_CURRENT_USER\\Software\\Norvox\\Kestro Zorv\">"
        "<VALUE name=\"SamplePath\" type=\"REG_DWORD\">12ab</VALUE></KEY></REGISTRY>",
        "<REGISTRY><KEY path=\"HKEY_CURRENT_USER\\Software\\Norvox\\Kestro Zorv\">"
        "<VALUE name=\"SamplePath\" type=\"REG_DWORD\">4294967296</VALUE></KEY></REGISTRY>",
    };
    for (const char* bytes : damaged)
    {
        SCOPED_TRACE(bytes);
        // The broken text is written directly and not through the store, so the folder has to be
        // made here.
        folder.createDirectory();
        ASSERT_TRUE(storeFile().replaceWithText(bytes));
        NXRegistryValue value;
        const auto read = store.readValue(NXSamplePathRegistry::valuePath, value);
        EXPECT_TRUE(read.failed());
        EXPECT_TRUE(read.getErrorMessage().contains(storeFile().getFullPathName()));
        // A failed read leaves the type at absent, so a caller who overlooks the error finds no
        // half-read value.
        EXPECT_EQ(value.type, NXRegistryValue::Type::absent);
        // The update reads before it writes, so an unreadable store ends in false with the file's
        // bytes as they were. Rewriting it would lose whatever else the damaged file still holds.
        EXPECT_FALSE(NXSamplePathRegistry::updateAfterFolderChange(store, "/new/samples"));
        EXPECT_EQ(bytesOf(storeFile()), juce::String(bytes));
    }
}
