/*
 * Paints a white rounded panel with gradient bands, hosts such panels in a window without a
 * parent, and asks questions in an alert box. The alert borrows the panel's static painting rather
 * than inheriting from it, so both keep the same margins and header. Outlines are measured from
 * the component's edges. In the alert, each button carries its answer as a command ID, which
 * buttonClicked hands to finish; keyPressed either triggers a button or calls finish itself.
 */
#include "gui/toolkit/NXAlertWindow.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPalette.h"

#include <BinaryData.h>

// A null target makes the component drag itself. The target is not owned, so it has to stay alive
// while this component can receive the mouse.
DraggableComponent::DraggableComponent(juce::Component* toDrag) : componentToDrag(toDrag != nullptr ? toDrag : this) {}

void DraggableComponent::mouseDown(const juce::MouseEvent& e)
{
    // Records where the target was grabbed; dragComponent in mouseDrag relies on it.
    dragger.startDraggingComponent(componentToDrag, e);
}

void DraggableComponent::mouseDrag(const juce::MouseEvent& e)
{
    // No constrainer is passed, so nothing here keeps the target within the screen.
    dragger.dragComponent(componentToDrag, e, nullptr);
}

WhiteComponent::WhiteComponent(juce::Component* toDrag, bool footer)
    : DraggableComponent(toDrag), hasFooter(footer ? 1 : 0)
{
}

juce::Path WhiteComponent::headerOutline(float w)
{
    juce::Path p;
    // For w = 460 the band spans x 11 to 449 and y 11 to 59, one pixel inside the body that
    // paintPanel fills from 10 to 450. The curves cut the two upper corners so the band stays
    // within the rounded fill.
    p.startNewSubPath(11, 59);
    p.lineTo(11, 14);
    p.quadraticTo(13, 13, 14, 11);
    p.lineTo(w - 14, 11);
    p.quadraticTo(w - 13, 13, w - 11, 14);
    p.lineTo(w - 11, 59);
    p.closeSubPath();
    return p;
}

juce::Path WhiteComponent::footerOutline(float w, float h)
{
    // 54 pixels high: the last row of fields of the save dialogs ends above it.
    juce::Path p;
    // For h = 180 the band runs from y 126 to 169, one pixel above the body's lower edge at 170.
    p.startNewSubPath(11, h - 54);
    p.lineTo(11, h - 14);
    p.quadraticTo(14, h - 13, 14, h - 11);
    p.lineTo(w - 14, h - 11);
    p.quadraticTo(w - 13, h - 13, w - 11, h - 14);
    p.lineTo(w - 11, h - 54);
    p.closeSubPath();
    return p;
}

void WhiteComponent::paintPanel(juce::Graphics& g, const juce::DropShadow& shadow, const juce::Path& header, int w,
                                int h, juce::Colour fill)
{
    // The 10 pixel margin leaves room for a shadow of radius 10. Below 20 pixels the size would
    // turn negative, so a width of 15 gives 0 instead of -5.
    const juce::Rectangle<int> body(10, 10, juce::jmax(0, w - 20), juce::jmax(0, h - 20));
    shadow.drawForRectangle(g, body);
    g.setColour(fill);
    g.fillRoundedRectangle(body.toFloat(), 6.0f);
    // Both x values are 0, so the gradient is vertical. It ends at y 49, and the header's last ten
    // rows keep the bottom colour.
    g.setGradientFill(juce::ColourGradient(juce::Colour(NXPalette::White::headerTop), 0.0f, 1.0f,
                                           juce::Colour(NXPalette::White::headerBottom), 0.0f, 49.0f, false));
    g.fillPath(header);
}

void WhiteComponent::resized()
{
    // The outlines depend on the size alone, so they are built here and reused by each paint.
    const auto w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    headerPath = headerOutline(w);
    if (hasFooter != 0)
        footerPath = footerOutline(w, h);
}

bool WhiteComponent::needsOpaqueWindows()
{
    // With no primary display the answer is false and the transparency query is skipped.
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr &&
           !juce::Desktop::canUseSemiTransparentWindows();
}

