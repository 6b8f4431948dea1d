/*
 * Draws a MIDI keyboard from pictures and holds it in a scrolling viewport. For each note drawNote
 * asks colourSlot for one of six slots, found by testing the key-range table under the current
 * mode, and draws the matching picture that skinChanged loaded. Positions come from the fixed
 * octave grid in getKeyPosition, which the viewport also uses to place its octave numbers. The
 * skin index is read through a shared pointer, so it has to hold the new value before setSkin is
 * called. Table, tips and skin index are borrowed and have to outlive the keyboard.
 */
#include "gui/toolkit/NXMidiKeyboard.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXPalette.h"

#include <BinaryData.h>

namespace
{
// The suffix matches the embedded resource names, so KB3BlueW1 is sought as KB3BlueW1_png. An
// unknown name gives an invalid image, which drawNote skips.
juce::Image keyPicture(const juce::String& name)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource((name + "_png").toRawUTF8(), size);
    return data != nullptr ? juce::ImageCache::getFromMemory(data, size) : juce::Image();
}

struct KeyboardSkinLayout
{
    int viewportY, viewportHeight;
};
// Indexed by skin. Top plus height is 286 in all three rows (204 + 82, 153 + 133, 156 + 130), so
// the lower edge stays put when the skin changes.
constexpr KeyboardSkinLayout keyboardLayouts[3] = { { 204, 82 }, { 153, 133 }, { 156, 130 } };
} // namespace

// Left edge of each note inside a 140-pixel octave, C first. White keys fall on multiples of 20,
// matching keyWidth; the black entries count in skin 1 alone, as getKeyPosition derives them from
// the picture width otherwise.
const int NXMidiKeyboard::keyPos_[12] = { 0, 11, 20, 35, 40, 60, 71, 80, 93, 100, 115, 120 };
// Picture shape per note for skin 1, with -1 for black keys. C and F share shape 0, E and B share
// shape 2.
const int NXMidiKeyboard::whiteKeyType_[12] = { 0, -1, 1, -1, 2, 0, -1, 4, -1, 5, -1, 2 };

const NXKeyRangeTable& NXMidiKeyboard::shippedKeyRanges()
{
    // Rows follow the order of KEY_TYPE. The high end of the capo-logic row is not read: isKeyType
    // extends its low note by a span instead. The static lives until the program ends, so a
    // pointer to it can be kept.
    static const NXKeyRangeTable table = { {
        { { 89, 96 }, { 101, 101 } },
        { { 24, 37 }, { 97, 100 }, { 104, 107 } },
        { { 40, 86 } },
        { { 40, 83 } },
        { { 40, 40 } },
        { { 24, 30 }, { 97, 100 }, { 104, 107 } },
        { { 62, 62 }, { 64, 65 }, { 67, 67 }, { 69, 69 }, { 71, 72 }, { 74, 74 }, { 76, 79 }, { 81, 81 }, { 83, 83 } },
        { { 36, 59 }, { 85, 86 } },
        { { 60, 61 }, { 63, 63 }, { 66, 66 }, { 68, 68 }, { 70, 70 }, { 73, 73 }, { 75, 75 } },
    } };
    return table;
}

NXMidiKeyboard::NXMidiKeyboard(juce::MidiKeyboardState& state, const juce::String* keyTips,
                               const std::atomic<int>* capoLogicWide, const int* skinIndex,
                               const NXKeyRangeTable* keyRanges)
    : juce::MidiKeyboardComponent(state, juce::MidiKeyboardComponent::horizontalKeyboard), keyTips_(keyTips),
      capoLogicWide_(capoLogicWide), skinIndex_(skinIndex), keyRanges_(keyRanges)
{
    setKeyWidth(static_cast<float>(keyWidth));
    setScrollButtonsVisible(false);
    setAvailableRange(lowestNote, highestNote);
    // The base draws nothing of its own: only the pictures show.
    setColour(textLabelColourId, juce::Colours::black);
    setColour(whiteNoteColourId, juce::Colour(NXPalette::transparentBlack));
    for (int id : { int(blackNoteColourId), int(keySeparatorLineColourId), int(mouseOverKeyOverlayColourId),
                    int(keyDownOverlayColourId), int(upDownButtonBackgroundColourId), int(upDownButtonArrowColourId),
                    int(shadowColourId) })
        setColour(id, juce::Colour(NXPalette::transparentWhite));
    skinChanged();
    hoverKeyIndex_ = -1;
    keyMode_ = 0;
}

