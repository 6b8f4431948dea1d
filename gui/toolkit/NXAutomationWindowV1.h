#pragma once
// The MIDI-CC assignment window: the 132 MIDI sources (note-on and note-off velocity, channel
// pressure, pitch bend, controllers 0 to 127) with the parameter each one drives, and three buttons
// that assign the selected source to the opening widget's parameter, arm MIDI learn for it, or clear
// its assignment. The map and the learn slot live in the parameter list; the audio thread applies
// them and learns. The window is modal to the editor that opened it, without a nested loop, and
// deletes itself when a button or its cross ends the modal state. Message thread only.

#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/NXAlertWindow.h"
#include "gui/toolkit/NXModalShield.h"
#include "gui/toolkit/NXTableListBoxV1.h"
#include <array>
#include <memory>

class NXAutomationControl;

class NXAutomationContentV1 : public WhiteComponent, public juce::Button::Listener, public NXTableListBoxModel
{
public:
    static constexpr int numRows = 132;
    /** The first column's text of each source slot. */
    static const std::array<juce::String, numRows> controllerTexts_;

    /** The table, columns and buttons for the control's parameter, its row preselected; toDrag is
        the window the panel moves. */
    NXAutomationContentV1(NXAutomationControl* control, juce::Component* toDrag);
    ~NXAutomationContentV1() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* b) override;
    int getNumRows() override { return numRows; }
    void paintRowBackground(juce::Graphics&, int, int, int, bool) override {}
    void paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void onRowDoubleClicked(int) override {}
    /** The short (host) name of the parameter the window assigns, as the table's second column
        shows it; empty without a control. */
    juce::String controlName() const;

    /** Ends the window's modal state, which deletes the window. */
    virtual void endModalState(juce::DocumentWindow& window);

    juce::Image titleIcon_;
    std::unique_ptr<NXTableListBoxV1> table_;
    std::unique_ptr<FXClickButton> assignButton_;
    std::unique_ptr<FXClickButton> learnButton_;
    std::unique_ptr<FXClickButton> clearButton_;
    NXAutomationControl* control_;
};

class NXAutomationWindowV1 : public NXWindowWhite
{
public:
    explicit NXAutomationWindowV1(NXAutomationControl* control);
    ~NXAutomationWindowV1() override;

    /** Builds, centres and shows the window for a control, modal to the control's editor; it deletes
        itself when closed. */
    static void open(NXAutomationControl& control);
    /** Makes popUpAutomationWindow of every bound widget open this window (the editor calls it). */
    static void installAsOpener();

    /** Ends the modal state: the editor takes input again and the window goes once the click that
        ended it has returned. */
    void dismiss();
    /** Whether the editor that opened the window takes no input while it is open. */
    bool blocksEditor() const noexcept { return shield_ != nullptr; }
    void closeButtonPressed() override { dismiss(); }

    NXAutomationContentV1 content_;
    std::unique_ptr<NXModalShield> shield_;
};
