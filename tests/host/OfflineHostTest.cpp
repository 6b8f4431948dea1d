// The built plug-in binaries, loaded through JUCE's hosting as a DAW loads them.

#include "tools/zorv-render/OfflineHost.h"
#include "Builds.h"
#include "HostLibrary.h"
#include "SongFiles.h"
#include "TestEnvironment.h"
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace
{
using zorvtest::at;

// At 120 bpm and 480 ticks a quarter note, one tick is 1/960 s, or exactly 50 samples at this
// rate, so the tests' tick times land on whole samples.
constexpr double rate = 48000.0;
// Sample 35000 is 136 blocks of 256 plus 184, so the second note of twoNotes() starts 184 samples
// into its block.
constexpr int blockSize = 256;

using zorvtest::Build;

// The release velocity (64) differs from the attack velocity (100), so the echo test can tell
// which of the two a logged note-off carries.
juce::MidiMessage note(bool on, int number)
{
    return on ? juce::MidiMessage::noteOn(1, number, static_cast<juce::uint8>(100))
              : juce::MidiMessage::noteOff(1, number, static_cast<juce::uint8>(64));
}

/** Two notes at 120 bpm; the second starts at 700 ticks = 35000 samples, inside a block. */
juce::MidiMessageSequence twoNotes()
{
    juce::MidiMessageSequence track;
    track.addEvent(zorvtest::tempoAt(0, 120));
    track.addEvent(at(0, note(true, 60)));
    // The sequence keeps events of equal time in the order they were added, so the release of 60
    // stays ahead of the attack of 64. The expected MIDI log relies on that order.
    track.addEvent(at(700, note(false, 60)));
    track.addEvent(at(700, note(true, 64)));
    track.addEvent(at(1000, note(false, 64)));
    return track;
}

// Runs its tests once for each entry of zorvtest::builds. Settings are cleared on both sides of a
// test, so a test that needs some must write them before it calls loadHost().
class OfflineHostTest : public ::testing::TestWithParam<Build>
{
protected:
    void SetUp() override { zorvtest::removeSettings(); }
    void TearDown() override { zorvtest::removeSettings(); }

    /** A host with the build under test loaded (the plug-in reads its settings while loading). */
    std::unique_ptr<OfflineHost> loadHost(double sampleRate = rate, int block = blockSize)
    {
        auto host = std::make_unique<OfflineHost>(sampleRate, block);
        const auto loaded = host->load(juce::File(GetParam().path));
        // An EXPECT, because ASSERT macros cannot be used in a function that returns a value. On
        // failure the caller gets null and has to stop with its own ASSERT_NE.
        EXPECT_TRUE(loaded.wasOk()) << loaded.getErrorMessage();
        return loaded.wasOk() ? std::move(host) : nullptr;
    }
};

TEST_P(OfflineHostTest, LoadsAsAStereoInstrumentWithMidiInAndOut)
{
    auto host = loadHost();
    ASSERT_NE(host, nullptr);
    const auto& plugin = host->getPlugin();
    EXPECT_EQ(plugin.getName(), "Kestro Zorv");
    EXPECT_EQ(plugin.getTotalNumInputChannels(), 2);
    EXPECT_EQ(plugin.getTotalNumOutputChannels(), 2);
    EXPECT_TRUE(plugin.acceptsMidi());
    EXPECT_TRUE(plugin.producesMidi());
    // Compares just the opening lines, so describe() may go on with more text after the output
    // count.
    EXPECT_TRUE(host->describe().startsWith("name: Kestro Zorv\ninputs: 2\noutputs: 2\n"));
}

TEST_P(OfflineHostTest, RendersUntilTheLastEventPlusTheTail)
{
    struct Case
    {
        double sampleRate;
        int block;
        double tail;
        // Without a value the song's own 120 bpm event sets the pace. The row with 60 replaces it,
        // which halves the ticks per second from 960 to 480.
        std::optional<double> tempo;
        double lastEventSeconds; // the last note-off at 1000 ticks
    };
    // The first row expects 50000 + 96000 = 146000 samples, which is no multiple of 256, so a
    // length rounded up to whole blocks would fail. The second expects 91875 + 11025 = 102900.
    for (const auto& row : { Case { 48000.0, 256, 2.0, std::nullopt, 1000.0 / 960.0 },
                             Case { 44100.0, 100, 0.25, 60.0, 1000.0 / 480.0 } })
    {
        auto host = loadHost(row.sampleRate, row.block);
        ASSERT_NE(host, nullptr);
        RenderResult result;
        ASSERT_TRUE(host->render(zorvtest::songFrom(twoNotes(), row.tempo), row.tail, result).wasOk());

        juce::TemporaryFile wav(".wav");
        ASSERT_TRUE(result.writeWav(wav.getFile(), row.sampleRate).wasOk());
        juce::WavAudioFormat format;
        // createReaderFor takes ownership of the raw stream, hence the release(). The true makes
        // it delete the stream if it cannot open the file.
        std::unique_ptr<juce::AudioFormatReader> reader(
            format.createReaderFor(wav.getFile().createInputStream().release(), true));
        ASSERT_NE(reader, nullptr);
        // Rounded, since the seconds are inexact fractions such as 1000/960 and the product may
        // fall just beside the whole number.
        EXPECT_EQ(reader->lengthInSamples, std::llround((row.lastEventSeconds + row.tail) * row.sampleRate));
        EXPECT_EQ(reader->sampleRate, row.sampleRate);
        EXPECT_EQ(reader->numChannels, 2u);
        EXPECT_EQ(reader->bitsPerSample, 24u);
    }
}

TEST_P(OfflineHostTest, StateRoundTripsThroughAFreshInstance)
{
    juce::TemporaryFile stateFile;
    // Declared outside the inner block because that block destroys the first host. What reaches
    // the fresh instance is the file, and its state is then compared with the bytes taken in
    // memory.
    juce::MemoryBlock saved;
    {
        auto host = loadHost();
        ASSERT_NE(host, nullptr);
        saved = host->saveState();
        ASSERT_TRUE(host->saveStateFile(stateFile.getFile()).wasOk());
    }
    // Two empty blocks would compare equal and let the round trip pass without any state.
    ASSERT_FALSE(saved.isEmpty());

    auto fresh = loadHost();
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(fresh->loadStateFile(stateFile.getFile()).wasOk());
    EXPECT_EQ(fresh->saveState(), saved);
}

TEST_P(OfflineHostTest, EchoesNotesToMidiOutOnlyWhenTheSettingIsOn)
{
    for (const bool midiOut : { false, true })
    {
        // Settings and library go in before loadHost(), as the plug-in reads its settings while
        // loading; a later change would miss this instance.
        juce::StringPairArray keys;
        keys.set("midiOut", midiOut ? "true" : "false");
        zorvtest::writeSettings("info", keys);
        zorvtest::installLibraryFolder(zorvtest::hostLibraryOf("ZORVNk"));

        auto host = loadHost();
        ASSERT_NE(host, nullptr);
        host->setSettleSeconds(3.0); // the set loads on the plug-in's own thread; a busy machine is slow
        RenderResult result;
        ASSERT_TRUE(host->render(zorvtest::songFrom(twoNotes()), 0.1, result).wasOk());

        // A log line holds the sample position in decimal, then the MIDI bytes in hex. In "35000
        // 81 3c 64", 35000 is tick 700 times 50, 81 a note-off on channel 2, 3c note 60 and 64
        // velocity 100, not the 64 that was sent with the release.
        juce::TemporaryFile log(".txt");
        ASSERT_TRUE(result.writeMidiLog(log.getFile()).wasOk());
        // Note 60 sounds on string 4 (MIDI channel 2), note 64 on the open top string (channel 1); a
        // release carries the velocity of the note it ends.
        const juce::String expected = midiOut ? "0 91 3c 64\n35000 81 3c 64\n35000 90 40 64\n50000 80 40 64\n" : "";
        EXPECT_EQ(log.getFile().loadFileAsString(), expected) << "midiOut " << midiOut;
    }
}

// The format becomes the suffix of the test name, so formats must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Builds, OfflineHostTest, ::testing::ValuesIn(zorvtest::builds),
                         [](const auto& info) { return std::string(info.param.format); });

