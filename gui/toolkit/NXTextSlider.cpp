/*
 * Turns mouse gestures and typed text into slider values. A press records the starting value,
 * drags compute each new value from that start, and a release either ends the drag or, if nothing
 * moved, opens the text editor of editLabel. The editor's text comes back through labelTextChanged
 * when it was changed, while editorHidden returns the box to its painted state. Each gesture is
 * reported to textListener as start, value, end, and lastDelta is set before the value is reported
 * so that the listener can read it there.
 */
#include "gui/toolkit/NXTextSlider.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXPalette.h"
#include "params/NXParam.h"
#include "params/NXParameterList.h"

#include <cmath>
#include <sstream>

namespace
{
// Null while another kind of look and feel is in force; textFont and textColour then fall back to
// fixed defaults.
NXLookAndFeelV1* textSliderSkin(juce::Component& component)
{
    return dynamic_cast<NXLookAndFeelV1*>(&component.getLookAndFeel());
}
} // namespace

juce::Font NXTextSliderBase::textFont()
{
    if (useCustomFont)
        return customFont;
    auto* skin = textSliderSkin(*this);
    return skin != nullptr ? skin->getTextSliderFont() : NXLookAndFeelV1::widgetFontInfo().getFont();
}

juce::Colour NXTextSliderBase::textColour()
{
    if (useCustomColour)
        return customColour;
    auto* skin = textSliderSkin(*this);
    return skin != nullptr ? skin->getTextSliderColour() : juce::Colour(NXPalette::Image::widgetText);
}

// ------------------------------------------------------------------------------------------------ VLabel

void VLabel::editorShown(juce::TextEditor* editor)
{
    juce::Label::editorShown(editor);
    editor->setText(getText(), false);
    // Zero means no length limit. The filter only restricts characters, so entries such as "1-2"
    // still get through and are turned down by typedValue.
    editor->setInputRestrictions(0, "-0123456789.,");
    editor->setWantsKeyboardFocus(true);
    editor->setJustification(juce::Justification::centred);
    const auto font = slider.textFont();
    const auto colour = slider.textColour();
    editor->applyFontToAllText(font);
    editor->applyColourToAllText(colour);
    editor->setColour(juce::TextEditor::textColourId, colour);
    editor->setBorder(juce::BorderSize<int>(0));
    const int fontHeight = static_cast<int>(font.getHeight());
    // Centres the line vertically: an editor 20 high with a font height of 12 gets a top indent of
    // 4 and a left indent of 6.
    editor->setIndents(fontHeight / 2, (editor->getHeight() - fontHeight) / 2);
    editor->selectAll();
}

// Hiding with discard set means labelTextChanged is not called, so the slider keeps its value. The
// blank label text does not show later, because mouseUp fills it again before the editor opens.
void VLabel::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    setText({}, juce::dontSendNotification);
    hideEditor(true);
}

// ------------------------------------------------------------------------------------------ NXTextSlider

NXTextSlider::NXTextSlider(juce::Slider::Listener* listener, double interval, const char* imageData, int imageSize,
                           NXParameterList* list, int id, const juce::String& componentName, bool isLogarithmic)
    : NXAutomationControl(dynamic_cast<juce::ChangeListener*>(listener), list, id), textListener(listener),
      logarithmic(isLogarithmic)
{
    setName(componentName);
    if (imageData != nullptr && imageSize > 0)
        hoverImage = juce::ImageCache::getFromMemory(imageData, imageSize);
    if (listener != nullptr)
        addListener(listener);
    if (param_ != nullptr)
    {
        // The range must be set before the value, since setValue limits the value to the range in
        // force.
        setRange(param_->minValue, param_->maxValue, interval);
        if (logarithmic)
        {
            // A logarithmic slider needs a parameter range that lies wholly above zero.
            logMin = std::log10(param_->minValue);
            logMax = std::log10(param_->maxValue);
        }
        setValue(paramList_->getParameter(paramId_), juce::dontSendNotification);
        setTooltip(param_->fullText);
    }
    else
        setValue(0.0, juce::dontSendNotification);

    // A single click edits, and the last argument makes a loss of focus commit the text instead of
    // discarding it.
    editLabel.setEditable(true, false, false);
    editLabel.setWantsKeyboardFocus(true);
    editLabel.setAlwaysOnTop(true);
    editLabel.setBorderSize(juce::BorderSize<int>(0));
    editLabel.setJustificationType(juce::Justification::centred);
    addChildComponent(editLabel);
    editLabel.addListener(this);

    decimals = decimalsOf(interval);
    setSliderStyle(juce::Slider::LinearVertical);
    setTextBoxStyle(juce::Slider::TextBoxBelow, false, 1, 1);
    // mouseDrag uses its own constant of 100 pixels, so the two have to be changed together.
    setMouseDragSensitivity(100);
}

