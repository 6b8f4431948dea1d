/*
 * Draws two-frame switches and keeps their toggle state in step with a parameter; radio buttons
 * share one value through their manager. A plain click takes the normal JUCE path, while a Ctrl
 * reset and a refresh set the state silently and then send a change message. Toggle changes reach
 * the lamp through buttonStateChanged(). Radio buttons join the manager's list when built and are
 * later found by position, so they must be created in ascending order of value, starting at the
 * parameter's minimum.
 */
#include "gui/toolkit/NXStateButton.h"
#include "gui/toolkit/NXClickButton.h"
#include "params/NXParameterList.h"

#include <algorithm>

NXStateIndicator::NXStateIndicator(const char* imageData, int imageSize) : NXImageControl(imageData, imageSize) {}

void NXStateIndicator::paint(juce::Graphics& g)
{
    g.setOpacity(1.0f);
    NXStrip::drawHalf(g, image_, lit_, getWidth(), getHeight());
}

NXStateButton::NXStateButton(juce::Button::Listener* listener, const char* imageData, int imageSize,
                             NXParameterList* list, int parameterId, NXStateIndicator* indicator, juce::String text,
                             bool)
    : NXImageControl(imageData, imageSize),
      NXAutomationControl(dynamic_cast<juce::ChangeListener*>(listener), list, parameterId), indicator_(indicator)
{
    if (listener != nullptr)
        addListener(listener);
    setButtonText(text);
    if (param_ != nullptr)
    {
        // A switch counts as on from 0.5 upwards; the reset and the refresh use the same
        // threshold.
        setToggleState(paramList_->getParameter(paramId_) >= 0.5f, juce::dontSendNotification);
        setTooltip(param_->fullText);
    }
    else
    {
        setToggleState(false, juce::dontSendNotification);
    }
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

bool NXStateButton::handleModifierRelease(const juce::MouseEvent& e)
{
    if (param_ == nullptr)
        return false;
    // A modifier whose action the parameter does not allow falls through to false, and the release
    // then counts as an ordinary click.
    if ((e.mods.isRightButtonDown() || e.mods.isAltDown()) && param_->automatable)
        popUpAutomationWindow();
    else if (e.mods.isCtrlDown() && param_->resettable)
    {
        resetToDefault();
        sendChangeMessage();
    }
    else
        return false;
    // The press is over without a click: leave the pressed look too.
    setState(isMouseOver() ? buttonOver : buttonNormal);
    // True makes mouseUp() skip the base class, so the button neither toggles nor sends
    // buttonClicked.
    return true;
}

void NXStateButton::mouseUp(const juce::MouseEvent& e)
{
    if (!handleModifierRelease(e))
        juce::ToggleButton::mouseUp(e);
}

void NXStateButton::resetToDefault()
{
    setToggleState(param_->defaultValue >= 0.5f, juce::dontSendNotification);
}

void NXStateButton::paintButton(juce::Graphics& g, bool mouseOver, bool)
{
    g.setOpacity(mouseOver ? 0.75f : 1.0f);
    NXStrip::drawHalf(g, image_, getToggleState(), getWidth(), getHeight());
    NXStrip::drawText(g, *this, getButtonText(), getWidth(), getHeight());
}

void NXStateButton::buttonStateChanged()
{
    if (indicator_ != nullptr)
    {
        indicator_->lit_ = getToggleState();
        indicator_->repaint();
    }
}

void NXStateButton::update()
{
    setToggleState(paramList_->getParameter(paramId_) >= 0.5f, juce::dontSendNotification);
    sendChangeMessage();
}

NXRadioButton::NXRadioButton(juce::Button::Listener* listener, NXRadioButtonManager* manager, int value,
                             const char* imageData, int imageSize, NXParameterList* list, int parameterId,
                             juce::String text, NXStateIndicator* indicator)
    : NXStateButton(listener, imageData, imageSize, list, parameterId, indicator, text), radioManager_(manager),
      value_(value)
{
    if (param_ != nullptr)
    {
        const int current = static_cast<int>(paramList_->getParameter(paramId_));
        setToggleState(value == current, juce::dontSendNotification);
        // JUCE turns off the sibling buttons with the same group id when one turns on, which is
        // why selectValue() only has to switch one on.
        setRadioGroupId(paramId_);
        if (manager != nullptr)
        {
            manager->buttons_.push_back(this);
            manager->selected_ = current;
        }
    }
    else
    {
        setToggleState(false, juce::dontSendNotification);
        radioManager_ = nullptr; // an unbound button is no member of the group
    }
    textX_ = -2;
    textY_ = -1;
}

NXRadioButton::~NXRadioButton()
{
    // The group keeps no pointer to a button that has gone.
    if (radioManager_ != nullptr)
    {
        auto& buttons = radioManager_->buttons_;
        buttons.erase(std::remove(buttons.begin(), buttons.end(), this), buttons.end());
    }
}

void NXRadioButton::clicked()
{
    // JUCE calls clicked() before the button listeners, so they already find the new value in the
    // manager.
    if (radioManager_ != nullptr)
        radioManager_->selected_ = value_;
}

void NXRadioButton::selectValue(int v)
{
    if (radioManager_ == nullptr || radioManager_->buttons_.empty())
        return;
    radioManager_->selected_ = v;
    auto* first = radioManager_->buttons_.front();
    // With a minimum of 1 and buttons for 1, 2 and 3, v = 3 gives k = 2, the third button. v = 4
    // gives k = 3, which no button stands for, so the toggles stay as they were although selected_
    // is now 4.
    const int k = v - static_cast<int>(first->getParam()->minValue);
    if (k >= 0 && k < static_cast<int>(radioManager_->buttons_.size()))
        radioManager_->buttons_[static_cast<size_t>(k)]->setToggleState(true, juce::dontSendNotification);
}

void NXRadioButton::update()
{
    // Refreshing one button moves the selection of the whole group.
    selectValue(static_cast<int>(paramList_->getParameter(paramId_)));
    sendChangeMessage();
}

void NXRadioButton::resetToDefault()
{
    // The default may belong to another button, so the reset selects within the group instead of
    // switching this button.
    selectValue(static_cast<int>(param_->defaultValue));
}
