/*
 * Ties a toggle button and combo boxes to a parameter, with values flowing two ways. update()
 * reads the list and sets the widget without a button or combo notification, then sends a change
 * message. A Ctrl press goes the other way: it selects the default with a notification, so the
 * owner's listener handles it like a user's choice. Presses not taken by the parameter shortcuts
 * fall through to the simple base widgets.
 */
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/NXPalette.h"
#include "params/NXParameterList.h"

FXStateButton::FXStateButton(juce::Button::Listener* listener, const char* data, int size, NXParameterList* list,
                             int id)
    : NXSimpleStateButton(listener, data, size),
      NXAutomationControl(dynamic_cast<juce::ChangeListener*>(listener), id >= 0 ? list : nullptr, id)
{
    // param_ is null for an unbound button, which then keeps its plain toggle behaviour.
    if (param_ != nullptr)
    {
        // Any value above 0 shows on here; update() then uses the common at-least-half rule.
        setToggleState(paramList_->getParameter(paramId_) > 0.0f, juce::dontSendNotification);
        setTooltip(param_->fullText);
    }
}

void FXStateButton::mouseDown(const juce::MouseEvent& e)
{
    if (param_ != nullptr)
    {
        // Tested ahead of the right button and Alt, so Ctrl with either of them resets. A
        // parameter that is not resettable falls through to the next test.
        if (e.mods.isCtrlDown() && param_->resettable)
        {
            setToggleState(param_->defaultValue > 0.0f, juce::sendNotification);
            return;
        }
        if ((e.mods.isRightButtonDown() || e.mods.isAltDown()) && param_->automatable)
        {
            popUpAutomationWindow();
            return;
        }
    }
    NXSimpleStateButton::mouseDown(e);
}

void FXStateButton::update()
{
    setToggleState(paramList_->getParameter(paramId_) >= 0.5f, juce::dontSendNotification);
    sendChangeMessage();
}

FXComboBox::FXComboBox(juce::ComboBox::Listener* listener, const char* data, int size, NXParameterList* list, int id)
    : NXSimpleComboBox(listener, data, size),
      NXAutomationControl(dynamic_cast<juce::ChangeListener*>(listener), id >= 0 ? list : nullptr, id)
{
    if (param_ != nullptr)
        setTooltip(param_->fullText);
}

void FXComboBox::mouseDown(const juce::MouseEvent& e)
{
    // Combo boxes offer no MIDI learn: only Ctrl (reset) differs from a plain press.
    if (param_ != nullptr && e.mods.isCtrlDown() && param_->resettable)
    {
        // Item ids are one above the value, because id 0 means "nothing selected" in a JUCE combo
        // box: a default of 2 selects id 3.
        setSelectedId(static_cast<int>(param_->defaultValue) + 1, juce::sendNotification);
        return;
    }
    NXSimpleComboBox::mouseDown(e);
}

void FXComboBox::update()
{
    // The cast truncates towards zero, so 2.9 selects id 3 and -0.5 still selects id 1; from -1
    // down the selection stays as it is.
    if (const int v = static_cast<int>(paramList_->getParameter(paramId_)); v >= 0)
        setSelectedId(v + 1, juce::dontSendNotification);
    sendChangeMessage();
}

NXComboBoxV1::NXComboBoxV1(juce::ComboBox::Listener* listener, NXParameterList* list, int id)
    : FXComboBox(listener, nullptr, 0, list, id)
{
    // Only the item's picture shows; the skin also gives this box's text label no room.
    setColour(juce::ComboBox::textColourId, juce::Colour(NXPalette::transparentBlack));
}

void NXComboBoxV1::paint(juce::Graphics& g)
{
    if (itemImages.empty())
        return;
    // The true argument counts child components, so the hover also holds over the box's inner
    // label.
    g.setOpacity(isMouseOver(true) ? 0.75f : 1.0f);
    const int selected = getSelectedId();
    // With no selection, or an id beyond the list, the first picture is shown.
    const auto index =
        selected >= 1 && selected <= static_cast<int>(itemImages.size()) ? static_cast<size_t>(selected - 1) : 0;
    const auto& image = itemImages[index];
    // The first picture sets the frame size for all items, so the pictures should share one size.
    const int frameW = itemImages.front().getWidth(), frameH = itemImages.front().getHeight() / 2;
    g.drawImage(image, 0, 0, frameW, frameH, 0, listShowing() ? frameH : 0, frameW, frameH);
}
