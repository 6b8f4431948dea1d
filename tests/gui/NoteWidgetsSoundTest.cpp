// What a musician hears from the widgets that play notes: a key of the on-screen keyboard clicked
// with the mouse and a note button held, rendered through the processor's processBlock.
#include "GuiTestSupport.h"
#include "SoundMeasures.h"
#include "TestEnvironment.h"
#include "ZorvLibraryMaker.h"
#include "gui/toolkit/NXMidiKeyboard.h"
#include "gui/toolkit/NXNoteButtons.h"
#include "shell/NXMidiKeyboardState.h"
#include "shell/Zorv3AudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Plays an on-screen key and a note button on a real processor and measures the pitch that comes
// out. The fixture generates a small sample library, points the settings at it, builds the
// processor and waits for loading to finish; afterwards it removes all of it. The test presses a
// widget, renders blocks while it is held and hands the mono sound to centsFromNote. The
// processor, the renderer and the pitch measurement share the two constants below, so lengths and
// frequencies agree.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

class NoteWidgetsSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zorvtest::removeSettings();
        // A name not yet in use, so a folder left behind by another run is neither read nor
        // deleted.
        library = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("zorv-notes", "");
        ZorvMakeOptions options;
        options.sets = { "ZORVNk" };
        options.onlyGroups = { 83, 84, 85, 86, 87, 88 }; // the sustained notes of the six strings
        ASSERT_TRUE(ZorvLibraryMaker::make(library, options).at(0).ok);
        juce::StringPairArray keys;
        keys.set("InstDir", library.getFullPathName());
        // The settings have to be on disk before the processor is built in the next step, or it
        // would not find this library.
        zorvtest::writeSettings("inst", keys);
        processor = std::make_unique<Zorv3AudioProcessor>();
        processor->waitForLoadingThread();
        processor->prepareToPlay(rate, blockSize);
    }

    void TearDown() override
    {
        // The processor goes first, so it no longer uses the sample files when the folder is
        // deleted.
        processor.reset();
        zorvtest::removeSettings();
        library.deleteRecursively();
    }

    /** Renders seconds of sound; returns both channels summed. */
    std::vector<float> render(double seconds)
    {
        std::vector<float> mono;
        juce::AudioBuffer<float> buffer(2, blockSize);
        // Works in whole blocks and so rounds up: 0.4 s is 19200 samples, which takes 38 blocks
        // and returns 19456.
        for (int done = 0; done < static_cast<int>(seconds * rate); done += blockSize)
        {
            buffer.clear();
            // The MIDI buffer stays empty, so whatever sounds was started by a widget and not by
            // host input.
            juce::MidiBuffer midi;
            processor->processBlock(buffer, midi);
            for (int i = 0; i < blockSize; ++i)
                mono.push_back(buffer.getSample(0, i) + buffer.getSample(1, i));
        }
        return mono;
    }

    /** The pitch heard from 0.1 s into the sound, in cents from the note; NaN when it is silent. */
    static double centsFromNote(const std::vector<float>& sound, int note)
    {
        // Reads samples 4800 to 16800 without checking the length, so sound must hold at least
        // 0.35 s.
        const size_t from = static_cast<size_t>(0.1 * rate), frames = static_cast<size_t>(0.25 * rate);
        // Silence must not pass as in tune: NaN fails every EXPECT_NEAR.
        if (zorvtest::rmsDb(sound.data() + from, frames) < -60.0)
            return std::nan("");
        const double expected = zorvtest::noteHz(note);
        return zorvtest::centsBetween(zorvtest::partialHz(sound.data() + from, frames, rate, expected), expected);
    }

    juce::File library;
    std::unique_ptr<Zorv3AudioProcessor> processor;
};
} // namespace

TEST_F(NoteWidgetsSoundTest, AClickedKeyAndAHeldNoteButtonSoundAtTheirPitch)
{
    ASSERT_EQ(processor->getLoadStatusText(), "Success");
    auto* keyboard = new NXMidiKeyboard(processor->getKeyboardState(), nullptr, nullptr, nullptr,
                                        &NXMidiKeyboard::shippedKeyRanges());
    NXMidiKeyboardComponent viewport(keyboard);
    viewport.setBounds(0, 0, 1000, 82);

    // Note 52 (E): white, 20 px wide; a click near the bottom of the key plays it loudly.
    const auto key = keyboard->getRectangleForKey(52);
    const juce::Point<float> at(key.getCentreX(), 38.0f);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press(source, at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, keyboard, keyboard, now, at, now, 1, false);
    keyboard->mouseDown(press);
    // Channels count from 1 in the keyboard state. This check separates a click that missed the
    // key from a note that made no sound.
    ASSERT_TRUE(processor->getKeyboardState().isNoteOn(1, 52));
    const auto keySound = render(0.4);
    keyboard->mouseUp(press.withNewPosition(at));
    EXPECT_FALSE(processor->getKeyboardState().isNoteOn(1, 52));
    // Lets the key's release fade, so it does not mix with the button's note, which is measured
    // next.
    render(0.3);
    EXPECT_NEAR(centsFromNote(keySound, 52), 0.0, 5.0) << "the keyboard's key";

    const auto png = zorvtest::syntheticStripPng(15, 11, 2);
    NXMIDIClickButton button(static_cast<const char*>(png.getData()), static_cast<int>(png.getSize()),
                             &processor->getController(), 57);
    button.setBounds(0, 0, 15, 11);
    // Note 57 differs from the key's 52, so a leftover of the first sound could not pass for this
    // one.
    button.mouseDown(zorvtest::mouseEvent(button, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    const auto buttonSound = render(0.4);
    button.mouseUp(zorvtest::mouseEvent(button, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    EXPECT_NEAR(centsFromNote(buttonSound, 57), 0.0, 5.0) << "the note button";
}