bool NXMidiKeyboard::isKeyType(KEY_TYPE type, int note) const
{
    // Without a table no note matches any type, so colourSlot gives plain for every key.
    if (keyRanges_ == nullptr || type < 0 || type >= static_cast<int>(keyRanges_->size()))
        return false;
    for (const auto& range : (*keyRanges_)[static_cast<size_t>(type)])
    {
        if (type == capoLogicKeys)
        {
            // From low note 40 the zone is 40 to 50 while the value is zero or absent, and 40 to
            // 58 otherwise.
            const int span = capoLogicWide_ != nullptr && *capoLogicWide_ != 0 ? 18 : 10;
            if (range.low <= note && note <= range.low + span)
                return true;
        }
        else if (range.low <= note && note <= range.high)
            return true;
    }
    return false;
}

int NXMidiKeyboard::colourSlot(int note) const
{
    // Tested before the mode, so shipped effect note 89 is green whatever keyMode_ holds.
    if (isKeyType(effectKeys, note))
        return green;
    // Mode 3 uses its own rows and returns before the general key switches are tested. In the
    // shipped table note 36 is therefore yellow here and blue in the other modes.
    if (keyMode_ == 3)
    {
        if (isKeyType(strumKeySwitchKeys, note))
            return blue;
        if (isKeyType(strumWhiteKeys, note))
            return white;
        if (isKeyType(strumYellowKeys, note))
            return yellow;
        if (isKeyType(strumRedKeys, note))
            return red;
        return plain;
    }
    if (isKeyType(keySwitchKeys, note))
        return blue;
    switch (keyMode_)
    {
    case 2:
        return isKeyType(capoLogicKeys, note) ? yellow : plain;
    case 1:
        return isKeyType(harmonicsPlayableKeys, note) ? white : plain;
    case 0:
        return isKeyType(playableKeys, note) ? white : plain;
    default:
        return plain;
    }
}

// Gives a key's extent on an absolute grid that starts at note 0, so callers subtract the start of
// the lowest note. Note 24 starts at 2 * 140 = 280 and note 60 at 5 * 140 = 700.
juce::Range<float> NXMidiKeyboard::getKeyPosition(int note, float width) const
{
    const bool isWhite = !juce::MidiMessage::isMidiNoteBlack(note);
    float start;
    if (isWhite || skin() == 1)
        start = static_cast<float>((note / 12) * 140 + keyPos_[note % 12]);
    else
    {
        // Centres the black key on the right edge of the white key before it. That neighbour is
        // white, so the recursion is one level deep. With a 13-pixel picture, note 61 starts at
        // 700 + 20 - 7 = 713.
        const int blackWidth = blackKeyImages_.empty() ? 0 : blackKeyImages_[0].getWidth();
        start = getKeyPosition(note - 1, width).getStart() + width - static_cast<float>((blackWidth + 1) / 2);
    }
    const float keyLength = isWhite ? width : width * getBlackNoteWidthProportion();
    return { start, std::max(start + keyLength, start) };
}

juce::String NXMidiKeyboard::getWhiteNoteText(int note)
{
    // Only a C gets a number: note 24 gives 0 and note 60 gives 3.
    return note % 12 == 0 ? juce::String(note / 12 - 2) : juce::String();
}

juce::String NXMidiKeyboard::getTooltip()
{
    // The tips array needs 84 entries, index 0 for note 24 up to 83 for note 107; mouseMove keeps
    // the index in that range.
    return hoverKeyIndex_ != -1 && keyTips_ != nullptr ? keyTips_[hoverKeyIndex_] : juce::String();
}

void NXMidiKeyboard::mouseMove(const juce::MouseEvent& e)
{
    juce::MidiKeyboardComponent::mouseMove(e);
    const int note = getLocalBounds().toFloat().contains(e.position) ? getNoteAtPosition(e.position) : -1;
    // Note 60 becomes index 36. A miss gives note -1, which fails the test below and clears the
    // tip.
    const int index = note - lowestNote;
    hoverKeyIndex_ = note >= 0 && index >= 0 && index <= highestNote - lowestNote ? index : -1;
}

void NXMidiKeyboard::drawWhiteNote(int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool,
                                   juce::Colour, juce::Colour)
{
    drawNote(note, g, area, isDown, true);
}

void NXMidiKeyboard::drawBlackNote(int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool,
                                   juce::Colour)
{
    drawNote(note, g, area, isDown, false);
}

