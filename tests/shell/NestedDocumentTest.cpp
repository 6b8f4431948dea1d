// Every reader of outside XML, given a real document of its kind with elements nested inside its
// root, on a thread with the small stack of a host's worker: just under the bound it reads the file
// as it always did, just over it refuses the file before any parse, says why, and changes nothing.

#include "GpFixtureWriter.h"
#include "GuiTestSupport.h"
#include "NestedXml.h"
#include "TestEnvironment.h"
#include "base/NXProperty.h"
#include "base/NXSafeXml.h"
#include "engine/NXSamplePool.h"
#include "params/QOMParameterList.h"
#include "shell/Zorv3AudioProcessor.h"
#include "tab/NXTabFileReader.h"
#include <functional>
#include <gtest/gtest.h>
#include <mutex>

namespace
{
// The starter content is found from the test data folder: two levels up, then into resources. The
// readers below therefore start from documents of the kind they really load.
const juce::File starter =
    juce::File(ZORV_TEST_DATA_DIR).getParentDirectory().getParentDirectory().getChildFile("resources/starter/Norvox");

/** Collects what the plug-in logs while a reader runs. */
class LogCapture : public juce::Logger
{
public:
    // Installs itself as the process-wide logger, which JUCE does not own. The destructor takes it
    // out again by setting none, so captures must not be nested: the inner one would end the outer
    // one's capture too.
    LogCapture() { juce::Logger::setCurrentLogger(this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger(nullptr); }
    // Returns a copy made under the lock, because a message may arrive from another thread while
    // the text is read.
    juce::String text()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return lines;
    }

private:
    void logMessage(const juce::String& message) override
    {
        const std::lock_guard<std::mutex> guard(lock);
        lines << message << "\n";
    }
    std::mutex lock;
    juce::String lines;
};

/** Runs the work on a thread with 512 KB of stack, as small as a host's worker thread may have. */
class SmallStackThread : public juce::Thread
{
public:
    // The stack size of 512 * 1024 bytes is passed to juce::Thread. A recursion over a deeply
    // nested document would use up such a stack long before that of the main thread.
    explicit SmallStackThread(std::function<void()> toRun)
        : juce::Thread("small stack", 512 * 1024), work(std::move(toRun))
    {
    }
    void run() override { work(); }

private:
    std::function<void()> work;
};

// Returns once the work has ended, so the work may capture the caller's locals by reference, and
// the caller may read what it wrote without a lock.
void runOnSmallStack(std::function<void()> work)
{
    SmallStackThread thread(std::move(work));
    ASSERT_TRUE(thread.startThread());
    // Anything the reader posts to the message thread is delivered meanwhile.
    while (thread.isThreadRunning())
    {
        // Without this, work that waits for something handled on the message thread would never
        // end, since this loop occupies that thread.
        zorvtest::pumpMessages();
        juce::Thread::sleep(1);
    }
}

class NestedDocumentTest : public ::testing::Test
{
protected:
    // The settings go first because the processor reads them while it is constructed. Waiting for
    // the loading thread keeps its late changes out of the states compared in the test.
    void SetUp() override
    {
        zorvtest::removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        processor->waitUntilLoaded();
        folder.createDirectory();
    }
    void TearDown() override
    {
        // The processor goes before the folder, so nothing it runs can still be reading the files
        // while they are deleted.
        processor.reset();
        folder.deleteRecursively();
        zorvtest::removeSettings();
    }

    QOMParameterList& list() { return processor->getParameterList(); }

    // The complete saved state, taken before and after a read, serves as the measure of whether
    // anything changed.
    juce::MemoryBlock state()
    {
        juce::MemoryBlock blob;
        processor->getStateInformation(blob);
        return blob;
    }

    // A file of the same name is replaced, so a reader may be run at both depths without
    // leftovers.
    juce::File write(const juce::String& name, const std::string& text)
    {
        const auto file = folder.getChildFile(name);
        EXPECT_TRUE(file.replaceWithData(text.data(), text.size()));
        return file;
    }

    std::unique_ptr<Zorv3AudioProcessor> processor;
    juce::File folder = juce::File::createTempFile("nested-documents");
};

/** A reader: the real document it reads, and how it reads one (the message it gives back, if any). */
struct Reader
{
    const char* what;
    std::function<juce::String()> realDocument;
    std::function<juce::String(const std::string& text)> read;
    // The default lets most entries leave the member out. An empty text means that the common
    // reason is expected.
    juce::String refusal = {}; // when it is not NXSafeXml's own reason
};
} // namespace

