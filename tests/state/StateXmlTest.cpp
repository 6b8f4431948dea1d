// The plug-in state XML and the effect, amp and global preset files, through a whole processor.

#include "TestEnvironment.h"
#include "base/LocalAppInfo.h"
#include "engine/NXSample.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include "state/NXPresetManager.h"
#include <gtest/gtest.h>

namespace
{
namespace id = QOMParamId;

// Gives each test a fresh processor, an empty folder for its files and cleared settings. Most
// tests change parameters or load rows, then read the parameter list or compare the text of the
// whole state; those that check a round trip build a second processor beside the first.
class StateXmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zorvtest::removeSettings();
        folder = juce::File::createTempFile("state");
        folder.createDirectory();
        processor = makeProcessor();
    }
    void TearDown() override
    {
        // The processor is destroyed before the folder and the settings it may use are removed.
        processor.reset();
        folder.deleteRecursively();
        zorvtest::removeSettings();
    }

    // Waits until loading is done, so that no test compares or changes a state that is still being
    // filled. It is static and returns a separate instance, which lets a test hold two at once.
    static std::unique_ptr<Zorv3AudioProcessor> makeProcessor()
    {
        auto made = std::make_unique<Zorv3AudioProcessor>();
        made->waitUntilLoaded();
        return made;
    }

    QOMParameterList& params() { return processor->getParameterList(); }

    // Loads a state made of just these rows. Parameters that no row names keep their values, so a
    // test can pass a single row; the learn map is replaced by every load, even an empty one.
    void load(const juce::String& rows)
    {
        const auto state = juce::parseXML("<QEF_STATE>" + rows + "</QEF_STATE>");
        ASSERT_NE(state, nullptr);
        params().loadState(*state);
    }

    /** A file of exactly these bytes (damaged files need bytes that are not text). */
    juce::File write(const juce::String& name, const std::string& bytes)
    {
        auto file = folder.getChildFile(name);
        file.replaceWithData(bytes.data(), bytes.size());
        return file;
    }

    // One line without a header makes two elements comparable as plain strings, and a failure
    // prints both in full.
    static juce::String text(const juce::XmlElement& element)
    {
        return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    /** A state far from the defaults: amp, effects, capo, articulation, learn map, bank, pattern. */
    void tuneASound()
    {
        auto& list = params();
        list.setParameter(id::ampTypeIndex, 5);
        list.setParameter(id::cabinetMic2Index, 4);
        list.setParameter(id::soundMode, 1);
        list.setParameter(id::triplePreODType, 3);
        list.setParameter(id::compressorOn, 1);
        list.setParameter(id::reverbOn + 4, 42);
        list.setParameter(id::capo, 3);
        list.setParameter(id::capoLogic, 1);
        list.setParameter(id::firstChordRoot + 2, 7);
        list.patterns[4].notes = { { 76, 90, 1, 2 } };
        load("<Articulation Value=\"PM\"/><Position Value=\"12\"/>");
        list.controllerMap[20] = id::pan; // after the load, which replaces the learn map
    }

    juce::File folder;
    std::unique_ptr<Zorv3AudioProcessor> processor;
};

