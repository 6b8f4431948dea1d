#pragma once
// The number box that behaves like a slider: it paints its value as text with the unit suffix,
// follows drags up and down (100 pixels for the whole range, linearly or in decades), and opens an
// inline numeric editor on a click. It reports drag start, values and drag end to its listener
// itself; a typed entry counts as one complete gesture. lastDelta tells owners how far the last drag
// or entry asked to move (before clamping), so a table can move several rows at once.
// Message thread only.

#include "gui/toolkit/NXAutomationControl.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

class NXTextSlider;

/** The optional text font and colour of a text slider; the pages set them directly. */
class NXTextSliderBase : public juce::Slider
{
public:
    bool useCustomColour = false;
    bool useCustomFont = false;
    juce::Font customFont;
    juce::Colour customColour { 0 };

    juce::Font textFont();
    juce::Colour textColour();
};

/** The hidden label whose editor does the typing. */
class VLabel : public juce::Label
{
public:
    explicit VLabel(NXTextSlider& owner) : slider(owner) {}

    void editorShown(juce::TextEditor* editor) override;
    /** The label's own handling: the entry commits only when the text changed. */
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override
    {
        juce::Label::textEditorReturnKeyPressed(editor);
    }
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;

private:
    NXTextSlider& slider;
};

class NXTextSlider : public NXTextSliderBase, public juce::Label::Listener, public NXAutomationControl
{
public:
    NXTextSlider(juce::Slider::Listener* listener, double interval, const char* imageData, int imageSize,
                 NXParameterList* list, int id, const juce::String& componentName, bool logarithmic);
    ~NXTextSlider() override;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent&) override {}
    void paint(juce::Graphics& g) override;
    void resized() override;
    void labelTextChanged(juce::Label* label) override;
    void editorHidden(juce::Label* label, juce::TextEditor& editor) override;
    void update() override;

    /** The value as painted and typed: `decimals` fixed decimals, or truncated to an integer. */
    juce::String valueText() const;
    /** The text painted: the value text, a blank and the suffix, or "--" while inactive. */
    juce::String displayText() const;
    /** Decimals of an interval's default text form: 0.01 gives 2, 0.5 gives 1, 1 gives 0. */
    static int decimalsOf(double interval);
    /** A typed entry as a number, a comma read as the decimal point; none for an empty entry, a
        lone sign or point, or anything else that is not one finite number. */
    static std::optional<double> typedValue(const juce::String& text);

    VLabel editLabel { *this };
    bool dragStarted = false;
    double valueAtPress = 0.0;
    double logValueAtPress = 0.0;
    double lastDelta = 0.0;
    juce::Slider::Listener* textListener = nullptr;
    bool logarithmic = false;
    float logMin = 0.0f, logMax = 0.0f;
    int decimals = 0;
    bool isEditing = false;
    bool isActive = true;
    bool pressConsumed = false;
    juce::Image hoverImage;
};