TEST(OfflineHostErrors, RefusesWhatItCannotLoadWithAClearMessage)
{
    juce::TemporaryFile folder;
    const auto emptyBundle = folder.getFile().getChildFile("Empty.lv2");
    const auto textFile = folder.getFile().getChildFile("notes.txt");
    // Creating the bundle folder also creates its parent, which the text file on the next line
    // needs.
    ASSERT_TRUE(emptyBundle.createDirectory());
    ASSERT_TRUE(textFile.replaceWithText("not a plug-in"));

    // One case per kind of refusal: a path that does not exist, a file of the wrong kind, and a
    // folder with the right extension but nothing in it.
    const std::vector<std::pair<juce::File, juce::String>> cases {
        { folder.getFile().getChildFile("Missing.vst3"), "no such file or folder" },
        { textFile, "not a .vst3 or .lv2 bundle or a VST2 .so" },
        { emptyBundle, "the bundle declares no LV2 plug-in that loads" },
    };
    for (const auto& [path, why] : cases)
    {
        OfflineHost host(rate, blockSize);
        const auto result = host.load(path);
        ASSERT_TRUE(result.failed()) << path.getFullPathName();
        EXPECT_EQ(result.getErrorMessage(), "cannot load plug-in " + path.getFullPathName() + ": " + why);
    }
}

