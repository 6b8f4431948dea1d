// Sessions and tabs a musician is sent, nested far deeper than any of ours (or damaged in the host's
// own wrapper), rendered by zorv-render itself through each built format: it ends normally, says why
// the state or tab was refused, and the note plays with the sound the instance had.

#include "GpFixtureWriter.h"
#include "HostLibrary.h"
#include "HostStates.h"
#include "NestedXml.h"
#include <gtest/gtest.h>

namespace
{
// Far past the 256 levels that the refusals name, so a reader that recursed once a level without a
// limit would go very deep into its stack.
constexpr int deep = 30000;

struct Run
{
    // Stays -1 when the process does not start or does not finish in time, so a check for any real
    // exit code fails then too.
    int exitCode = -1;
    juce::String output;
};

Run run(const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    Run result;
    if (!process.start(arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;
    // Read before waiting: a child that fills the output pipe blocks until someone empties it, and
    // waiting first could then run into the timeout.
    result.output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish(60000))
        result.exitCode = static_cast<int>(process.getExitCode());
    return result;
}

// Takes the number between "Peak " at the start of a line and the next space, so "Peak -12.5 dB"
// gives -12.5. Without such a line the result is -1000, which fails the loudness check as silence
// would.
double peakOf(const juce::String& output)
{
    const auto line = output.fromFirstOccurrenceOf("\nPeak ", false, false);
    return line.isEmpty() ? -1000.0 : line.upToFirstOccurrenceOf(" ", false, false).getDoubleValue();
}

class NestedStateRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name; the directory has to be made before the MIDI
        // file can be written into it.
        folder.createDirectory();
        juce::MidiMessageSequence track;
        track.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0.0);
        // One quarter note, and with no tempo event it plays at MIDI's default of 120 bpm, so it
        // sounds for half a second.
        track.addEvent(juce::MidiMessage::noteOff(1, 60), 480.0);
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote(480);
        midi.addTrack(track);
        juce::FileOutputStream out(midiFile);
        ASSERT_TRUE(midi.writeTo(out));
    }
    void TearDown() override { folder.deleteRecursively(); }

    /** The state a host saves of a fresh instance of the build, as zorv-render saves it. */
    juce::MemoryBlock savedState(const char* plugin)
    {
        // Besides loading the build, hostWithLibrary writes the settings that name the library.
        // The arguments given to zorv-render name none, so call this before rendering.
        auto host = zorvtest::hostWithLibrary(zorvtest::hostLibraryOf("ZORVNk"), juce::File(plugin), 48000.0);
        return host->saveState();
    }

    juce::File write(const juce::String& name, const void* data, size_t size)
    {
        const auto file = folder.getChildFile(name);
        EXPECT_TRUE(file.replaceWithData(data, size));
        return file;
    }

    /** Renders the note with the state loaded: the run ends normally, says the expected words and sounds. */
    void expectRefusedAndPlaying(const char* plugin, const juce::File& state, const juce::String& words)
    {
        // Named after the state file, so that several renders in one test keep separate outputs.
        const auto wav = folder.getChildFile(state.getFileNameWithoutExtension() + ".wav");
        const auto result = run({ ZORV_RENDER_PATH, "--plugin", plugin, "--midi", midiFile.getFullPathName(), "--out",
                                  wav.getFullPathName(), "--tail", "0.5", "--load-state", state.getFullPathName() });
        // A refused state is no failure of the render: the reason appears in the output while the
        // exit code stays 0.
        EXPECT_EQ(result.exitCode, 0) << state.getFileName() << ":\n" << result.output;
        EXPECT_TRUE(result.output.contains(words)) << state.getFileName() << " lacks \"" << words << "\":\n"
                                                   << result.output;
        EXPECT_GT(peakOf(result.output), -60.0) << state.getFileName() << ": the note did not sound\n" << result.output;
    }

    // Must stay declared before midiFile, whose initialiser uses it.
    juce::File folder = juce::File::createTempFile("nested-states");
    juce::File midiFile = folder.getChildFile("note.mid");
};

// The same words are expected from the plug-in, from the host's readers and from the tab tool,
// each with its own text in front, which tells who refused.
const juce::String nestedReason = "nested deeper than 256 levels";
} // namespace