TEST_F(StateXmlTest, RowsComeInTheirOrder)
{
    // Empties the learn map with -1 and assigns one slot, so that exactly one Control row is
    // written.
    params().controllerMap.fill(-1);
    params().controllerMap[7] = id::masterVol;
    const auto state = params().saveState();
    juce::StringArray tags;
    // Runs of the same tag count once, which turns hundreds of Parameter rows into one entry. A
    // tag that came back after another one would show up twice and fail the comparison.
    for (auto* child : state->getChildIterator())
        if (tags.isEmpty() || tags[tags.size() - 1] != child->getTagName())
            tags.add(child->getTagName());
    EXPECT_EQ(tags, juce::StringArray({ "Articulation", "Position", "Chord-Path", "Chords", "Pattern-Path", "Pattern",
                                        "Riff-Path", "Riff", "Tab-Path", "Control", "Parameter", "DBName", "Tune-Path",
                                        "third_IR", "PresetDirectory" }));
    // The terms follow the tag order above: two rows for articulation and position, two for
    // chords, the pattern path, eight patterns, two for the riff, the tab path, one learned
    // controller, 462 parameters and the four closing rows.
    EXPECT_EQ(state->getNumChildElements(), 2 + 2 + 1 + 8 + 2 + 1 + 1 + 462 + 4);
    EXPECT_EQ(state->getChildByName("Layer"), nullptr);
    EXPECT_EQ(state->getStringAttribute("Ver"), "3.2.0");
    const auto* control = state->getChildByName("Control");
    // IDs in the file count from 1 while the slots count from 0, so slot 7 is written as ID 8.
    EXPECT_EQ(control->getIntAttribute("ID"), 8);
    EXPECT_EQ(control->getStringAttribute("Parameter"), "M-Master Vol");
    const auto* parameter = state->getChildByName("Parameter");
    EXPECT_EQ(text(*parameter), "<Parameter Name=\"M-Mic 1 Vol\" Value=\"" +
                                    params().convertParameterToString(0, params().getParameter(0)) +
                                    "\" Index=\"0\"/>");
}

TEST_F(StateXmlTest, ValueTexts)
{
    struct Case
    {
        int id;
        float value;
        const char* text;
    };
    // Types with a list of names are held to its ends: 9 gives the last head and -2 the first. A
    // sound mode of 0.7 does not reach 1 and is still Stereo. One pre-drive type is written as a
    // bare number, and plain values use the shortest form, with an exponent for very small ones.
    for (const auto& [paramId, value, expected] :
         { Case { id::ampTypeIndex, 5, "Mesa Double" }, Case { id::ampTypeIndex, 9, "Mesa Double" },
           Case { id::ampTypeIndex, -2, "57 Tweed" }, Case { id::cabinetMic2Index, 3, "Con414" },
           Case { id::cabinetTypeIndex, 5, "4x12-Ro" }, Case { id::triplePreODType, 2, "ts808" },
           Case { id::preDriveJC120Type, 2, "2" }, Case { id::soundMode, 1, "DI" },
           Case { id::soundMode, 0.7f, "Stereo" }, Case { id::masterVol, 0.5f, "0.5" },
           Case { id::masterVol, 440, "440" }, Case { id::masterVol, 0.00001f, "1e-05" } })
        EXPECT_EQ(params().convertParameterToString(paramId, value), expected) << paramId << " " << value;

    // The conversion takes a whole row, so the text is wrapped in an element that has only a
    // Value.
    const auto read = [this](int paramId, const char* value)
    {
        juce::XmlElement row("Parameter");
        row.setAttribute("Value", value);
        return params().convertStringToParameter(row, paramId);
    };
    struct Reading
    {
        int id;
        const char* text;
        float value;
    };
    // Type names must match in full but in any case: Mesa alone gives 0. The sound mode is
    // stricter, since di gives 0, though the number 1 is accepted and 2 falls back to 0. For plain
    // values the leading number counts, so -3.5dB reads as -3.5 and text without a number as 0.
    for (const auto& [paramId, value, expected] :
         { Reading { id::ampTypeIndex, "Mesa Double", 5 }, Reading { id::ampTypeIndex, "mesa double", 5 },
           Reading { id::ampTypeIndex, "Mesa", 0 }, Reading { id::preDriveRock800Type, "TS808", 2 },
           Reading { id::soundMode, "DI", 1 }, Reading { id::soundMode, "di", 0 }, Reading { id::soundMode, "1", 1 },
           Reading { id::soundMode, "2", 0 }, Reading { id::preDriveJC120Type, "2", 2 },
           Reading { id::masterVol, "-3.5dB", -3.5f }, Reading { id::masterVol, "x", 0 } })
        EXPECT_EQ(read(paramId, value), expected) << paramId << " " << value;
}