void WhiteComponent::paint(juce::Graphics& g)
{
    // An opaque component has to fill all its pixels, including the margin around the panel.
    if (isOpaque())
        g.fillAll(juce::Colour(opaqueBackdrop));
    paintPanel(g, shadow, headerPath, getWidth(), getHeight(), backgroundColour);
    if (hasFooter != 0)
    {
        // The gradient runs past the band: for h = 180 it goes from 126 to 179 while the band
        // stops at 169, about four fifths of the way to the bottom colour.
        const auto h = static_cast<float>(getHeight());
        g.setGradientFill(juce::ColourGradient(juce::Colour(NXPalette::White::headerTop), 0.0f, h - 54.0f,
                                               juce::Colour(NXPalette::White::headerBottom), 0.0f, h - 1.0f, false));
        g.fillPath(footerPath);
    }
}

// Not on the desktop yet: hosts build whole editors only to ask whether there is one, and a top-level
// X window made then, on a server without a window manager, ends a host that set no X error handler.
NXWindowWhite::NXWindowWhite(const juce::String& title, bool, bool)
    : juce::DocumentWindow(title, juce::Colour(NXPalette::transparentWhite),
                           juce::DocumentWindow::maximiseButton | juce::DocumentWindow::closeButton, false)
{
    // Resizing is by the border, without a corner grip; getBorderThickness leaves that border only
    // at the bottom and right.
    setResizable(true, false);
    setOpaque(WhiteComponent::needsOpaqueWindows());
    if (isOpaque())
        setBackgroundColour(juce::Colour(WhiteComponent::opaqueBackdrop));
    setDropShadowEnabled(false);
    setLookAndFeel(&NXLookAndFeelWhite::getDefault());
}

NXWindowWhite::~NXWindowWhite()
{
    // The look and feel is shared and outlives the window, so it is detached here, not deleted.
    setLookAndFeel(nullptr);
}

void NXWindowWhite::setVisible(bool shouldBeVisible)
{
    // A window inside a parent stays there, since adding it to the desktop would take it out of
    // that parent.
    if (shouldBeVisible && !isOnDesktop() && getParentComponent() == nullptr)
        addToDesktop();
    juce::DocumentWindow::setVisible(shouldBeVisible);
}

void NXWindowWhite::closeButtonPressed()
{
    // Passing false also counts a modal window that has another modal one above it, so its state
    // ends too, with result 0.
    if (isCurrentlyModal(false))
        exitModalState(0);
    setVisible(false);
}

// The three button texts are ignored: the labels are fixed below, and any count above 1 gives OK
// and Cancel.
NXAlertWindow::NXAlertWindow(const juce::String& title, const juce::String& message, const juce::String&,
                             const juce::String&, const juce::String&, juce::MessageBoxIconType iconType, int buttons,
                             juce::Component* associatedComponent)
    : juce::AlertWindow(title, message, iconType, associatedComponent), messageText(message), numButtons(buttons)
{
    iconImage = juce::ImageCache::getFromMemory(BinaryData::AlertIcon_png, BinaryData::AlertIcon_pngSize);
    setOpaque(WhiteComponent::needsOpaqueWindows());
    setDropShadowEnabled(false);

    okButton = std::make_unique<FXClickTextButton>(this, BinaryData::AlertButton_png, BinaryData::AlertButton_pngSize);
    closeButton = std::make_unique<FXClickButton>(this, BinaryData::WindowCloseWhite_png,
                                                  BinaryData::WindowCloseWhite_pngSize, true);
    closeButton->glowImage_ =
        juce::ImageCache::getFromMemory(BinaryData::WindowButtonOverlay_png, BinaryData::WindowButtonOverlay_pngSize);
    addAndMakeVisible(*okButton);
    addAndMakeVisible(*closeButton);
    if (numButtons > 1)
    {
        cancelButton =
            std::make_unique<FXClickTextButton>(this, BinaryData::AlertButton_png, BinaryData::AlertButton_pngSize);
        addAndMakeVisible(*cancelButton);
    }

    for (juce::Button* b : { static_cast<juce::Button*>(okButton.get()), static_cast<juce::Button*>(cancelButton.get()),
                             static_cast<juce::Button*>(closeButton.get()) })
        if (b != nullptr)
        {
            // The buttons can be reached with the keyboard, but clicking one does not move the
            // focus.
            b->setWantsKeyboardFocus(true);
            b->setMouseClickGrabsKeyboardFocus(false);
        }
    // Without a command manager the ID triggers no command; it only stores the answer, 1 here,
    // that buttonClicked reads back.
    okButton->setCommandToTrigger(nullptr, 1, false);
    okButton->addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    okButton->setButtonText(TRANS("OK"));
    if (cancelButton != nullptr)
    {
        cancelButton->setCommandToTrigger(nullptr, 0, false);
        cancelButton->addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
        cancelButton->setButtonText(TRANS("Cancel"));
    }
    // The cross beside Cancel means "no": dismissing a question must never confirm it.
    closeButton->setCommandToTrigger(nullptr, cancelButton != nullptr ? 0 : 1, false);
    // Comes last because it leads to resized, which places the buttons made above.
    setSize(460, 180);
}