TEST_F(NestedStateRenderTest, AVst3StateNestedOrDamagedInEitherLayerIsRefusedAndTheNotePlays)
{
    // Two framed layers: the host's wrapper, and inside its IComponent element, as base64 text,
    // the plug-in's own framed state. Each is opened here so that one can be damaged while the
    // other stays whole.
    auto blob = savedState(ZORV_VST3_PATH);
    const auto wrapper = NXStateFraming::unframe(blob.getData(), blob.getSize());
    ASSERT_NE(wrapper, nullptr);
    juce::MemoryBlock own;
    own.fromBase64Encoding(wrapper->getChildByName("IComponent")->getAllSubText());
    const auto ownState = NXStateFraming::unframe(own.getData(), own.getSize());
    ASSERT_NE(ownState, nullptr);

    // The plug-in's own state nested: the plug-in refuses it.
    auto inner = std::make_unique<juce::XmlElement>(*wrapper);
    // The old text has to go first; added text would otherwise stand behind it, and the two would
    // be read as one string.
    inner->getChildByName("IComponent")->deleteAllTextElements();
    inner->getChildByName("IComponent")
        ->addTextElement(zorvtest::framedState(zorvtest::nestedInside(ownState->toString(), deep)).toBase64Encoding());
    juce::MemoryBlock innerBlob;
    NXStateFraming::frame(*inner, innerBlob);
    expectRefusedAndPlaying(ZORV_VST3_PATH, write("inner.vst3state", innerBlob.getData(), innerBlob.getSize()),
                            "saved state for this instance is " + nestedReason);

    // The host's wrapper nested, or cut short: the host never hands it over, and says so.
    const auto outer = zorvtest::framedState(zorvtest::nestedInside(wrapper->toString(), deep));
    // The expected words name the host state here, not the instance's saved state as above, which
    // proves that the outer layer was refused.
    expectRefusedAndPlaying(ZORV_VST3_PATH, write("outer.vst3state", outer.getData(), outer.getSize()),
                            "VST3 host state that is " + nestedReason);
    expectRefusedAndPlaying(ZORV_VST3_PATH, write("cut.vst3state", blob.getData(), blob.getSize() / 2),
                            "refused, the plug-in keeps its sound: it is a VST3 host state that is cut short");
}

TEST_F(NestedStateRenderTest, AnLv2StateNestedOrDamagedIsRefusedAndTheNotePlays)
{
    const auto text = savedState(ZORV_LV2_PATH).toString();
    // The searched text is 15 characters long, so valueStart is the first character of the value.
    // When it is missing, indexOf gives -1 and valueStart is 14, which the check below catches.
    const auto valueStart = text.indexOf(":StateString> \"") + 15;
    // Base64 holds no quotation mark, so the next one ends the value.
    const auto valueEnd = text.indexOfChar(valueStart, '"');
    ASSERT_GT(valueStart, 15);
    juce::MemoryBlock own;
    own.fromBase64Encoding(text.substring(valueStart, valueEnd));
    const auto ownState = NXStateFraming::unframe(own.getData(), own.getSize());
    ASSERT_NE(ownState, nullptr);

    // Only the value is exchanged; the host's text around it stays as saved, so its reader accepts
    // it and the plug-in gets to judge its own state.
    const auto nested = text.substring(0, valueStart) +
                        zorvtest::framedState(zorvtest::nestedInside(ownState->toString(), deep)).toBase64Encoding() +
                        text.substring(valueEnd);
    expectRefusedAndPlaying(ZORV_LV2_PATH, write("inner.lv2state", nested.toRawUTF8(), nested.getNumBytesAsUTF8()),
                            "saved state for this instance is " + nestedReason);
    // Blank nodes nested in the host's own text: the Turtle reader calls itself once a level.
    const auto blankNodes = text + "\n<urn:s> <urn:p> " + juce::String::repeatedString("[ <urn:p> ", deep * 4) +
                            juce::String::repeatedString("]", deep * 4) + " .\n";
    expectRefusedAndPlaying(ZORV_LV2_PATH,
                            write("blank-nodes.lv2state", blankNodes.toRawUTF8(), blankNodes.getNumBytesAsUTF8()),
                            "it is an LV2 state text that is " + nestedReason);
    // Half the text, so it breaks off before its end and is reported as damaged rather than as
    // nested.
    const auto cut = text.substring(0, text.length() / 2);
    expectRefusedAndPlaying(ZORV_LV2_PATH, write("cut.lv2state", cut.toRawUTF8(), cut.getNumBytesAsUTF8()),
                            "refused, the plug-in keeps its sound: it is an LV2 state text that is damaged");
}

