#pragma once
// The on-screen keyboard of the main page: MIDI notes 24 to 107 drawn from pictures whose colour
// tells what each key does in the instrument's current mode (effect notes, key switches, playable
// range, capo-logic and strum-map keys), pressed pictures for held keys (mouse, computer keys or
// the host's MIDI through the shared keyboard state), octave numbers under the Cs, a help text per
// key, and three skins. Everything else is the stock juce::MidiKeyboardComponent.
// Message thread only; the skin index is read through a pointer without a lock (a stale read only
// affects one repaint), the capo-logic value, which the parameter dispatcher writes, as an atomic.

#include <array>
#include <atomic>
#include <juce_audio_utils/juce_audio_utils.h>
#include <vector>

/** The key-range table's rows: what each set of notes does. */
enum KEY_TYPE : int
{
    effectKeys = 0,
    keySwitchKeys = 1,
    playableKeys = 2,
    harmonicsPlayableKeys = 3,
    capoLogicKeys = 4,
    strumKeySwitchKeys = 5,
    strumWhiteKeys = 6,
    strumYellowKeys = 7,
    strumRedKeys = 8,
};

/** One note (low == high) or an inclusive range of notes. */
struct NXKeyRange
{
    int low, high;
};
using NXKeyRangeTable = std::array<std::vector<NXKeyRange>, 9>;

class NXMidiKeyboard : public juce::MidiKeyboardComponent, public juce::TooltipClient
{
public:
    /** Colour slots: the index into the key pictures of a skin. */
    enum Slot
    {
        blue = 0,
        white = 1,
        yellow = 2,
        green = 3,
        red = 4,
        plain = 5,
    };
    static constexpr int lowestNote = 24, highestNote = 107, keyWidth = 20;

    /** The table as the main page ships it. */
    static const NXKeyRangeTable& shippedKeyRanges();

    NXMidiKeyboard(juce::MidiKeyboardState& state, const juce::String* keyTips, const std::atomic<int>* capoLogicWide,
                   const int* skinIndex, const NXKeyRangeTable* keyRanges);
    ~NXMidiKeyboard() override = default;

    void mouseMove(const juce::MouseEvent& e) override;
    void drawWhiteNote(int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                       juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote(int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                       juce::Colour noteFillColour) override;
    juce::String getWhiteNoteText(int note) override;
    juce::Range<float> getKeyPosition(int note, float width) const override;
    juce::String getTooltip() override;

    void drawNote(int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isWhite);
    bool isKeyType(KEY_TYPE type, int note) const;
    /** The colour slot a key shows in the current mode. */
    int colourSlot(int note) const;
    void skinChanged();
    int skin() const { return skinIndex_ != nullptr ? *skinIndex_ : 0; }

    static const int keyPos_[12];
    static const int whiteKeyType_[12];

    std::array<std::vector<juce::Image>, 6> whiteKeyImages_;
    std::vector<juce::Image> blackKeyImages_;
    int hoverKeyIndex_ = -1;
    int keyMode_ = 0;
    const juce::String* keyTips_ = nullptr;
    const std::atomic<int>* capoLogicWide_ = nullptr;
    const int* skinIndex_ = nullptr;
    const NXKeyRangeTable* keyRanges_ = nullptr;
};

/** The viewport that holds the keyboard, prints the octave numbers and applies the skin. */
class NXMidiKeyboardComponent : public juce::Viewport
{
public:
    /** Takes ownership of the keyboard. */
    explicit NXMidiKeyboardComponent(NXMidiKeyboard* keyboard);
    ~NXMidiKeyboardComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void scrollBarMoved(juce::ScrollBar* bar, double newRangeStart) override;
    void setSkin(int skin);

    NXMidiKeyboard* keyboard_;
};