NXAlertWindow::~NXAlertWindow()
{
    // The buttons go before the window's own members and children list.
    removeAllChildren();
    okButton.reset();
    cancelButton.reset();
    closeButton.reset();
    setLookAndFeel(nullptr);
}

void NXAlertWindow::lookAndFeelChanged()
{
    const int flags = getLookAndFeel().getAlertBoxWindowFlags();
    setUsingNativeTitleBar((flags & juce::ComponentPeer::windowHasTitleBar) != 0);
    // A window that is not opaque relies on the shadow paintPanel draws, so the extra one is
    // limited to opaque windows.
    setDropShadowEnabled(isOpaque() && (flags & juce::ComponentPeer::windowHasDropShadow) != 0);
}

void NXAlertWindow::paintBody(juce::Graphics& g, int w, int h, const juce::DropShadow& shadow, const juce::Image& icon,
                              const juce::String& message)
{
    WhiteComponent::paintPanel(g, shadow, WhiteComponent::headerOutline(static_cast<float>(w)), w, h,
                               juce::Colour(NXPalette::White::panel));
    if (icon.isValid())
        g.drawImageAt(icon, 21, 21);
    g.setColour(juce::Colour(NXLookAndFeelWhite::textColour_));
    g.setFont(NXLookAndFeelWhite::bodyFont());
    // At 460 x 180 the text box is 418 x 57 from y 70 to 127, between the header's end at 59 and
    // the buttons at 138. Longer text is squeezed into two lines.
    g.drawFittedText(message, 21, 70, w - 42, h - 123, juce::Justification::centred, 2);
}

void NXAlertWindow::paint(juce::Graphics& g)
{
    if (isOpaque())
        g.fillAll(juce::Colour(WhiteComponent::opaqueBackdrop));
    paintBody(g, getWidth(), getHeight(), shadow, iconImage, messageText);
}

bool NXAlertWindow::keyPressed(const juce::KeyPress& key)
{
    // Shortcuts come first and go through triggerClick, so the answer arrives later by way of the
    // button's click.
    if (okButton->isRegisteredForShortcut(key))
    {
        okButton->triggerClick();
        return true;
    }
    if (cancelButton != nullptr && cancelButton->isRegisteredForShortcut(key))
    {
        cancelButton->triggerClick();
        return true;
    }
    // Compares the key code alone, so Return with a modifier held, which the shortcut does not
    // match, still means OK.
    if (key.isKeyCode(juce::KeyPress::returnKey))
    {
        okButton->triggerClick();
        return true;
    }
    // Reached when there is no Cancel button to hold the shortcut, or when a modifier is held.
    if (key.isKeyCode(juce::KeyPress::escapeKey))
    {
        finish(0);
        return true;
    }
    return false;
}

void NXAlertWindow::resized()
{
    const int w = getWidth(), h = getHeight();
    if (okButton == nullptr)
        return; // the base lays itself out during construction, before the buttons exist
    if (cancelButton != nullptr)
    {
        // The x positions are fixed for the 460 pixel width: OK ends at 340, Cancel starts at 350
        // and ends 20 pixels from the edge. A lone OK takes Cancel's place.
        okButton->setBounds(250, h - 42, 90, 20);
        cancelButton->setBounds(350, h - 42, 90, 20);
    }
    else
    {
        okButton->setBounds(350, h - 42, 90, 20);
    }
    closeButton->setBounds(w - 41, 23, 26, 26);
}

void NXAlertWindow::buttonClicked(juce::Button* button)
{
    finish(button->getCommandID());
}

void NXAlertWindow::finish(int result)
{
    // With onFinish set, the modal state is left alone and closing the alert is up to the
    // callback.
    if (onFinish)
        onFinish(result);
    else
        exitModalState(result);
}