TEST_F(StateXmlTest, ParametersAreFoundByNameInAnyCase)
{
    params().setParameter(id::capo, 0);
    // The name decides and the wrong Index of 99 has no effect. A row with an unknown name is
    // skipped and the rows after it still apply.
    load("<Parameter Name=\"m-CAPO\" Value=\"4\" Index=\"99\"/><Parameter Name=\"No Such\" Value=\"1\"/>"
         "<Parameter Name=\"AMP-Type-Index\" Value=\"MESA DOUBLE\"/>");
    EXPECT_EQ(params().getParameter(id::capo), 4.0f);
    EXPECT_EQ(params().getParameter(id::ampTypeIndex), 5.0f);
}

TEST_F(StateXmlTest, TheLearnMapIsReplacedByTheStatesRows)
{
    params().setParameter(id::capo, 7);
    // ID 1 fills slot 0 and ID 132 fills slot 131, while 0 and 133 lie outside the map. The row
    // for m-pan shows that learn rows compare names with case, unlike parameter rows. Refused rows
    // leave their slots at -1.
    load("<Control ID=\"1\" Parameter=\"M-Pan\"/><Control ID=\"0\" Parameter=\"M-Pan\"/>"
         "<Control ID=\"133\" Parameter=\"M-Pan\"/><Control ID=\"9\" Parameter=\"S-Pattern Index\"/>"
         "<Control ID=\"10\" Parameter=\"m-pan\"/><Control ID=\"132\" Parameter=\"M-Capo\"/>"
         "<Control ID=\"20\" Parameter=\"M-PT Gain\"/>"); // not automatable: ignored
    std::array<int, NXParameterList::numControllerSlots> expected;
    expected.fill(-1);
    expected[0] = id::pan;
    expected[131] = id::capo;
    EXPECT_EQ(params().controllerMap, expected);

    // A state without learn rows (all states of earlier builds) gives the map of a new instance.
    load("");
    expected.fill(-1);
    expected[3] = id::pitchBend;
    expected[5] = id::vibrato;
    expected[11] = id::masterVol;
    expected[14] = id::pan;
    expected[68] = id::holdPedal;
    EXPECT_EQ(params().controllerMap, expected) << "a state without learn rows";
    EXPECT_EQ(params().getParameter(id::capo), 7.0f) << "and keeps every parameter";
}

// Equal texts alone would not be enough, because a value missing from both states would go
// unnoticed. The second instance is therefore also asked for some of the values directly.
TEST_F(StateXmlTest, AStateReopensIdenticalInAnotherInstance)
{
    tuneASound();
    const auto saved = text(*params().saveState());
    auto other = makeProcessor();
    other->getParameterList().loadState(*params().saveState());
    const auto reopened = text(*other->getParameterList().saveState());
    EXPECT_EQ(reopened, saved);
    auto& list = other->getParameterList();
    EXPECT_EQ(list.getParameter(id::ampTypeIndex), 5.0f);
    // The state carried the text PM; the list holds the articulation as a number, here 94.
    EXPECT_EQ(list.articulation, 94);
    EXPECT_EQ(list.position, 12);
    EXPECT_EQ(list.controllerMap[20], id::pan);
    EXPECT_EQ(list.patterns[4].notes, params().patterns[4].notes);
    // Types are saved by name and not by number, as with head 5 here.
    EXPECT_TRUE(saved.contains("Value=\"Mesa Double\""));
    EXPECT_TRUE(saved.contains("Value=\"bossHm2\""));
}

TEST_F(StateXmlTest, ARiffFolderThatIsMissingIsNotTaken)
{
    load("<Riff-Path Value=\"/no/such/folder\"/>");
    EXPECT_EQ(params().riffFolder, LocalAppInfo::getInstance().getRiffPath()) << "a missing folder is not taken";
}

