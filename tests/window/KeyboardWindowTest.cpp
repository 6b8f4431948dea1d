// The on-screen keyboard and the note button in a real window: the mouse finds keys and their help
// texts, every key shows its colour slot's picture on screen, and a clicked key and a held note
// button sound at their pitch when the processor renders them; the loading spinner turns.
#include "SoundMeasures.h"
#include "SustainLibrary.h"
#include "TestEnvironment.h"
#include "WindowTestSupport.h"
#include "base/NXMidiKeyboardState.h"
#include "gui/toolkit/NXMidiKeyboard.h"
#include "gui/toolkit/NXNoteButtons.h"
#include "gui/toolkit/NXSpinner.h"
#include "shell/Zorv3AudioProcessor.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** A window holding the keyboard's viewport (and optionally a note button) on a dark page. */
class KeyboardPage : public juce::Component
{
public:
    KeyboardPage(juce::MidiKeyboardState& state, const juce::String* tips, const int* skin)
    {
        keyboard = new NXMidiKeyboard(state, tips, &capoWide, skin, &NXMidiKeyboard::shippedKeyRanges());
        viewport = std::make_unique<NXMidiKeyboardComponent>(keyboard);
        addAndMakeVisible(*viewport);
        viewport->setBounds(10, 0, 1000, 50);
        setOpaque(true);
        setBounds(0, 0, 1020, 300);
        addToDesktop(0);
        setVisible(true);
        runFor(300);
    }
    ~KeyboardPage() override { viewport.reset(); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff202020)); }

    /** A mouse event at a point of the keyboard (a press there when down). */
    juce::MouseEvent at(juce::Point<float> p, bool down) const
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const juce::ModifierKeys mods(down ? juce::ModifierKeys::leftButtonModifier : 0);
        return juce::MouseEvent(source, p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, keyboard, keyboard, now, p, now, 1,
                                false);
    }

    std::atomic<int> capoWide { 0 };
    NXMidiKeyboard* keyboard = nullptr;
    std::unique_ptr<NXMidiKeyboardComponent> viewport;
};

/** The picture a key of the "Control Keys" skin shows for its slot (frame 0). */
juce::Image controlKeysPicture(const NXMidiKeyboard& keyboard, int note)
{
    static const char* const colours[] = { "Blue", "White", "Yellow", "Green", "Red", "Black" };
    const bool black = juce::MidiMessage::isMidiNoteBlack(note);
    const int shape = black ? 1 : NXMidiKeyboard::whiteKeyType_[note % 12] + 1;
    const auto name =
        juce::String("KB2") + colours[keyboard.colourSlot(note)] + (black ? "B" : "W") + juce::String(shape) + "_png";
    int size = 0;
    const char* data = BinaryData::getNamedResource(name.toRawUTF8(), size);
    return data != nullptr ? juce::ImageCache::getFromMemory(data, size) : juce::Image();
}
} // namespace

TEST(KeyboardWindow, TheMouseFindsKeysAndTheirHelpTexts)
{
    juce::MidiKeyboardState state;
    juce::String tips[84];
    for (int i = 0; i < 84; ++i)
        tips[i] = "key " + juce::String(i + 24);
    int skin = 0;
    KeyboardPage page(state, tips, &skin);
    auto& k = *page.keyboard;

    k.mouseMove(page.at({ 975.0f, 40.0f }, false));
    EXPECT_EQ(k.hoverKeyIndex_, 83);
    EXPECT_EQ(k.getTooltip(), "key 107");
    k.mouseMove(page.at({ 5.0f, 40.0f }, false));
    EXPECT_EQ(k.getTooltip(), "key 24");
    k.mouseMove(page.at({ 990.0f, 40.0f }, false));
    EXPECT_EQ(k.hoverKeyIndex_, -1) << "outside the keys";
    EXPECT_EQ(k.getTooltip(), "");

    // A press plays the key under the mouse, softly near its top and loudly near its bottom.
    const float x52 = k.getRectangleForKey(52).getCentreX();
    k.mouseDown(page.at({ x52, 40.0f }, true));
    EXPECT_TRUE(state.isNoteOn(1, 52));
    k.mouseUp(page.at({ x52, 40.0f }, true));
    EXPECT_FALSE(state.isNoteOn(1, 52));
}

