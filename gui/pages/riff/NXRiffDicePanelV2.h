#pragma once
// The riff page's floating dice panel: how many notes, key, scale or chord template, style and
// velocity variation of the random riff, the pitch-class circle of the dice scale, and the button
// that rolls it. Number, key, style and velocity are parameters `diceNumbers` to
// `diceVelocityVariation`; the template, key and circle write the riffer's dice scale, which the
// dice reads when the controller runs the roll (command 16) on the message thread, so both sides of
// those fields stay on one thread. The panel is a desktop window of its own, moved by dragging its
// background.
//
// Ownership: the riff page owns the panel through a unique_ptr whose address it passes in. The close
// button empties that pointer at once and deletes the panel after its own click handler has
// returned (a component never deletes itself inside its callback). Message thread only.

#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/NXBendMap.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class NXParameterList;
class NXPluginController;
class NXPluginExtAPI;
class NXRiffer;

class NXRiffDicePanelV2 : public juce::Component,
                          public juce::ChangeListener,
                          public juce::Button::Listener,
                          public juce::ComboBox::Listener
{
public:
    static constexpr int panelWidth = 205;
    static constexpr int panelHeight = 307;
    /** The template combo's "User" item: a scale edited on the circle (template index 121). */
    static constexpr int userTemplateId = 122;

    NXRiffDicePanelV2(std::unique_ptr<NXRiffDicePanelV2>* owner, NXPluginExtAPI* api, NXParameterList* list,
                      NXRiffer* riffer, juce::Component* focusTarget, NXPluginController* controller);
    ~NXRiffDicePanelV2() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    static const juce::StringArray numberNames_;
    static const juce::StringArray styleNames_;
    static const juce::StringArray styleNamesGuitar_;
    static const juce::StringArray velVarNames_;

    juce::Image background;
    std::unique_ptr<FXComboBox> numberCombo;
    std::unique_ptr<FXComboBox> keyCombo;
    std::unique_ptr<FXComboBox> templateCombo;
    std::unique_ptr<FXComboBox> styleCombo;
    std::unique_ptr<FXComboBox> velocityCombo;
    std::unique_ptr<NXCircle> circle;
    std::unique_ptr<FXClickButton> diceButton;
    std::unique_ptr<FXClickButton> closeButton;

private:
    void fillTemplates();
    void closePanel();

    std::unique_ptr<NXRiffDicePanelV2>* owner;
    NXPluginExtAPI* pluginApi;
    NXParameterList* paramList;
    NXRiffer* riffer;
    juce::Component* focusTarget;
    NXPluginController* controller;
    juce::ComponentDragger dragger;
};