TEST_F(StateXmlTest, EffectPresetsApplyOnlyTheirOwnParametersByExactName)
{
    params().setParameter(id::compressorOn, -1);
    params().setParameter(id::eqOn, -1);
    auto& compressors = *params().fxPresetManagers[0];
    const auto comp = write("a.fxcompstate", "<Compressor><Parameter Name=\"FX-Comp-Toggle\" Value=\"1\"/>"
                                             "<Parameter Name=\"FX-EQ-Toggle\" Value=\"1\"/></Compressor>");
    // The load succeeds although the file also names an EQ parameter: a row outside the manager's
    // own effect is skipped and does not make the file invalid.
    EXPECT_TRUE(compressors.loadPreset(comp.getFullPathName()));
    EXPECT_EQ(params().getParameter(id::compressorOn), 1.0f);
    EXPECT_EQ(params().getParameter(id::eqOn), -1.0f) << "an EQ parameter in a compressor preset";

    params().setParameter(id::compressorOn, -1);
    const auto lower =
        write("b.fxcompstate", "<Compressor><Parameter Name=\"fx-comp-toggle\" Value=\"1\"/></Compressor>");
    EXPECT_TRUE(params().loadFXPreset(lower.getFullPathName(), PresetFXComp));
    EXPECT_EQ(params().getParameter(id::compressorOn), -1.0f) << "effect presets compare names with case";
    load("<Parameter Name=\"fx-comp-toggle\" Value=\"1\"/>");
    EXPECT_EQ(params().getParameter(id::compressorOn), 1.0f) << "a state does not";

    params().setParameter(id::delayOn, -1);
    const auto delay = write("d.fxechostate", "<Delay><Parameter Name=\"FX-Delay-Toggle\" Value=\"1\"/></Delay>");
    // The root tag decides whether a file belongs to the kind. A Delay document loaded as a
    // compressor preset is refused as a whole, so its toggle stays off.
    EXPECT_FALSE(params().loadFXPreset(delay.getFullPathName(), PresetFXComp));
    EXPECT_EQ(params().getParameter(id::delayOn), -1.0f);
    // An empty file, an element cut off in the middle, and a UTF-16 byte order mark followed by
    // single-byte text.
    for (const char* damaged : { "", "<Compressor><Parameter", "\xff\xfe<Compressor/>" })
        EXPECT_FALSE(params().loadFXPreset(write("x.fxcompstate", damaged).getFullPathName(), PresetFXComp));
}

TEST_F(StateXmlTest, EffectAndAmpPresetsRoundTrip)
{
    tuneASound();
    // Fixes the value that is looked for at the end, where this type appears as the number 0 and
    // not as a name.
    params().setParameter(id::preDriveJC120Type, 0);
    for (const auto kind : { PresetFXComp, PresetFXEcho, PresetFXEQ, PresetFXReverb, PresetAmp })
    {
        // The file name carries the number of the kind, which is why the amp preset is read back
        // as p10 below.
        const auto file = folder.getChildFile("p" + juce::String(static_cast<int>(kind)));
        // The category goes in as an index, and 2 is written as Metal.
        ASSERT_TRUE(params().saveFXPreset(file, kind, "Ann", 2).wasOk());
        const auto root = juce::parseXML(file);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getStringAttribute("Author"), "Ann");
        EXPECT_EQ(root->getStringAttribute("Category"), "Metal");
        // The fallback of -1 tells a missing rating from a written 0.
        EXPECT_EQ(root->getIntAttribute("Rating", -1), 0);
        auto other = makeProcessor();
        auto& list = other->getParameterList();
        EXPECT_TRUE(kind == PresetAmp ? list.loadAmpPreset(file.getFullPathName())
                                      : list.loadFXPreset(file.getFullPathName(), kind));
        for (int paramId = 0; paramId < NXParameterList::numParameters; ++paramId)
        {
            // A preset holds only the parameters of its kind, so only names found in the file are
            // compared. The quotes around the name keep a short name from matching inside a longer
            // one.
            const bool inPreset =
                root->toString().contains("\"" + params().params[static_cast<size_t>(paramId)]->shortName + "\"");
            const float expected = params().getParameter(paramId);
            // Values pass through text and lose digits, so the tolerance grows with the value:
            // 0.00001 up to 1, and 0.00042 for the 42 set in tuneASound.
            if (inPreset)
                EXPECT_NEAR(list.getParameter(paramId), expected, 1e-5f * std::max(1.0f, std::abs(expected)))
                    << kind << " " << paramId;
        }
    }
    const auto amp = juce::parseXML(folder.getChildFile("p10"));
    EXPECT_EQ(amp->getTagName(), "amp");
    // Two ranges counted with both ends, 93 + 37 = 130 rows.
    EXPECT_EQ(amp->getNumChildElements(), (297 - 205 + 1) + (461 - 425 + 1));
    EXPECT_TRUE(amp->toString().contains("Name=\"AMP-Type-Index\" Value=\"Mesa Double\""));
    EXPECT_TRUE(amp->toString().contains("Name=\"AMP-JC120-PreODType\" Value=\"0\""));
}

