// Both forms of the settings store, with HOME pointed at a temporary folder: the contract they share
// (through a table of both), then what the XML properties-file form does of its own.
#include "TestEnvironment.h"
#include "base/NXPlistSettings.h"
#include "base/NXPropertiesFileSettings.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace
{
using Status = NXSettingsBackend::Status;

/** HOME (and with it the documents folder) in a fresh temporary folder for the test. */
class TemporaryHome
{
public:
    // createTempFile only picks an unused name in the system's temporary folder and makes nothing
    // on disk, so the body has to create the folder before HOME may point there.
    TemporaryHome() : folder(juce::File::createTempFile("zorv-home"))
    {
        folder.createDirectory();
        // The old value is copied into a string at once, because the pointer getenv returns need
        // not survive the setenv below.
        if (const char* old = std::getenv("HOME"))
            previous = old;
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~TemporaryHome()
    {
        // An empty previous value stands for a HOME that was unset, so that case ends with
        // unsetenv and not with an empty HOME. A HOME that was set but empty is treated the same
        // way.
        if (previous.isNotEmpty())
            setenv("HOME", previous.toRawUTF8(), 1);
        else
            unsetenv("HOME");
        // HOME is put back before this, so the variable does not name a deleted folder even for a
        // moment. The recursive delete takes whatever settings files the test left behind.
        folder.deleteRecursively();
    }

    juce::File documents() const { return folder.getChildFile("Documents"); }

private:
    juce::File folder;
    juce::String previous;
};

// Reads the whole file so that two moments can be compared. A file that cannot be read leaves the
// block empty and gives an empty string.
juce::String bytesOf(const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    return juce::String::fromUTF8(static_cast<const char*>(data.getData()), static_cast<int>(data.getSize()));
}

/** Writes a settings file of a form holding the keys, in order. */
using FileWriter = void (*)(const juce::File& file, const juce::StringPairArray& keys);

// Builds the file with XmlElement directly instead of through the backend, so a read is tested
// against a file the backend did not write. The dict holds flat pairs: a key element is followed
// by the string element of its value, and that order ties the two together.
void writePlist(const juce::File& file, const juce::StringPairArray& keys)
{
    juce::XmlElement plist("plist");
    auto* dict = plist.createNewChildElement("dict");
    for (auto& key : keys.getAllKeys())
    {
        dict->createNewChildElement("key")->addTextElement(key);
        dict->createNewChildElement("string")->addTextElement(keys[key]);
    }
    // The settings folder does not exist in a fresh HOME, and writing a file does not create its
    // parents. A failed ASSERT leaves this helper only, so the calling test carries on with its
    // own checks.
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE(plist.writeTo(file));
}

// Writes one VALUE element per key under a PROPERTIES root, the name and the text as attributes.
// With no keys it still writes the bare root, which is how a test gets a valid file that holds
// nothing.
void writeProperties(const juce::File& file, const juce::StringPairArray& keys)
{
    juce::XmlElement properties("PROPERTIES");
    for (auto& key : keys.getAllKeys())
    {
        auto* value = properties.createNewChildElement("VALUE");
        value->setAttribute("name", key);
        value->setAttribute("val", keys[key]);
    }
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE(properties.writeTo(file));
}

struct Form
{
    const char* name;
    // A reference, so the backend has to outlive the Form. The parameter table below is filled
    // from the two constants of namespace scope, which last for the whole run.
    const NXSettingsBackend& backend;
    FileWriter write;
};

// GoogleTest finds this overload through the type's namespace and uses it when it prints a
// parameter. Without it, a failing test would show the raw bytes of the struct.
void PrintTo(const Form& form, std::ostream* out)
{
    *out << form.name;
}

const NXPlistSettings plist;
const NXPropertiesFileSettings propertiesFile;

// Runs each TEST_P once per Form, always with the name "info" and the product "ZORV". The helpers
// go through GetParam, so a test body never mentions which form it is working on.
class NXSettingsBackendTest : public ::testing::TestWithParam<Form>
{
protected:
    // The body of a destructor runs before the members are destroyed, so HOME still names the
    // temporary folder when the path is worked out here.
    ~NXSettingsBackendTest() override { file().deleteFile(); }

    const NXSettingsBackend& backend() const { return GetParam().backend; }
    juce::File file() const { return backend().getSettingsFile("info", "ZORV"); }
    void write(const juce::StringPairArray& keys) const { GetParam().write(file(), keys); }
    NXSettingsBackend::Reading read(const juce::String& key) const { return backend().readKey("info", "ZORV", key); }
    Status set(const juce::String& key, const juce::String& value) const
    {
        return backend().setKey("info", "ZORV", key, value);
    }

    TemporaryHome home;
};

// StringPairArray ignores case by default, so two names differing only in case would collapse into
// one entry with the later value. Tests that need both "Language" and "language" have to add them
// through setKey.
juce::StringPairArray keys(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    juce::StringPairArray result;
    for (const auto& [key, value] : pairs)
        result.set(key, value);
    return result;
}
} // namespace

// Setting a key is refused with the same status as reading one. The second read shows that the
// refused set left no file behind that a later read would accept.
TEST_P(NXSettingsBackendTest, AMissingFileReadsFileNotFoundAndIsNeverCreated)
{
    EXPECT_EQ(read("Language").status, Status::fileNotFound);
    EXPECT_EQ(set("Language", "English"), Status::fileNotFound);
    EXPECT_FALSE(file().exists());
    EXPECT_EQ(read("Language").status, Status::fileNotFound);

    file().createDirectory(); // a folder at the path is no file
    EXPECT_EQ(read("Language").status, Status::fileNotFound);
    EXPECT_EQ(set("Language", "English"), Status::fileNotFound);
    file().deleteRecursively();
}

TEST_P(NXSettingsBackendTest, KeysAreReadExactlyAndSetKeysAreReadBack)
{
    // "Empty" is present without text and "Language" is absent. Both would give an empty value, so
    // the status is what tells them apart.
    write(keys({ { "BufSize", "4096" }, { "Empty", "" } }));
    EXPECT_EQ(read("BufSize").value, "4096");
    EXPECT_EQ(read("Empty").status, Status::ok) << "an empty text is a value";
    EXPECT_EQ(read("Empty").value, "");
    EXPECT_EQ(read("Language").status, Status::keyNotFound);

    // The second set must add a key of its own. A lookup ignoring case would overwrite "English"
    // with "Chinese", and the read of "Language" below would show it.
    EXPECT_EQ(set("Language", "English"), Status::ok);
    EXPECT_EQ(set("language", "Chinese"), Status::ok);
    EXPECT_EQ(read("Language").value, "English") << "keys differing in case are different keys";
    EXPECT_EQ(read("language").value, "Chinese");
    EXPECT_EQ(read("BufSize").value, "4096") << "the other keys are kept";
}

TEST_P(NXSettingsBackendTest, ADamagedFileReadsNoKeyAndIsNeverRewritten)
{
    // Text that is no XML, an unclosed root, a blank, a foreign root, bytes that are not UTF-8, a
    // zero inside a value and text ahead of the root all have to be refused by both forms. Entries
    // holding zeros need care: the last gives its length, 4 + 7 + 1 bytes plus the literal's own
    // final zero making 13, and its "1" is a separate literal because "\01" would be read as one
    // escape.
    const std::string damaged[] = { "not xml at all",
                                    "<PROPERTIES><VALUE name=\"A\" val=\"1\">",
                                    " ",
                                    "<other><VALUE name=\"A\" val=\"1\"/></other>",
                                    "<PROPERTIES><VALUE name=\"A\" val=\"\xff\xfe\"/></PROPERTIES>",
                                    std::string("<PROPERTIES><VALUE name=\"A\" val=\"1") + '\0' + "\"/></PROPERTIES>",
                                    "PROP<PROPERTIES><VALUE name=\"A\" val=\"1\"/></PROPERTIES>",
                                    std::string("PROP\0\0\0\1\0A\0"
                                                "1",
                                                13) };
    for (const auto& bytes : damaged)
    {
        SCOPED_TRACE(bytes);
        file().getParentDirectory().createDirectory();
        // The file is replaced on each pass, so an entry meets nothing left by the one before it.
        file().replaceWithData(bytes.data(), bytes.size());
        EXPECT_EQ(read("A").status, Status::damaged);
        EXPECT_EQ(set("B", "2"), Status::damaged);
        juce::MemoryBlock after;
        file().loadFileAsData(after);
        // The comparison uses std::string with an explicit size, since some entries contain zero
        // bytes at which a C string would end.
        EXPECT_EQ(std::string(static_cast<const char*>(after.getData()), after.getSize()), bytes)
            << "every setting it may still hold is kept";
    }
}

// The generator turns the form's name into the last part of the test name, so a failure tells
// which form broke. GoogleTest needs these names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(BothForms, NXSettingsBackendTest,
                         ::testing::Values(Form { "plist", plist, writePlist },
                                           Form { "propertiesFile", propertiesFile, writeProperties }),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{
class NXPropertiesFileSettingsTest : public ::testing::Test
{
protected:
    juce::File file(const juce::String& name = "info", const juce::String& product = "ZORV") const
    {
        return store.getSettingsFile(name, product);
    }

    // Declared before the store, so HOME is already redirected when the store is built and is
    // restored after the store is gone.
    TemporaryHome home;
    NXPropertiesFileSettings store;
};
} // namespace

TEST_F(NXPropertiesFileSettingsTest, FilesLieInTheConfigsFolderOfTheProductUnderTheDocumentsFolder)
{
    const auto norvox = home.documents().getChildFile("Norvox");
    EXPECT_EQ(file("info"), norvox.getChildFile("ZORV/Configs/ZORV_info.xml"));
    EXPECT_EQ(file("inst"), norvox.getChildFile("ZORV/Configs/ZORV_inst.xml"));
    // An extension product keeps its own file name in the folder of the product it extends.
    EXPECT_EQ(file("info", "ZORV_ext2"), norvox.getChildFile("ZORV/Configs/ZORV_ext2_info.xml"));
    // The suffix is recognised whatever its case, but the file name keeps the spelling it was
    // given. "ZORV_Other" on the next line is not an extension, so it gets a product folder of its
    // own.
    EXPECT_EQ(file("info", "ZORV_EXT"), norvox.getChildFile("ZORV/Configs/ZORV_EXT_info.xml"));
    EXPECT_EQ(file("info", "ZORV_Other"), norvox.getChildFile("ZORV_Other/Configs/ZORV_Other_info.xml"));

    writeProperties(file("info", "ZORV_ext2"), keys({ { "Language", "English" } }));
    EXPECT_EQ(store.readKey("info", "ZORV_ext2", "Language").value, "English");
    // The file was written for "ZORV_ext2". The upper-case name leads to the same folder but to
    // another file name, under which nothing was written.
    EXPECT_EQ(store.setKey("info", "ZORV_EXT2", "Language", "Chinese"), Status::fileNotFound)
        << "the product name is part of the file name";
}

TEST_F(NXPropertiesFileSettingsTest, ANewKeyIsOneValueElementAfterTheOthersAndAnUnchangedOneWritesNothing)
{
    writeProperties(file(), keys({ { "Version", "3.1.0" }, { "Language", "English" } }));
    ASSERT_EQ(store.setKey("info", "ZORV", "InstDir", "/samples"), Status::ok);
    const auto root = juce::XmlDocument::parse(file());
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->hasTagName("PROPERTIES"));
    juce::StringArray values;
    // Tag, name and value of each child are joined in document order, so one comparison catches a
    // wrong element, a changed value, a duplicate and a new key put in the wrong place.
    for (auto* value : root->getChildIterator())
        values.add(value->getTagName() + ":" + value->getStringAttribute("name") + "=" +
                   value->getStringAttribute("val"));
    EXPECT_EQ(values.joinIntoString(","), "VALUE:Version=3.1.0,VALUE:Language=English,VALUE:InstDir=/samples");

    // The file is dated back so that a write is visible in its time: two writes within one tick of
    // the file system's clock could otherwise look like none. A time of whole seconds also
    // survives file systems that store no fractions.
    const auto past = juce::Time(2020, 0, 1, 0, 0);
    ASSERT_TRUE(file().setLastModificationTime(past));
    EXPECT_EQ(store.setKey("info", "ZORV", "InstDir", "/samples"), Status::ok);
    EXPECT_EQ(file().getLastModificationTime(), past) << "the same text is not written again";
    // The counterpart of the check above: a different text does move the time, which proves that
    // the unchanged time meant something.
    EXPECT_EQ(store.setKey("info", "ZORV", "InstDir", "/other"), Status::ok);
    EXPECT_NE(file().getLastModificationTime(), past);
    EXPECT_EQ(store.readKey("info", "ZORV", "InstDir").value, "/other");
}