NXTextSlider::~NXTextSlider()
{
    editLabel.removeListener(this);
}

// Counts the characters after the point: "0.25" has length 4 and its point at index 1, so 4 - 1 -
// 1 gives 2. An interval of 0 prints as "0" and gives no decimals.
int NXTextSlider::decimalsOf(double interval)
{
    std::ostringstream shortest; // the stream's default form: "0.01", "0.5", "1"
    shortest << interval;
    const juce::String text(shortest.str());
    const int dot = text.lastIndexOfChar('.');
    return dot < 0 ? 0 : text.length() - dot - 1;
}

juce::String NXTextSlider::valueText() const
{
    if (decimals > 0)
        return juce::String::formatted("%." + juce::String(decimals) + "f", getValue());
    // The cast cuts towards zero: 2.9 becomes "2" and -2.9 becomes "-2".
    return juce::String(static_cast<juce::int64>(getValue()));
}

juce::String NXTextSlider::displayText() const
{
    if (!isActive)
        return "--";
    const auto suffix = getTextValueSuffix();
    return suffix.isEmpty() ? valueText() : valueText() + " " + suffix;
}

void NXTextSlider::paint(juce::Graphics& g)
{
    if ((isEditing || isMouseOver()) && hoverImage.isValid())
        g.drawImageAt(hoverImage, 0, 0);
    // The label's editor shows the text during an edit; painting it here too would draw it twice.
    if (isEditing)
        return;
    g.setFont(textFont());
    g.setColour(textColour());
    g.drawText(displayText(), getLocalBounds(), juce::Justification::centred, true);
}

void NXTextSlider::resized()
{
    editLabel.setBounds(getLocalBounds());
}

void NXTextSlider::mouseEnter(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    repaint();
}

void NXTextSlider::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

void NXTextSlider::mouseDown(const juce::MouseEvent& e)
{
    valueAtPress = getValue();
    if (logarithmic) // a value the logarithm cannot take starts from the bottom of the range
        logValueAtPress = valueAtPress > 0.0 ? std::log10(valueAtPress) : static_cast<double>(logMin);
    // Once set by one of the branches below, this flag makes mouseDrag and mouseUp ignore the rest
    // of the press.
    pressConsumed = false;
    if (param_ == nullptr)
        return;
    if ((e.mods.isRightButtonDown() || e.mods.isAltDown()) && param_->automatable)
    {
        popUpAutomationWindow();
        pressConsumed = true;
    }
    else if (e.mods.isCtrlDown() && param_->resettable)
    {
        if (textListener != nullptr)
            textListener->sliderDragStarted(this);
        // The synchronous notification puts the value between start and end. If the value is
        // already the default, the listener gets only those two.
        setValue(param_->defaultValue, juce::sendNotificationSync);
        if (textListener != nullptr)
            textListener->sliderDragEnded(this);
        pressConsumed = true;
    }
}

void NXTextSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (!isActive || pressConsumed || isEditing || !e.mouseWasDraggedSinceMouseDown())
        return;
    // The start is reported only at the first real movement, so a plain click reports no gesture
    // and can open the editor.
    if (!dragStarted)
    {
        dragStarted = true;
        if (textListener != nullptr)
            textListener->sliderDragStarted(this);
    }
    const float dy = e.position.y - static_cast<float>(juce::roundToInt(e.mouseDownPosition.y));
    if (dy == 0.0f)
        return;
    // Downward movement is positive, hence the minus signs below: dragging up raises the value.
    const float f = dy / 100.0f;
    double value;
    if (logarithmic)
    {
        const float range = logMax - logMin;
        // Here lastDelta is a factor, not a difference. In a range of 20 to 20000, 50 pixels up
        // from 200 give f = -0.5 and a factor of 10^1.5, about 31.6; p becomes 0.833 and the value
        // about 6325.
        lastDelta = std::pow(10.0, -f * range);
        const double p = juce::jlimit(0.0, 1.0, (logValueAtPress - logMin) / range - f);
        value = std::pow(10.0, p * range + logMin);
    }
    else
    {
        // Not clamped, unlike the value: in a range of 0 to 1, 90 pixels up from 0.25 give a
        // lastDelta of 0.9 while the value stops at 1.
        lastDelta = -(getMaximum() - getMinimum()) * f;
        const double p = juce::jlimit(0.0, 1.0, valueToProportionOfLength(valueAtPress) - f);
        value = proportionOfLengthToValue(p);
    }
    setValue(value, juce::dontSendNotification);
    setNeedsUpdate(false); // a pending pull from the parameter list must not undo the drag
    // Called directly, so the listener hears of a movement even when the clamped value has not
    // changed.
    if (textListener != nullptr)
        textListener->sliderValueChanged(this);
}

void NXTextSlider::mouseUp(const juce::MouseEvent&)
{
    if (isEditing || pressConsumed)
        return;
    pressConsumed = false;
    if (!isActive)
        return;
    if (dragStarted)
    {
        if (textListener != nullptr)
            textListener->sliderDragEnded(this);
        dragStarted = false;
        return;
    }
    if (!isEnabled()) // false also when an ancestor is disabled
        return;
    // Set before the editor opens so that paint leaves out the text. The label must be visible
    // before it can take the keyboard focus.
    isEditing = true;
    repaint();
    editLabel.setText(valueText(), juce::dontSendNotification);
    editLabel.setVisible(true);
    editLabel.grabKeyboardFocus();
    editLabel.showEditor();
}

// " -3,5 " becomes "-3.5" and passes; "1.2.3" fails on its two points and "--5" on its second
// sign. "1,000" is read as 1. The final test rejects digit strings too long for a double.
std::optional<double> NXTextSlider::typedValue(const juce::String& text)
{
    const auto t = text.trim().replaceCharacter(',', '.');
    const auto digits = t.startsWithChar('-') ? t.substring(1) : t;
    const int points = digits.length() - digits.removeCharacters(".").length();
    if (digits.isEmpty() || points > 1 || !digits.containsOnly("0123456789.") || digits == ".")
        return std::nullopt;
    const double value = t.getDoubleValue();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

void NXTextSlider::labelTextChanged(juce::Label*)
{
    // An entry that is no number keeps the value: an empty box would otherwise silence a sample
    // or drop the tuning to the bottom of its range.
    const auto typed = typedValue(editLabel.getText());
    if (!typed.has_value())
    {
        editLabel.setVisible(false);
        repaint();
        return;
    }
    valueAtPress = getValue();
    if (textListener != nullptr)
        textListener->sliderDragStarted(this);
    // Taken from the entry before setValue limits it: typing 500 at 40 in a range up to 100 gives
    // 460, and the value becomes 100.
    lastDelta = *typed - valueAtPress;
    setValue(*typed, juce::sendNotificationSync);
    if (textListener != nullptr)
        textListener->sliderDragEnded(this);
    editLabel.setVisible(false);
    dragStarted = false;
    repaint();
}

// Runs however the edit ends, also after Escape or an unchanged entry, when labelTextChanged is
// not called.
void NXTextSlider::editorHidden(juce::Label*, juce::TextEditor&)
{
    isEditing = false;
    editLabel.setVisible(false);
    repaint();
}

void NXTextSlider::update()
{
    // The asynchronous notification reaches slider listeners from the message loop, after this
    // method has returned.
    setValue(paramList_->getParameter(paramId_), juce::sendNotificationAsync);
    sendChangeMessage();
}
