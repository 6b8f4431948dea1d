#pragma once
// The frame of every dialog: a panel that drags its window, the white rounded panel with its header
// (and optional footer) band, the borderless window that hosts it and hides on its cross, and the
// product's alert box with OK, an optional Cancel and a close cross. Message thread only.

#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/NXPalette.h"
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class DraggableComponent : public juce::Component
{
public:
    explicit DraggableComponent(juce::Component* toDrag);
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

protected:
    juce::ComponentDragger dragger;
    juce::Component* componentToDrag;
};

class WhiteComponent : public DraggableComponent
{
public:
    WhiteComponent(juce::Component* toDrag, bool footer);
    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The header band's outline for a panel of width w. */
    static juce::Path headerOutline(float w);
    /** The footer band's outline for a panel of size w x h. */
    static juce::Path footerOutline(float w, float h);
    /** The panel's body: the shadow, the rounded fill and the header gradient. */
    static void paintPanel(juce::Graphics& g, const juce::DropShadow& shadow, const juce::Path& header, int w, int h,
                           juce::Colour fill);
    /** Whether dialogs must be opaque windows: on a display without a compositing manager the X
        server shows every transparent pixel (shadow, rounded corners) black. */
    static bool needsOpaqueWindows();
    /** What an opaque dialog shows around its panel. */
    static constexpr juce::uint32 opaqueBackdrop = NXPalette::White::backdrop;

    juce::DropShadow shadow { juce::Colour(NXPalette::White::shadow), 10, { 0, 0 } };
    int hasFooter = 0;
    juce::Path headerPath, footerPath;
    juce::Colour backgroundColour { NXPalette::White::field };
};

class NXWindowWhite : public juce::DocumentWindow
{
public:
    NXWindowWhite(const juce::String& title, bool unused1 = false, bool unused2 = false);
    ~NXWindowWhite() override;

    juce::BorderSize<int> getBorderThickness() override { return { 0, 0, 11, 11 }; }
    juce::BorderSize<int> getContentComponentBorder() override { return {}; }
    void closeButtonPressed() override;
    /** The first show of a window without a parent puts it on the desktop. */
    void setVisible(bool shouldBeVisible) override;
};

class NXAlertWindow : public juce::AlertWindow, public juce::Button::Listener
{
public:
    NXAlertWindow(const juce::String& title, const juce::String& message, const juce::String& button1,
                  const juce::String& button2, const juce::String& button3, juce::MessageBoxIconType iconType,
                  int numButtons, juce::Component* associatedComponent);
    ~NXAlertWindow() override;

    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    /** Answers with result: through onFinish when it is set, otherwise by ending the modal state. */
    void finish(int result);
    /** Where the answer goes when the alert is shown without the framework's modal state. */
    std::function<void(int)> onFinish;

    /** The alert's body: panel, header band, emblem and message (the buttons are children). */
    static void paintBody(juce::Graphics& g, int w, int h, const juce::DropShadow& shadow, const juce::Image& icon,
                          const juce::String& message);

    std::unique_ptr<FXClickTextButton> okButton;
    std::unique_ptr<FXClickTextButton> cancelButton;
    std::unique_ptr<FXClickButton> closeButton;
    juce::String messageText;
    juce::DropShadow shadow { juce::Colour(NXPalette::White::shadow), 10, { 0, 0 } };
    juce::Image iconImage;
    int numButtons = 1;
};