void NXMidiKeyboard::drawNote(int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isWhite)
{
    // The first slot's picture sets the drawn size for all colours, so the pictures of one skin
    // need equal dimensions.
    juce::Image reference;
    if (isWhite && !whiteKeyImages_[0].empty())
        reference = whiteKeyImages_[0][0];
    else if (!isWhite && !blackKeyImages_.empty())
        reference = blackKeyImages_[0];
    const int w = reference.isValid() ? reference.getWidth() : 0;
    const int h = reference.isValid() ? reference.getHeight() : 0;

    int y = static_cast<int>(area.getY());
    if (isWhite)
        y += skin() == 0 ? 20 : skin() == 2 ? 2 : 0;
    const int shape = skin() == 1 ? whiteKeyType_[note % 12] : 0;
    const int slot = colourSlot(note);

    juce::Image key;
    if (!isWhite)
    {
        if (slot >= 0 && static_cast<size_t>(slot) < blackKeyImages_.size())
            key = blackKeyImages_[static_cast<size_t>(slot)];
    }
    else if (slot >= 0 && static_cast<size_t>(slot) < whiteKeyImages_.size() && shape >= 0 &&
             static_cast<size_t>(shape) < whiteKeyImages_[static_cast<size_t>(slot)].size())
        key = whiteKeyImages_[static_cast<size_t>(slot)][static_cast<size_t>(shape)];
    if (!key.isValid() || w <= 0)
        return;
    // Centres the picture in the key: a 16-pixel picture in a 20-pixel area moves 2 pixels right.
    const int x = static_cast<int>(static_cast<float>(static_cast<int>(area.getX())) +
                                   (area.getWidth() - static_cast<float>(w)) * 0.5f);
    // Each picture stacks the released state above the pressed one, so half its height is drawn. A
    // plain key shows the released half even while held.
    const int sy = isDown && slot != plain ? h / 2 : 0;
    g.drawImage(key, x, y, w, h / 2, 0, sy, w, h / 2);
}

void NXMidiKeyboard::skinChanged()
{
    for (auto& shapes : whiteKeyImages_)
        shapes.clear();
    blackKeyImages_.clear();
    // Both name lists follow the order of Slot, blue first and plain last, and have to change with
    // it.
    static const char* const colours[6] = { "Blue", "White", "Yellow", "Green", "Red", "Black" };
    static const char* const flatNumbers[6] = { "02", "01", "03", "04", "05", "10" };
    const int index = skin();
    // An entry is pushed for each slot even when its picture is missing, so the index 0 reads
    // after the loop are valid in any skin.
    for (size_t slot = 0; slot < 6; ++slot)
    {
        if (index == 2)
        {
            whiteKeyImages_[slot].push_back(keyPicture(juce::String("KB3") + colours[slot] + "W1"));
            blackKeyImages_.push_back(keyPicture(juce::String("KB3") + colours[slot] + "B1"));
        }
        else if (index == 1)
        {
            for (int shape = 1; shape <= 6; ++shape)
                whiteKeyImages_[slot].push_back(
                    keyPicture(juce::String("KB2") + colours[slot] + "W" + juce::String(shape)));
            blackKeyImages_.push_back(keyPicture(juce::String("KB2") + colours[slot] + "B1"));
        }
        else
        {
            whiteKeyImages_[slot].push_back(keyPicture(juce::String("KeyboardWhite") + flatNumbers[slot]));
            blackKeyImages_.push_back(keyPicture(juce::String("KeyboardBlack") + flatNumbers[slot]));
        }
    }

    const auto& white = whiteKeyImages_[0][0];
    const auto& black = blackKeyImages_[0];
    // These values serve skin 0, and the other skins when either reference picture is missing.
    float lengthRatio = 0.4f, widthRatio = 0.75f;
    int height = 43;
    if ((index == 1 || index == 2) && white.isValid() && black.isValid())
    {
        // Both pictures hold two stacked states, so the ratio of full heights is also that of the
        // drawn keys: 100 to 160 gives 0.625.
        lengthRatio = static_cast<float>(black.getHeight()) / static_cast<float>(white.getHeight());
        widthRatio = index == 1 ? 0.65f : static_cast<float>(black.getWidth()) / static_cast<float>(white.getWidth());
        height = white.getHeight() / 2;
    }
    // The base re-lays itself out on each change, so only real changes are set.
    if (getBlackNoteLengthProportion() != lengthRatio)
        setBlackNoteLengthProportion(juce::jlimit(0.0f, 1.0f, lengthRatio));
    if (getBlackNoteWidthProportion() != widthRatio)
        setBlackNoteWidthProportion(juce::jlimit(0.0f, 1.0f, widthRatio));
    // Both end notes are white, so the width is 1240 + 20 - 280 = 980 pixels, or 49 keys of 20.
    const float width = getKeyPosition(highestNote, static_cast<float>(keyWidth)).getEnd() -
                        getKeyPosition(lowestNote, static_cast<float>(keyWidth)).getStart();
    setBounds(getX(), getY(), static_cast<int>(width), height);
}