TEST_F(NestedDocumentTest, EveryReaderRefusesADocumentNestedPastTheBoundSayingWhyAndKeepsWhatItHad)
{
    const auto fileText = [](const juce::String& path) { return starter.getChildFile(path).loadFileAsString(); };
    // Builds the entry for one kind of preset. The returned lambdas outlive this call, so they
    // copy the path, kind and name and the fileText helper; the fixture itself is reached through
    // this. The message comes from the manager's load error, since the result of loadPreset is not
    // used.
    const auto presetReader = [this, fileText](const char* what, PresetType kind, const char* path, const char* name)
    {
        return Reader { what, [=] { return fileText(path); },
                        [this, kind, name](const std::string& text)
                        {
                            auto* manager = list().getPresetManager(kind);
                            manager->loadPreset(write(name, text).getFullPathName());
                            return manager->getLoadError();
                        } };
    };
    const Reader readers[] = {
        { "host state (VST3, LV2 and VST2 alike)",
          [this]
          {
              // Strips the frame to get at the XML: 8 header bytes in front and one final zero, 9
              // in all. The read below frames the nested text again before handing it to the
              // processor.
              const auto blob = state();
              return juce::String::fromUTF8(static_cast<const char*>(blob.getData()) + 8,
                                            static_cast<int>(blob.getSize()) - 9);
          },
          [this](const std::string& text)
          {
              const auto blob = zorvtest::framedState(text);
              processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
              return processor->getStateNotice();
          } },
        presetReader("global preset", PresetGlobal, "ZORV/Presets/Tweed Breakup.zorvstate", "nested.zorvstate"),
        presetReader("compressor preset", PresetFXComp, "FX/Compressor/Country Snap.fxcompstate", "nested.fxcompstate"),
        presetReader("echo preset", PresetFXEcho, "FX/Echo/Slapback.fxechostate", "nested.fxechostate"),
        presetReader("EQ preset", PresetFXEQ, "FX/EQ/Mid Scoop.fxeqstate", "nested.fxeqstate"),
        presetReader("reverb preset", PresetFXReverb, "FX/Reverb/Small Room.fxreverbstate", "nested.fxreverbstate"),
        presetReader("amp preset", PresetAmp, "AMP/Guitar/Tweed Breakup.gamp", "nested.gamp"),
        { "riff", [fileText] { return fileText("Riffs/Guitar/Funk Chops.griff"); },
          [this](const std::string& text)
          {
              NXRiff riff;
              return QOMParameterList::readRiffFile(write("nested.griff", text), riff).getErrorMessage();
          },
          "Riff not loaded: damaged or not a riff" },
        { "strum pattern", [fileText] { return fileText("Strum Patterns/Default1.strumseq"); },
          [this](const std::string& text)
          {
              write("nested.strumseq", text);
              NXSEQPattern pattern;
              pattern.folder = folder.getFullPathName();
              pattern.name = "nested";
              return list().loadPattern(pattern).getErrorMessage();
          } },
        { "chord bank", [fileText] { return fileText("Chord Banks/Blues in A.chords"); },
          [this](const std::string& text)
          {
              write("nested.chords", text);
              NXChordFile bank;
              bank.folder = folder.getFullPathName();
              bank.name = "nested";
              return list().loadChords(bank).getErrorMessage();
          } },
        { "tune file", [] { return NXSamplePool::getInstance()->createTuningXml({})->toString(); },
          [this](const std::string& text)
          {
              // The outcome is taken from what loading writes to the log, so the capture has to be
              // in place before the call and must end with it.
              LogCapture log;
              NXSamplePool::getInstance()->loadTuning(
                  write("Tune_nested.ZORVNk", text).getFullPathName().toStdString());
              return log.text();
          } },
        { "settings file \"info\"",
          []
          {
              // Writes a settings file without keys first, so that there is a real document to
              // read and to nest elements in.
              zorvtest::writeSettings("info", {});
              return NXProperty::getSettingsFile("info", "ZORV").loadFileAsString();
          },
          [](const std::string& text)
          {
              LogCapture log;
              const auto file = NXProperty::getSettingsFile("info", "ZORV");
              file.replaceWithData(text.data(), text.size());
              // Both a read and a set are tried, as the set is what could replace a refused file.
              // The text appended below records whether the file still holds exactly what was put
              // there. At the permitted depth the set may rewrite it, and the loop does not
              // object.
              NXProperty::readKey("info", "ZORV", "BufSize");
              NXProperty::setKey("info", "ZORV", "Language", "English");
              return log.text() + (file.loadFileAsString().toStdString() == text ? "" : " [the file was rewritten]");
          } },
        { "Guitar Pro 6 score",
          [] { return juce::String("<GPIF><Score><Title>Nested</Title></Score><Tracks/><MasterBars/></GPIF>"); },
          [](const std::string& text)
          {
              // The score's XML cannot be read on its own: it is packed as "score.gpif" into an
              // image, which goes into a container. The nesting therefore has to be noticed after
              // unpacking.
              const auto container = gpfixture::storedContainer(
                  gpfixture::gpxImage({ { "score.gpif", std::vector<uint8_t>(text.begin(), text.end()) } }));
              return NXTabFileReader::readBytes("gpx", container.data(), container.size()).error;
          } },
    };

    const juce::String reason = "nested deeper than " + juce::String(NXSafeXml::maxNestingDepth) + " levels";
    for (const auto& reader : readers)
    {
        const auto real = reader.realDocument();
        // A document that could not be found loads as an empty text and stops the test here.
        // Otherwise the reader would fail for a reason that has nothing to do with nesting.
        ASSERT_TRUE(real.startsWith("<")) << reader.what;
        // The bound itself and one level more: an error of one in either direction makes one of
        // the two passes fail.
        for (const int depth : { NXSafeXml::maxNestingDepth, NXSafeXml::maxNestingDepth + 1 })
        {
            // Taken anew for each depth, because the document accepted at the bound may well have
            // changed the state.
            const auto before = state();
            const auto text = zorvtest::nestedInside(real, depth);
            juce::String message;
            runOnSmallStack([&] { message = reader.read(text); });
            if (depth <= NXSafeXml::maxNestingDepth)
            {
                // At the bound just a complaint about nesting is ruled out. The reader may still
                // have something else to say about a document stuffed with extra elements.
                EXPECT_FALSE(message.contains("nested")) << reader.what << ": " << message;
                continue;
            }
            EXPECT_TRUE(message.contains(reader.refusal.isNotEmpty() ? reader.refusal : reason))
                << reader.what << " said: " << message;
            // The words it looks for come from the settings entry above, which appends them when
            // its file no longer holds the given text.
            EXPECT_FALSE(message.contains("rewritten")) << reader.what << ": a refused file is never rewritten";
            EXPECT_EQ(state(), before) << reader.what << ": a refused file changes nothing";
        }
    }
}