TEST(OfflineHostErrors, LoadsAgainFromWhatItKnowsAndNoticesAFileThatWent)
{
    // Described once, as a DAW's scan does; a plug-in file gone since then is not loaded from memory.
    juce::TemporaryFile folder;
    const auto copy = folder.getFile().getChildFile("ZORV.vst3");
    ASSERT_TRUE(copy.createDirectory());
    // Works on a copy because the test deletes the bundle later, and the build itself must stay
    // for the other tests.
    ASSERT_TRUE(juce::File(ZORV_VST3_PATH).copyDirectoryTo(copy));
    OfflineHost host(rate, blockSize);
    // The same host loads twice: the second pass, and the load after the deletion, run with
    // whatever it remembers from the first.
    for (int load = 0; load < 2; ++load)
    {
        ASSERT_TRUE(host.load(copy).wasOk()) << "load " << load;
        EXPECT_EQ(host.getPlugin().getTotalNumOutputChannels(), 2);
        host.unload();
    }
    ASSERT_TRUE(copy.deleteRecursively());
    EXPECT_EQ(host.load(copy).getErrorMessage(),
              "cannot load plug-in " + copy.getFullPathName() + ": no such file or folder");
}

/** Points HOME, where LV2 hosts look for ~/.lv2, to another folder for its lifetime. */
class ScopedHome
{
public:
    // The String copies the old value. The pointer from getenv could not be kept, as setenv may
    // invalidate it.
    explicit ScopedHome(const juce::File& folder) : previous(getenv("HOME"))
    {
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome() { setenv("HOME", previous.toRawUTF8(), 1); }

private:
    const juce::String previous;
};

TEST(OfflineHostErrors, RefusesAnLv2BundleThatAnInstalledCopyWouldStandInFor)
{
    juce::TemporaryFile home;
    const auto installed = home.getFile().getChildFile(".lv2/ZORV.lv2");
    ASSERT_TRUE(installed.createDirectory());
    ASSERT_TRUE(juce::File(ZORV_LV2_PATH).copyDirectoryTo(installed));
    // Declared after the folder and before the hosts, so HOME is restored once the hosts are gone
    // and before the folder object goes. The change affects the whole process meanwhile.
    ScopedHome scopedHome(home.getFile());

    OfflineHost host(rate, blockSize);
    EXPECT_EQ(host.load(juce::File(ZORV_LV2_PATH)).getErrorMessage(),
              "cannot load plug-in " ZORV_LV2_PATH ": another bundle declares the same plug-in, and LV2 hosts may "
              "load it instead: " +
                  installed.getFullPathName());
    EXPECT_TRUE(OfflineHost(rate, blockSize).load(installed).wasOk()) << "the installed copy itself loads";
}

TEST(OfflineHostErrors, RefusesAStateFileItCannotRead)
{
    OfflineHost host(rate, blockSize);
    ASSERT_TRUE(host.load(juce::File(ZORV_VST3_PATH)).wasOk());
    juce::TemporaryFile empty;
    ASSERT_TRUE(empty.getFile().create().wasOk());
    const auto missing = empty.getFile().getSiblingFile("no-such-state");
    // Both pairs deduce to a File and a const char*, as the initializer list needs one element
    // type.
    for (const auto& [file, why] : { std::pair { missing, "no such file" }, std::pair { empty.getFile(), "empty" } })
        EXPECT_EQ(host.loadStateFile(file).getErrorMessage(),
                  "cannot read state file " + file.getFullPathName() + ": " + why);
}
} // namespace

namespace
{
/** The host index of a parameter by its name. */
int parameterNamed(juce::AudioPluginInstance& plugin, const juce::String& name)
{
    // An unknown name fails the test but still returns index 0, so the caller carries on with the
    // first parameter.
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName(1024) == name)
            return parameter->getParameterIndex();
    ADD_FAILURE() << "no parameter " << name;
    return 0;
}

// Measures channel 0 alone, which is also the one channel the amp test subtracts.
double rmsOf(const juce::AudioBuffer<float>& audio)
{
    return audio.getRMSLevel(0, 0, audio.getNumSamples());
}
} // namespace

/** What a VST3 host reads of the program lists through the component's unit interface, as the
    SDK's validator does in "Scan Programs": one line per list, "<programs>: <name>, <name>...". */
