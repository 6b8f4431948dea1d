#pragma once
// Buttons that choose one value out of several: the index button steps through a parameter's values
// (frame k of its strip for value k), the pop-up index button offers them in a menu, and the pop-up
// click button offers numbered or named items. Menus go through the prompter: the page's
// buttonClicked comes once the menu has closed, when the choice is known. None writes a parameter.
// Message thread only.

#include "gui/toolkit/NXAutomationControl.h"
#include "gui/toolkit/NXClickButton.h"
#include "gui/toolkit/NXImageControl.h"
#include <array>
#include <juce_gui_basics/juce_gui_basics.h>

class NXIndexButton : public juce::Button, public NXImageControl, public NXAutomationControl
{
public:
    /** names: one text per value (not owned, may be null); a false clickable makes a display. */
    NXIndexButton(juce::Button::Listener* listener, const char* imageData, int imageSize, NXParameterList* list,
                  int parameterId, const juce::StringArray* names, bool clickable);

    void mouseUp(const juce::MouseEvent& e) override;
    void clicked() override;
    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;
    void update() override;

    /** The name of value v, or an empty text when the table has none. */
    juce::String nameOf(int v) const;

    const juce::StringArray* stateNames_ = nullptr;
    int index_ = 0;
    juce::Image overImage_;
};

class NXPopUpIndexButton : public NXIndexButton
{
public:
    NXPopUpIndexButton(juce::Button::Listener* listener, const char* imageData, int imageSize, NXParameterList* list,
                       int parameterId, const juce::StringArray* names, juce::String prefix);

    void clicked() override;
    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;

    /** The menu this button offers: item v + 1 per value, disabled and ticked as set. */
    juce::PopupMenu buildMenu() const;

    /** {"No", "Yes"}: a button given this table offers exactly 0 and 1. */
    static const juce::StringArray& boolNames();

    static constexpr int maxItems = 50;
    juce::String prefix_;
    /** Whether value k may be chosen; values from maxItems on have no flag and stay enabled. */
    std::array<bool, maxItems> itemEnabled_;
    bool menuChosen_ = false;

private:
    juce::Button::Listener* pageListener_ = nullptr;
};

class NXPopUpClickButton : public NXClickButton
{
public:
    NXPopUpClickButton(juce::Button::Listener* listener, const char* imageData, int imageSize,
                       const juce::String* names, int count);

    void clicked() override;
    juce::PopupMenu buildMenu() const;

    const juce::String* itemNames_ = nullptr;
    int itemCount_ = 0;
    int result_ = -1;
    juce::PopupMenu* menu_ = nullptr;

private:
    juce::Button::Listener* pageListener_ = nullptr;
};

class NXPopUpClickButtonV1 : public NXPopUpClickButton
{
public:
    NXPopUpClickButtonV1(juce::Button::Listener* listener, const char* imageData, int imageSize,
                         const juce::String* names, int count);
    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;
};