TEST_F(NestedStateRenderTest, AVst2StateNestedIsRefusedAndTheNotePlays)
{
    // The host's bank carries the plug-in's framed state as its chunk, after the chunk's size.
    const auto bank = savedState(ZORV_VST2_PATH);
    const auto* bytes = static_cast<const char*>(bank.getData());
    const std::string_view view(bytes, bank.getSize());
    // The plug-in's framed state begins with this marker, so its position is also where the bank's
    // header ends.
    const auto chunkAt = view.find("VC2!");
    ASSERT_NE(chunkAt, std::string_view::npos);
    const auto ownState = NXStateFraming::unframe(bytes + chunkAt, bank.getSize() - chunkAt);
    ASSERT_NE(ownState, nullptr);
    const auto chunk = zorvtest::framedState(zorvtest::nestedInside(ownState->toString(), deep));

    juce::MemoryOutputStream nested;
    nested.write(bytes, chunkAt);
    nested.write(chunk.getData(), chunk.getSize());
    // Taken after the last write, since the stream may move its buffer as it grows. The sizes are
    // then patched in place.
    auto* header = static_cast<char*>(const_cast<void*>(nested.getData()));
    // Bank sizes are stored big-endian. memcpy is used because the offset need not be aligned for
    // a 32-bit write.
    const auto putBigEndian = [header](size_t at, size_t value)
    {
        const auto word = juce::ByteOrder::swapIfLittleEndian(static_cast<juce::uint32>(value));
        std::memcpy(header + at, &word, sizeof word);
    };
    // The size leaves out the first 8 bytes, which are the bank's identifier and this field
    // itself. Both sizes still describe the shorter original chunk until they are rewritten.
    putBigEndian(4, nested.getDataSize() - 8);  // the bank's byte size
    putBigEndian(chunkAt - 4, chunk.getSize()); // the chunk's
    expectRefusedAndPlaying(ZORV_VST2_PATH, write("inner.vst2state", nested.getData(), nested.getDataSize()),
                            "saved state for this instance is " + nestedReason);
}

TEST_F(NestedStateRenderTest, AStateNamingANestedOrMissingTabKeepsTheTabAndThePlayingAndSaysWhy)
{
    const auto score = zorvtest::nestedInside("<GPIF><Score><Title>Nested</Title></Score></GPIF>", deep);
    // The nested score is packed as a tab file would hold it, so the container and image open
    // normally and only the score document inside is refused.
    const auto container = gpfixture::storedContainer(
        gpfixture::gpxImage({ { "score.gpif", std::vector<uint8_t>(score.begin(), score.end()) } }));
    const auto tab = write("nested.gpx", container.data(), container.size());

    auto host = zorvtest::hostWithLibrary(zorvtest::hostLibraryOf("ZORVNk"), juce::File(ZORV_VST3_PATH), 48000.0);
    const auto ownState = zorvtest::ownState(*host);
    ASSERT_NE(ownState, nullptr);
    // Both tuples need the same types to form one list, hence the explicit juce::String in the
    // second.
    for (const auto& [name, path, words] :
         { std::make_tuple("nested-tab", tab.getFullPathName(),
                           "its score is not a readable document (" + nestedReason),
           std::make_tuple("missing-tab", folder.getChildFile("gone.gpx").getFullPathName(),
                           juce::String("(named by the saved state, no such file); the tab in use is kept")) })
    {
        // A fresh copy for each case, so only the tab's path differs from the state the instance
        // saved.
        auto state = std::make_unique<juce::XmlElement>(*ownState);
        auto* row = state->getChildByName("Tab-Path");
        ASSERT_NE(row, nullptr);
        row->setAttribute("Value", path);
        juce::MemoryBlock own, blob = host->saveState();
        NXStateFraming::frame(*state, own);
        auto wrapper = NXStateFraming::unframe(blob.getData(), blob.getSize());
        wrapper->getChildByName("IComponent")->deleteAllTextElements();
        wrapper->getChildByName("IComponent")->addTextElement(own.toBase64Encoding());
        NXStateFraming::frame(*wrapper, blob);
        // Here the state itself is well formed and is read; only the tab it names is refused, so
        // the words concern the tab.
        expectRefusedAndPlaying(ZORV_VST3_PATH,
                                write(juce::String(name) + ".vst3state", blob.getData(), blob.getSize()), words);
    }

    // Opened directly, the same tab is the tool's whole task, so the refusal gives exit code 1,
    // unlike the render, which carries on without it and ends with 0.
    const auto info = run({ ZORV_TABINFO_PATH, tab.getFullPathName() });
    EXPECT_EQ(info.exitCode, 1) << info.output;
    EXPECT_TRUE(info.output.contains(nestedReason)) << info.output;
}