TEST_F(StateXmlTest, AnAmpPresetOfAnyRootAppliesOnlyAmpParameters)
{
    params().setParameter(id::capo, 0);
    const auto file = write("g.gamp", "<QEF_STATE><Parameter Name=\"M-Capo\" Value=\"5\"/>"
                                      "<Parameter Name=\"amp-type-index\" Value=\"Lead 800\"/></QEF_STATE>");
    // The root tag is not checked for amp presets, and names match in any case, while effect
    // presets need their own root and exact names. The capo row is passed over because it is no
    // amp parameter.
    EXPECT_TRUE(params().loadAmpPreset(file.getFullPathName()));
    EXPECT_EQ(params().getParameter(id::ampTypeIndex), 3.0f);
    EXPECT_EQ(params().getParameter(id::capo), 0.0f);
    // A folder and an empty path are refused like a file that cannot be read.
    EXPECT_FALSE(params().loadAmpPreset(folder.getFullPathName()));
    EXPECT_FALSE(params().loadAmpPreset(""));
}

TEST_F(StateXmlTest, TheStateKeepsTheReverbsOwnResponseAndOnlyAMissingOneFallsBackToTheRoom)
{
    // The first twelve bytes are those of a WAV file and the rest is zeros, which is enough for
    // the state to keep the path. The length is given because the literal contains zero bytes, at
    // which a plain C string would end.
    const auto wav = write("plate.wav", std::string("RIFF\x30\0\0\0WAVE", 12) + std::string(60, '\0'));
    const auto userType = juce::String("<Parameter Name=\"FX-Reverb-IRType\" Value=\"4\"/>");
    struct Case
    {
        const char* name;
        juce::String rows;
        int type;          // the type the state comes back with
        juce::String path; // the response path it keeps
        bool says;         // whether it says why
    };
    // Type 4 is the reverb's own response and 0 the built-in Room. An empty path and a missing row
    // differ: with an empty path the type stays 4 and nothing is said, while without the row the
    // reverb falls back to Room and says why.
    const Case cases[] = {
        { "its own file", userType + "<third_IR path=\"" + wav.getFullPathName() + "\"/>", 4, wav.getFullPathName(),
          false },
        { "a file gone since",
          userType + "<third_IR path=\"" + folder.getChildFile("gone.wav").getFullPathName() + "\"/>", 0, "", true },
        { "no response of its own", userType + "<third_IR path=\"\"/>", 4, "", false },
        { "an older state that names none", userType, 0, "", true },
    };
    for (const auto& c : cases)
    {
        // Starts each case from type 2 and no path. Since 2 is not among the expected results, a
        // row that was ignored cannot pass, and no path is left over from the case before.
        load("<third_IR path=\"\"/><Parameter Name=\"FX-Reverb-IRType\" Value=\"2\"/>");
        load(c.rows);
        EXPECT_EQ(static_cast<int>(params().getParameter(id::reverbType)), c.type) << c.name;
        EXPECT_EQ(params().reverbUserIRPath, c.path) << c.name;
        EXPECT_EQ(params().reverbUserIRMessage.contains("the reverb plays the built-in Room instead"), c.says)
            << c.name;
        // The row is written even when the path is empty. Without it the next load would take the
        // state for an older one that names no response and would switch type 4 to Room.
        const auto saved = params().saveState();
        ASSERT_NE(saved->getChildByName("third_IR"), nullptr);
        EXPECT_EQ(saved->getChildByName("third_IR")->getStringAttribute("path"), c.path) << c.name;
    }
}

