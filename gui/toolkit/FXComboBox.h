#pragma once
// Picture widgets bound to one parameter id: the on/off state button of the effect, riff, strum,
// tab and settings pages and the amp panel; the picture combo box of a choice parameter (item id =
// value + 1); and the combo box that shows its selected item as a picture (cabinet panel, main
// page). They show values and offer reset (Ctrl) and, on the state button, MIDI learn (right button
// or Alt); the owner, listening to them, writes the parameter. Message thread only.

#include "gui/toolkit/NXAutomationControl.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "gui/toolkit/NXSimpleStateButton.h"
#include <vector>

class FXStateButton : public NXSimpleStateButton, public NXAutomationControl
{
public:
    /** Unbound (a plain picture toggle) with no list or a negative id. */
    FXStateButton(juce::Button::Listener* listener, const char* data, int size, NXParameterList* list, int id);

    void mouseDown(const juce::MouseEvent& e) override;
    void update() override;
};

class FXComboBox : public NXSimpleComboBox, public NXAutomationControl
{
public:
    /** The owner adds the items (ids from 1) and selects the parameter's item itself. */
    FXComboBox(juce::ComboBox::Listener* listener, const char* data, int size, NXParameterList* list, int id);

    void mouseDown(const juce::MouseEvent& e) override;
    void update() override;
};

class NXComboBoxV1 : public FXComboBox
{
public:
    NXComboBoxV1(juce::ComboBox::Listener* listener, NXParameterList* list, int id);

    void paint(juce::Graphics& g) override;

    /** One picture per item in item order (item id 1 uses picture 0): normal above, menu open below. */
    std::vector<juce::Image> itemImages;
};