// -------------------------------------------------------------------------------- NXMidiKeyboardComponent

NXMidiKeyboardComponent::NXMidiKeyboardComponent(NXMidiKeyboard* keyboard)
    : juce::Viewport(juce::String()), keyboard_(keyboard)
{
    setLookAndFeel(&NXLookAndFeelV1::getDefault());
    // False keeps the viewport from deleting the keyboard; the destructor does that.
    setViewedComponent(keyboard_, false);
    setScrollBarsShown(false, true, true, true);
}

NXMidiKeyboardComponent::~NXMidiKeyboardComponent()
{
    setViewedComponent(nullptr, false);
    // The member is nulled before the deletion, so a resized or paint that follows returns early.
    std::unique_ptr<NXMidiKeyboard> keyboard(std::exchange(keyboard_, nullptr));
    keyboard.reset();
    setLookAndFeel(nullptr); // lays the viewport out again: the keyboard must be gone from it first
}

void NXMidiKeyboardComponent::setSkin(int skin)
{
    if (keyboard_ == nullptr)
        return;
    // The pictures follow the shared skin index; the argument selects only the viewport's place.
    keyboard_->skinChanged();
    // A new size calls resized, which calls setSkin again. When argument and shared index agree,
    // the nested call asks for the same bounds, JUCE sends no further resized, and the recursion
    // ends.
    if (skin >= 0 && skin <= 2)
        setBounds(getX(), keyboardLayouts[skin].viewportY, getWidth(), keyboardLayouts[skin].viewportHeight);
    if (getViewedComponent() != nullptr)
    {
        const int lowest = keyboard_->getRangeStart();
        const int x =
            lowest == NXMidiKeyboard::lowestNote
                ? 0
                : static_cast<int>(((NXMidiKeyboard::lowestNote - lowest) / 2 + 1) * keyboard_->getKeyWidth());
        setViewPosition(x, 0);
    }
    repaint();
}

void NXMidiKeyboardComponent::resized()
{
    juce::Viewport::resized();
    if (keyboard_ == nullptr)
        return;
    // The zero height does not last: setSkin leads to skinChanged, which sets the full size.
    // Passing through zero makes the keyboard lay itself out even if the skin is unchanged.
    keyboard_->setBounds(keyboard_->getX(), keyboard_->getY(), getWidth(), 0);
    setSkin(keyboard_->skin());
}

void NXMidiKeyboardComponent::scrollBarMoved(juce::ScrollBar* bar, double newRangeStart)
{
    juce::Viewport::scrollBarMoved(bar, newRangeStart);
    repaint(); // the octave numbers follow the keys
}

void NXMidiKeyboardComponent::paint(juce::Graphics& g)
{
    if (keyboard_ == nullptr)
        return;
    g.setFont(NXLookAndFeelV1::widgetFontInfo().getFont().withHeight(14.0f));
    g.setColour(juce::Colour(NXPalette::Image::dimText));
    const float width = keyboard_->getKeyWidth();
    const int lowest = keyboard_->getRangeStart();
    const float lowestStart = keyboard_->getKeyPosition(lowest, width).getStart();
    // Rounds the lowest note up to a C: 24 stays 24, 25 becomes 36.
    for (int n = (lowest + 11) / 12 * 12; n <= keyboard_->getRangeEnd(); n += 12)
    {
        // With the view scrolled by 100, note 60 lands at 700 - 280 - 100 = 320.
        const int x = static_cast<int>(keyboard_->getKeyPosition(n, width).getStart() - lowestStart -
                                       static_cast<float>(getViewPositionX()));
        g.drawText(juce::String(n / 12 - 2), x, getHeight() - 32, static_cast<int>(width), 15,
                   juce::Justification::centred, true);
    }
}