struct ProgramListReader : juce::ExtensionsVisitor
{
    void visitVST3Client(const VST3Client& client) override
    {
        Steinberg::Vst::IUnitInfo* units = nullptr;
        // The id must belong to the interface that units points to, since the cast below removes
        // any type check.
        const Steinberg::TUID unitInfoId = INLINE_UID(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
        if (client.getIComponentPtr()->queryInterface(unitInfoId, reinterpret_cast<void**>(&units)) !=
                Steinberg::kResultOk ||
            units == nullptr)
            return;
        for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
        {
            Steinberg::Vst::ProgramListInfo info {};
            if (units->getProgramListInfo(list, info) != Steinberg::kResultOk)
                continue;
            juce::StringArray names;
            for (Steinberg::int32 program = 0; program < info.programCount; ++program)
            {
                // Zeroed first because the result of getProgramName is not checked: a failed call
                // then leaves an empty name instead of stray characters.
                Steinberg::Vst::String128 name {};
                units->getProgramName(info.id, program, name);
                names.add(juce::String(
                    juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(name))));
            }
            lists.add(juce::String(info.programCount) + ": " + names.joinIntoString(", "));
        }
        // Gives back the reference that a successful queryInterface added. The early return above
        // holds none.
        units->release();
    }

    juce::StringArray lists;
};

TEST(OfflineHostPrograms, AVst3HostSeesOneProgramNamedDefault)
{
    zorvtest::removeSettings();
    OfflineHost host(rate, blockSize);
    ASSERT_TRUE(host.load(juce::File(ZORV_VST3_PATH)).wasOk());
    ProgramListReader reader;
    host.getPlugin().getExtensions(reader);
    // Compares the whole array, so a second list or a second program would fail as well.
    EXPECT_EQ(reader.lists, juce::StringArray("1: Default"));
}

TEST(OfflineHostValues, AValueSetBeforeTheFirstRenderChangesTheLv2BuildsSound)
{
    // JUCE's LV2 hosting replaces the instance when it prepares it: what the host set before must
    // reach the replacement.
    zorvtest::removeSettings();
    zorvtest::installLibraryFolder(zorvtest::hostLibraryOf("ZORVNk"));
    juce::MidiMessageSequence chord;
    for (const int key : { 52, 59, 64 })
    {
        chord.addEvent(at(0, note(true, key)));
        chord.addEvent(at(960, note(false, key)));
    }
    // Uses a new host for each take, so nothing carries over. With nullopt the parameter is left
    // untouched.
    const auto renderWith = [&chord](std::optional<float> ampEnabled)
    {
        OfflineHost host(rate, blockSize);
        EXPECT_TRUE(host.load(juce::File(ZORV_LV2_PATH)).wasOk());
        host.setSettleSeconds(3.0);
        if (ampEnabled)
            host.setParameter(parameterNamed(host.getPlugin(), "AMP-Enabled"), *ampEnabled);
        RenderResult result;
        EXPECT_TRUE(host.render(zorvtest::songFrom(chord), 0.2, result).wasOk());
        return result.audio;
    };
    const auto withAmp = renderWith(std::nullopt);
    const auto withoutAmp = renderWith(0.0f);
    // Both takes must sound: if the second were silent, the difference would equal the first take
    // and pass for an effect of the switch.
    ASSERT_GT(rmsOf(withAmp), 1.0e-3);
    ASSERT_GT(rmsOf(withoutAmp), 1.0e-4);
    juce::AudioBuffer<float> difference(withAmp);
    // Adding with gain -1 subtracts the second take in place; the shorter length keeps the access
    // inside both buffers.
    difference.addFrom(0, 0, withoutAmp, 0, 0, std::min(withAmp.getNumSamples(), withoutAmp.getNumSamples()), -1.0f);
    // The difference must exceed a tenth of the first take's level: for an RMS of 0.05, more than
    // 0.005.
    EXPECT_GT(rmsOf(difference), 0.1 * rmsOf(withAmp))
        << "the amp switched off before the render did not change the sound";
}

TEST(OfflineHostValues, ASwitchReadsOneTrueAndOnAsOn)
{
    zorvtest::removeSettings();
    OfflineHost host(rate, blockSize);
    ASSERT_TRUE(host.load(juce::File(ZORV_VST3_PATH)).wasOk());
    auto* doubling = host.getPlugin().getParameters()[parameterNamed(host.getPlugin(), "M-Doubling Tog")];
    // getValueForText converts without setting the parameter, so the order of the texts does not
    // matter.
    for (const auto* text : { "1", "true", "On", "on", "yes" })
        EXPECT_FLOAT_EQ(doubling->getValueForText(text), 1.0f) << text;
    for (const auto* text : { "0", "false", "Off" })
        EXPECT_FLOAT_EQ(doubling->getValueForText(text), 0.0f) << text;
}
