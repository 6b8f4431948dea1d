#pragma once
// On/off picture switches bound to a parameter: the state button, the lamp it may drive, and the
// radio button standing for one value of a multi-valued parameter, grouped by its page's manager.
// A click never writes the parameter: the page hears buttonClicked (or, after a modifier release or
// a refresh, a change message) and writes through setParameterFromGUI. Message thread only.

#include "gui/toolkit/NXAutomationControl.h"
#include "gui/toolkit/NXImageControl.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class NXRadioButton;

/** The two-frame lamp a state button may light. */
class NXStateIndicator : public juce::Component, public NXImageControl
{
public:
    NXStateIndicator(const char* imageData, int imageSize);
    void paint(juce::Graphics& g) override;

    bool lit_ = false;
};

/** The radio buttons of one parameter on one page, in construction order (not owned). */
class NXRadioButtonManager
{
public:
    std::vector<NXRadioButton*> buttons_;
    int selected_ = 0;
};

class NXStateButton : public juce::ToggleButton, public NXImageControl, public NXAutomationControl
{
public:
    NXStateButton(juce::Button::Listener* listener, const char* imageData, int imageSize, NXParameterList* list,
                  int parameterId, NXStateIndicator* indicator, juce::String text, bool unused = false);

    void mouseUp(const juce::MouseEvent& e) override;
    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;
    void buttonStateChanged() override;
    void update() override;

protected:
    /** The press ends in the MIDI-CC window or a reset (true) or as a plain click (false). */
    bool handleModifierRelease(const juce::MouseEvent& e);
    /** The reset of a Ctrl release; the change message follows. */
    virtual void resetToDefault();

    NXStateIndicator* indicator_ = nullptr;
};

class NXRadioButton : public NXStateButton
{
public:
    NXRadioButton(juce::Button::Listener* listener, NXRadioButtonManager* manager, int value, const char* imageData,
                  int imageSize, NXParameterList* list, int parameterId, juce::String text,
                  NXStateIndicator* indicator);
    ~NXRadioButton() override;

    void clicked() override;
    void update() override;

    int getValue() const noexcept { return value_; }

protected:
    void resetToDefault() override;

private:
    /** Records v as the group's value and turns on the button standing for it, if any. */
    void selectValue(int v);

    NXRadioButtonManager* radioManager_ = nullptr;
    int value_ = 0;
};