TEST_F(NXPropertiesFileSettingsTest, AValueThatIsXmlIsKeptAsAnElementAndReadBackAsItsText)
{
    writeProperties(file(), {});
    // The text parses as an element, so it is stored as a child of VALUE and not as an escaped
    // attribute. Reading turns that child back into text, which must come out without an XML
    // header or added line breaks.
    ASSERT_EQ(store.setKey("info", "ZORV", "Window", "<BOUNDS x=\"1\"/>"), Status::ok);
    const auto root = juce::XmlDocument::parse(file());
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->getChildByName("VALUE")->getChildByName("BOUNDS"), nullptr);
    EXPECT_EQ(store.readKey("info", "ZORV", "Window").value, "<BOUNDS x=\"1\"/>");
}

// A set has to read the file, change it and write it back as one step. If two threads interleaved
// there, the later write would drop the other's key, and one of the 30 reads at the end would
// miss.
TEST_F(NXPropertiesFileSettingsTest, InstancesSettingDifferentKeysAtOnceKeepEveryChange)
{
    writeProperties(file(), keys({ { "Version", "3.2.0" } }));
    std::vector<std::thread> instances;
    for (int i = 0; i < 6; ++i)
        instances.emplace_back(
            [this, i]
            {
                // The loop number i is captured by value, because the outer loop moves on while
                // the thread runs. Thread 2 at k = 3 stores "3" under "Key2_3".
                for (int k = 0; k < 5; ++k)
                    store.setKey("info", "ZORV", "Key" + juce::String(i) + "_" + juce::String(k), juce::String(k));
            });
    for (auto& instance : instances)
        instance.join();
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(store.readKey("info", "ZORV", "Key" + juce::String(i) + "_" + juce::String(k)).value,
                      juce::String(k));
    EXPECT_EQ(store.readKey("info", "ZORV", "Version").value, "3.2.0");
}

TEST_F(NXPropertiesFileSettingsTest, AnEmptyKeyIsNeitherFoundNorStored)
{
    writeProperties(file(), keys({ { "A", "1" } }));
    // The bytes are compared, not the keys, so even a rewrite with the same content in another
    // layout would be noticed.
    const auto before = bytesOf(file());
    EXPECT_EQ(store.readKey("info", "ZORV", "").status, Status::keyNotFound);
    EXPECT_EQ(store.setKey("info", "ZORV", "", "x"), Status::notWritten);
    EXPECT_EQ(bytesOf(file()), before);
}