TEST_F(StateXmlTest, AReverbPresetTakesOnlyAUsableImpulseResponse)
{
    const auto wav = folder.getChildFile("room.wav");
    {
        // The inner scope destroys the writer before the file is used, which completes the header
        // and closes the file.
        juce::WavAudioFormat format;
        auto stream = wav.createOutputStream();
        // The stream is released because the writer takes it over and deletes it.
        std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(stream.release(), 44100, 1, 16, {}, 0));
        juce::AudioBuffer<float> impulse(1, 64);
        impulse.clear();
        writer->writeFromAudioSampleBuffer(impulse, 0, 64);
    }
    // Writes a reverb preset that holds nothing but the response path. Each call overwrites the
    // same file, so a preset has to be loaded before the next one is made.
    const auto preset = [this](const juce::String& path)
    {
        juce::XmlElement reverb("Reverb");
        reverb.createNewChildElement("third_IR")->setAttribute("path", path);
        return write("r.fxreverbstate", reverb.toString().toStdString()).getFullPathName();
    };
    EXPECT_TRUE(params().loadFXPreset(preset(wav.getFullPathName()), PresetFXReverb));
    EXPECT_EQ(params().reverbUserIRPath, wav.getFullPathName());
    // Wrong content behind a WAV name, a folder, a device that never ends and a path that is not
    // absolute. The preset still loads each time; only the response is refused, the path in use
    // stays and the message names the one refused.
    for (const auto& bad : { write("fake.wav", std::string(100, 'x')).getFullPathName(), folder.getFullPathName(),
                             juce::String("/dev/zero"), juce::String("relative.wav") })
    {
        EXPECT_TRUE(params().loadFXPreset(preset(bad), PresetFXReverb));
        EXPECT_EQ(params().reverbUserIRPath, wav.getFullPathName()) << bad;
        EXPECT_TRUE(params().reverbUserIRMessage.contains(bad)) << bad;
    }
    // An empty path is no error: it clears the response, where an unusable one keeps it.
    EXPECT_TRUE(params().loadFXPreset(preset(""), PresetFXReverb));
    EXPECT_EQ(params().reverbUserIRPath, "");
}

TEST_F(StateXmlTest, AReverbPresetsOwnResponseIsReadOffTheAudioThreadAndABadOneKeepsItAndSaysWhy)
{
    // Writes a short stereo response that is silent except for the first sample of both channels.
    const auto writeWav = [this](const char* name, float first)
    {
        const auto file = folder.getChildFile(name);
        juce::WavAudioFormat format;
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(stream.release(), 48000, 2, 16, {}, 0));
        juce::AudioBuffer<float> impulse(2, 256);
        impulse.clear();
        impulse.setSample(0, 0, first);
        impulse.setSample(1, 0, first);
        writer->writeFromAudioSampleBuffer(impulse, 0, 256);
        return file;
    };
    // Besides the path, this preset sets the type to 4, which selects the reverb's own response.
    const auto preset = [this](const juce::String& path)
    {
        juce::XmlElement reverb("Reverb");
        auto* type = reverb.createNewChildElement("Parameter");
        type->setAttribute("Name", "FX-Reverb-IRType");
        type->setAttribute("Value", 4);
        reverb.createNewChildElement("third_IR")->setAttribute("path", path);
        return write("own.fxreverbstate", reverb.toString().toStdString()).getFullPathName();
    };
    auto& fx = *params().fxModule;
    const auto wav = writeWav("plate.wav", 0.5f);
    ASSERT_TRUE(params().loadFXPreset(preset(wav.getFullPathName()), PresetFXReverb));
    // The load itself does not put the response in place. serviceNow runs the module's pending
    // work at once, so the checks below have to come after it.
    fx.serviceNow();
    // Stops the test if the fifth place is missing, since the next line reads index 4.
    ASSERT_EQ(fx.reverb.responses.size(), 5u) << "the preset's response takes the fifth place";
    EXPECT_EQ(fx.reverb.responses[4]->name, wav.getFullPathName());
    EXPECT_EQ(fx.reverb.getUserIRStatus(), "");

    // A file that looks like a WAV file from outside but holds no audio.
    const auto broken = write("broken.wav", std::string("RIFF\x30\0\0\0WAVE", 12) + std::string(48, 'j'));
    // The first bytes fit, so the load accepts the file and returns true. The failure shows only
    // when the audio is read, and is reported by getUserIRStatus and not by the return value.
    ASSERT_TRUE(params().loadFXPreset(preset(broken.getFullPathName()), PresetFXReverb));
    fx.serviceNow();
    EXPECT_EQ(fx.reverb.responses[4]->name, wav.getFullPathName()) << "the response in place stays";
    EXPECT_TRUE(fx.reverb.getUserIRStatus().contains(broken.getFullPathName())) << fx.reverb.getUserIRStatus();
}