TEST(KeyboardWindow, EveryKeyShowsItsColourSlotsPictureOnScreen)
{
    juce::MidiKeyboardState state;
    int skin = 1;
    KeyboardPage page(state, nullptr, &skin);
    auto& k = *page.keyboard;
    for (int mode : { 0, 3 })
    {
        k.keyMode_ = mode;
        k.repaint();
        const auto shot = screenshotOnceDrawn(k);
        ASSERT_TRUE(shot.isValid());
        int wrong = 0;
        for (int note = NXMidiKeyboard::lowestNote; note <= NXMidiKeyboard::highestNote; ++note)
        {
            const auto key = k.getRectangleForKey(note);
            const auto picture = controlKeysPicture(k, note);
            ASSERT_TRUE(picture.isValid()) << note;
            const bool black = juce::MidiMessage::isMidiNoteBlack(note);
            // A probe inside the key where no neighbour overlaps it; the page behind is opaque.
            const int px = black ? picture.getWidth() / 2 : 10, py = black ? 30 : 90;
            const int sx =
                static_cast<int>(key.getX() + (key.getWidth() - static_cast<float>(picture.getWidth())) * 0.5f) + px;
            const auto expected = juce::Colour(0xff202020).overlaidWith(picture.getPixelAt(px, py));
            if (!near(shot.getPixelAt(sx, py), expected))
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "mode " << mode;
    }
}

TEST(KeyboardWindow, AClickedKeyAndAHeldNoteButtonSoundAtTheirPitch)
{
    const SustainLibrary library;
    ASSERT_TRUE(library.made);
    {
        Zorv3AudioProcessor processor;
        processor.waitUntilLoaded();
        ASSERT_EQ(processor.getLoadStatusText(), "Success");
        processor.prepareToPlay(rate, blockSize);
        const auto render = [&](double seconds) { return renderMono(processor, seconds, rate, blockSize); };
        // The pitch from 0.1 s into a sound, in cents from the note; NaN when it is silent.
        const auto centsFromNote = [](const std::vector<float>& sound, int note)
        {
            const size_t from = static_cast<size_t>(0.1 * rate), frames = static_cast<size_t>(0.25 * rate);
            if (rmsDb(sound.data() + from, frames) < -60.0)
                return std::nan("");
            const double expected = noteHz(note);
            return centsBetween(partialHz(sound.data() + from, frames, rate, expected), expected);
        };

        int skin = 0;
        KeyboardPage page(processor.getKeyboardState(), nullptr, &skin);
        const juce::Point<float> key52(page.keyboard->getRectangleForKey(52).getCentreX(), 38.0f);
        page.keyboard->mouseDown(page.at(key52, true));
        const auto keySound = render(0.4);
        page.keyboard->mouseUp(page.at(key52, true));
        render(0.3);
        EXPECT_NEAR(centsFromNote(keySound, 52), 0.0, 5.0) << "the keyboard's key";

        const auto png = syntheticStripPng(15, 11, 2);
        NXMIDIClickButton button(static_cast<const char*>(png.getData()), static_cast<int>(png.getSize()),
                                 &processor.getController(), 57);
        button.setBounds(0, 0, 15, 11);
        const auto press = mouseEvent(button, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
        button.mouseDown(press);
        const auto buttonSound = render(0.4);
        button.mouseUp(press);
        EXPECT_NEAR(centsFromNote(buttonSound, 57), 0.0, 5.0) << "the note button";
    }
}

TEST(SpinnerWindow, TwoShotsATickApartDifferOnlyInThePetalRing)
{
    struct Page : juce::Component
    {
        Page()
        {
            addChildComponent(spinner);
            spinner.setBounds(35, 35, 50, 50);
            setOpaque(true);
            setBounds(0, 0, 120, 120);
            addToDesktop(0);
            setVisible(true);
        }
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff202020)); }
        NXSpinner spinner;
    } page;
    page.spinner.setVisible(true);
    const auto area = page.getScreenBounds();
    // The page on the screen first (its ground in the corner), then two captures of it.
    screenshotWhen(area,
                   [](const juce::Image& shot) { return near(shot.getPixelAt(2, 2), juce::Colour(0xff202020), 2); });
    const auto first = screenshot(area);
    runFor(75);
    const auto second = screenshot(area);
    ASSERT_TRUE(first.isValid() && second.isValid());
    const juce::Point<float> pivot(35.0f + 25.0f, 35.0f + 50.0f - 50.0f / 3.8f - 50.0f / 3.8f / 1.1f);
    int inRing = 0, outside = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            if (!near(first.getPixelAt(x, y), second.getPixelAt(x, y), 8))
            {
                const float distance = pivot.getDistanceFrom({ static_cast<float>(x), static_cast<float>(y) });
                ++(distance >= 9.0f && distance <= 28.0f ? inRing : outside);
            }
    EXPECT_GT(inRing, 20) << "the highlight moved";
    EXPECT_EQ(outside, 0);
    page.spinner.setVisible(false);
}