TEST_F(StateXmlTest, AGlobalPresetCarriesItsListingAndLoadsInAnotherInstance)
{
    tuneASound();
    // The library in the listing comes from the instrument: with this name the preset is saved
    // with Lib set to Neck+Bridge.
    params().instrument->name = "ZORVBt";
    const auto file = folder.getChildFile("My Sound.zorvstate");
    ASSERT_TRUE(params().saveGlobalPreset(file, { "Ann", "Blues", "Overdrive", "Lead" }).wasOk());
    const auto root = juce::parseXML(file);
    ASSERT_NE(root, nullptr);
    // The preset is named after its file, without the extension.
    EXPECT_EQ(root->getStringAttribute("Name"), "My Sound");
    for (const auto& [name, value] :
         { std::pair { "Author", "Ann" }, std::pair { "Category", "Blues" }, std::pair { "Dist", "Overdrive" },
           std::pair { "Type", "Lead" }, std::pair { "Lib", "Neck+Bridge" }, std::pair { "Rating", "0" } })
        EXPECT_EQ(root->getStringAttribute(name), value) << name;
    // Reads the file the way the browser does, which shows that the written attributes are the
    // ones a listing looks for.
    PresetInfo listed;
    NXPresetManager::updatePresetInfo(listed, file);
    EXPECT_EQ(listed.lib, "Neck+Bridge");

    auto other = makeProcessor();
    ASSERT_TRUE(other->loadStateFromFile(file.getFullPathName()));
    auto& list = other->getParameterList();
    EXPECT_EQ(list.getParameter(id::ampTypeIndex), 5.0f);
    EXPECT_EQ(list.patterns[4].notes, params().patterns[4].notes);
    // Loading a global preset passes its author on to the current riff record, while the amp
    // manager keeps its default author.
    EXPECT_EQ(list.riffManager->getCurrentInfo().author, "Ann");
    EXPECT_EQ(list.ampPresetManager->getCurrentInfo().author, list.ampPresetManager->getDefaultAuthor());
}

TEST_F(StateXmlTest, StateFilesThatCannotBeReadChangeNothing)
{
    params().setParameter(id::capo, 2);
    const auto before = text(*params().saveState());
    // Text without XML, an element cut off in the middle, and a lone byte that starts a two-byte
    // UTF-8 character without the second one. All three are refused before anything is applied, as
    // the comparison of the whole state below shows.
    for (const std::string damaged : { "plain text", "<QEF_STATE><Parameter", "<QEF_STATE>\xc3</QEF_STATE>" })
        EXPECT_FALSE(processor->loadStateFromFile(write("bad.zorvstate", damaged).getFullPathName()));
    EXPECT_FALSE(processor->loadStateFromFile(folder.getChildFile("missing.zorvstate").getFullPathName()));
    // Paths from outside may name a device that never ends: it is never read.
    EXPECT_FALSE(processor->loadStateFromFile("/dev/zero"));
    EXPECT_FALSE(params().loadAmpPreset("/dev/zero"));
    EXPECT_EQ(text(*params().saveState()), before);
    // load returns nothing, so the unchanged path is what shows that the row with the device was
    // passed over.
    const auto tunePath = params().tuneFilePath;
    load("<Tune-Path Value=\"/dev/zero\"/><Tab-Path Value=\"/dev/zero\"/>");
    EXPECT_EQ(params().tuneFilePath, tunePath);

    // The same call has to accept a good file: the capo is saved as 2, set to 6 and comes back as
    // 2.
    const auto file = folder.getChildFile("s.zorvstate");
    processor->saveStateToFile(file.getFullPathName());
    params().setParameter(id::capo, 6);
    ASSERT_TRUE(processor->loadStateFromFile(file.getFullPathName()));
    EXPECT_EQ(params().getParameter(id::capo), 2.0f);

    // A save that cannot be written leaves what was there.
    const auto taken = folder.getChildFile("taken.gamp");
    taken.createDirectory();
    EXPECT_TRUE(params().saveFXPreset(taken, PresetAmp, "Ann", 0).failed());
    EXPECT_TRUE(taken.isDirectory());
}
} // namespace

namespace
{
TEST_F(StateXmlTest, RefusedPresetsSayWhy)
{
    struct Case
    {
        PresetType kind;
        juce::File file;
        const char* reason;
    };
    // The files are written while the table is built; the first entry is only a name and is never
    // created. The compressor file has the right extension but the root of another effect, so it
    // is refused for its content.
    const Case cases[] = {
        { PresetGlobal, folder.getChildFile("gone.zorvstate"), "file not found" },
        { PresetGlobal, write("cut.zorvstate", "<QEF_STATE Name=\"Cu"), "damaged" },
        { PresetAmp, write("cut.gamp", "<QEF_STATE><Parameter Na"), "damaged" },
        { PresetFXComp, write("delay.fxcompstate", "<Delay/>"), "not a preset of this kind" },
        { PresetFXReverb, write("text.fxreverbstate", "plain text"), "damaged" },
    };
    // Taken once before all five cases, so a change made by any of the refused presets fails the
    // final comparison.
    const auto before = text(*params().saveState());
    for (const auto& c : cases)
    {
        auto& manager = *params().getPresetManager(c.kind);
        EXPECT_FALSE(manager.loadPreset(c.file.getFullPathName()));
        EXPECT_TRUE(manager.getLoadError().contains(c.reason)) << manager.getLoadError();
        // Each case has a file name of its own, so an error left over from the case before does
        // not pass.
        EXPECT_TRUE(manager.getLoadError().contains(c.file.getFileName())) << manager.getLoadError();
    }
    EXPECT_EQ(text(*params().saveState()), before);
}

TEST_F(StateXmlTest, ATuneFileListsEachSampleAndBecomesTheSetsTuneFile)
{
    // Built by hand with a set that does not exist, so that the row depends on these fields alone.
    NXSample gone;
    gone.sampleID = 7;
    gone.dbName = "NoSuchSet";
    gone.groupName = "Sus";
    gone.rootNote = 40;
    gone.velLayer = 2;
    gone.cycle = 1;
    gone.tune = -12;
    gone.gain = 0.5f;
    const auto file = folder.getChildFile("Mine.ZORVNk");
    ASSERT_TRUE(params().saveTuneFile(file, { &gone }).wasOk());
    const auto root = juce::parseXML(file);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "Infos");
    EXPECT_EQ(text(*root->getChildByName("AuthorInfo")), "<AuthorInfo Name=\"Norvox\"/>");
    EXPECT_EQ(
        text(*root->getChildByName("SampleInfo")->getFirstChildElement()),
        "<sample ID=\"7\" Articulation=\"Sus\" RootNote=\"40\" VelLayer=\"2\" Cycle=\"1\" Tune=\"-12\" Gain=\"0.5\"/>")
        << "a set no longer in the pool is left out";
    // A successful save also makes the file the current tune file and sets the saved flag.
    EXPECT_EQ(params().tuneFilePath, file.getFullPathName());
    EXPECT_TRUE(params().tuneFileSaved);

    // The flag is cleared by hand, since the first save left it true. The target is a folder, so
    // the save fails, and the path still names the last file that was written.
    params().tuneFileSaved = false;
    EXPECT_TRUE(params().saveTuneFile(folder, { &gone }).failed());
    EXPECT_FALSE(params().tuneFileSaved) << "a failed save is not marked saved";
    EXPECT_EQ(params().tuneFilePath, file.getFullPathName());
}
} // namespace
