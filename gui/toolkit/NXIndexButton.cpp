/*
 * Buttons that hold one of several states or offer a menu, drawn from picture strips. The plain
 * index button steps to the next state on each click; the pop-up variant lets the user pick the
 * state from a menu, and the pop-up click button reports a menu id instead of keeping a state.
 * Clicks change index_ or result_ first and then notify the page, which reads the new value from
 * the button. In the other direction, update copies the parameter's value into index_.
 */
#include "gui/toolkit/NXIndexButton.h"
#include "gui/toolkit/NXPrompter.h"
#include "params/NXParameterList.h"

#include <BinaryData.h>

NXIndexButton::NXIndexButton(juce::Button::Listener* listener, const char* imageData, int imageSize,
                             NXParameterList* list, int parameterId, const juce::StringArray* names, bool clickable)
    : juce::Button({}), NXImageControl(imageData, imageSize),
      NXAutomationControl(dynamic_cast<juce::ChangeListener*>(listener), list, parameterId), stateNames_(names)
{
    if (listener != nullptr)
        addListener(listener);
    // The automation base has already looked the parameter up by now, so the first paint shows its
    // present value. An unbound button keeps its own index and gets no tooltip here.
    if (param_ != nullptr)
    {
        index_ = static_cast<int>(paramList_->getParameter(paramId_));
        setTooltip(param_->fullText);
    }
    // A button that is not clickable serves as an indicator: disabled, it takes no clicks, but
    // update can still change its picture.
    if (clickable)
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
    else
        setEnabled(false);
}

juce::String NXIndexButton::nameOf(int v) const
{
    // The table is the page's: a value it has no entry for shows no name rather than reading past it.
    return stateNames_ != nullptr && v >= 0 && v < stateNames_->size() ? (*stateNames_)[v] : juce::String();
}

// Handles the modifier gestures before the JUCE button sees the release, because the base mouseUp
// would turn it into a click and advance the state. Both early returns set the normal state
// themselves, since the base call that would lift the pressed look is skipped.
void NXIndexButton::mouseUp(const juce::MouseEvent& e)
{
    if (param_ != nullptr)
    {
        if ((e.mods.isRightButtonDown() || e.mods.isAltDown()) && param_->automatable)
        {
            popUpAutomationWindow();
            setState(buttonNormal);
            return;
        }
        if (e.mods.isCtrlDown() && param_->resettable)
        {
            index_ = static_cast<int>(param_->defaultValue);
            repaint();
            sendChangeMessage();
            setState(buttonNormal);
            return;
        }
    }
    juce::Button::mouseUp(e);
}

// JUCE calls this before the click listeners, so they find the new index_ already in place. The
// number of states comes from the parameter's inclusive range, or else from how many button
// heights fit in the strip: a range of 0 to 3 gives 4 states, as does a strip 120 high on a button
// 30 high, and state 3 wraps to 0.
void NXIndexButton::clicked()
{
    int count = 0;
    if (param_ != nullptr)
        count = static_cast<int>(param_->maxValue) - static_cast<int>(param_->minValue) + 1;
    else if (image_.isValid() && getHeight() > 0)
        count = image_.getHeight() / getHeight();
    // With neither a parameter nor a usable picture there is nothing to cycle through, and the
    // modulo below would divide by zero.
    if (count <= 0)
        return;
    index_ = (index_ + 1) % count;
    repaint();
}

void NXIndexButton::paintButton(juce::Graphics& g, bool mouseOver, bool)
{
    g.setOpacity(mouseOver ? 0.75f : 1.0f);
    // Drawn before the strip, so the frame and the text lie over the hover picture.
    if (mouseOver && overImage_.isValid())
        g.drawImageAt(overImage_, 0, 0);
    NXStrip::drawFrame(g, image_, index_, getWidth(), getHeight());
    NXStrip::drawText(g, *this, nameOf(index_), getWidth(), getHeight());
}

// Needs a parameter list, which is read without a null test. The change message lets listeners
// follow a value that did not come from a click.
void NXIndexButton::update()
{
    index_ = static_cast<int>(paramList_->getParameter(paramId_));
    repaint();
    sendChangeMessage();
}

const juce::StringArray& NXPopUpIndexButton::boolNames()
{
    // buildMenu recognises this table by its address, so a yes/no button must be given this very
    // object; a copy with the same words would be treated as an ordinary table.
    static const juce::StringArray names { "No", "Yes" };
    return names;
}

NXPopUpIndexButton::NXPopUpIndexButton(juce::Button::Listener* listener, const char* imageData, int imageSize,
                                       NXParameterList* list, int parameterId, const juce::StringArray* names,
                                       juce::String prefix)
    : NXIndexButton(listener, imageData, imageSize, list, parameterId, names, true), prefix_(std::move(prefix)),
      pageListener_(listener)
{
    // The page hears the click once the menu has closed, from the menu's continuation.
    if (listener != nullptr)
        removeListener(listener);
    itemEnabled_.fill(true);
    setToggleState(false, juce::dontSendNotification);
}

// Menu ids are the value plus 1, because a dismissed menu returns 0: values 0 to 3 become ids 1 to
// 4. Except for a yes/no table, the range is read from param_, which clicked checks before
// calling.
juce::PopupMenu NXPopUpIndexButton::buildMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    const bool yesNo = stateNames_ == &boolNames();
    const int first = yesNo ? 0 : static_cast<int>(param_->minValue);
    const int last = yesNo ? 1 : static_cast<int>(param_->maxValue);
    for (int v = first; v <= last; ++v)
    {
        if (v == -1)
            continue; // its id would be 0, the id of a dismissed menu
        const auto text = stateNames_ != nullptr && v >= 0 && v < stateNames_->size()
                              ? (*stateNames_)[v].replace("pow", "power")
                              : juce::String(v + 1);
        // Values outside the flag table have no switch of their own and stay enabled.
        const bool enabled = v < 0 || v >= maxItems || itemEnabled_[static_cast<size_t>(v)];
        menu.addItem(v + 1, text, enabled, v == index_);
    }
    return menu;
}

void NXPopUpIndexButton::clicked()
{
    if (param_ == nullptr)
        return;
    setToggleState(true, juce::dontSendNotification); // pressed face while the menu is open
    NXPrompter::get().showMenu(buildMenu(),
                               juce::PopupMenu::Options().withTargetComponent(this).withStandardItemHeight(15),
                               NXPrompter::whileAlive(this,
                                                      [this](int result)
                                                      {
                                                          // A dismissed menu leaves index_ alone but still
                                                          // reaches the page, which can tell the cases apart
                                                          // by menuChosen_. Id 3 selects index 2, undoing the
                                                          // offset from buildMenu.
                                                          menuChosen_ = result != 0;
                                                          if (menuChosen_)
                                                          {
                                                              index_ = result - 1;
                                                              repaint();
                                                          }
                                                          setToggleState(false, juce::dontSendNotification);
                                                          if (pageListener_ != nullptr)
                                                              pageListener_->buttonClicked(this);
                                                      }));
}

void NXPopUpIndexButton::paintButton(juce::Graphics& g, bool mouseOver, bool)
{
    g.setOpacity(mouseOver ? 0.5f : 1.0f);
    NXStrip::drawHalf(g, image_, getToggleState(), getWidth(), getHeight());
    // Without a name table the face shows the index plus 1, the same numbering as the menu.
    const auto name = stateNames_ != nullptr ? nameOf(index_) : juce::String(index_ + 1);
    NXStrip::drawText(g, *this, prefix_ + name, getWidth(), getHeight());
}

// The base gets no listener, so the page is not told of the click before a menu result exists. The
// names are kept by pointer and must outlive the button.
NXPopUpClickButton::NXPopUpClickButton(juce::Button::Listener* listener, const char* imageData, int imageSize,
                                       const juce::String* names, int count)
    : NXClickButton(nullptr, imageData, imageSize, {}), itemNames_(names), itemCount_(count), pageListener_(listener)
{
}

juce::PopupMenu NXPopUpClickButton::buildMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    for (int i = 0; i < itemCount_; ++i)
        menu.addItem(i + 1, itemNames_ != nullptr ? itemNames_[i] : juce::String(i + 1), true, false);
    return menu;
}

// A menu already set in menu_ takes precedence over the one built from the names. result_ receives
// the raw id: 0 when dismissed, otherwise i + 1 for entry i of a built menu. The page is called in
// either case.
void NXPopUpClickButton::clicked()
{
    auto then = NXPrompter::whileAlive(this,
                                       [this](int result)
                                       {
                                           result_ = result;
                                           if (pageListener_ != nullptr)
                                               pageListener_->buttonClicked(this);
                                       });
    if (menu_ != nullptr)
        NXPrompter::get().showMenu(*menu_, juce::PopupMenu::Options().withTargetComponent(this), then);
    else
        NXPrompter::get().showMenu(
            buildMenu(), juce::PopupMenu::Options().withTargetComponent(this).withStandardItemHeight(15), then);
}

NXPopUpClickButtonV1::NXPopUpClickButtonV1(juce::Button::Listener* listener, const char* imageData, int imageSize,
                                           const juce::String* names, int count)
    : NXPopUpClickButton(listener, imageData, imageSize, names, count)
{
    overImage_ = juce::ImageCache::getFromMemory(BinaryData::ButtonHoverGlow_png, BinaryData::ButtonHoverGlow_pngSize);
}

// Unlike the plain index button, hovering does not fade the face; half opacity marks a disabled
// button. The text is the button's own, not an entry of the menu.
void NXPopUpClickButtonV1::paintButton(juce::Graphics& g, bool mouseOver, bool down)
{
    g.setOpacity(isEnabled() ? 1.0f : 0.5f);
    if (mouseOver && overImage_.isValid())
        g.drawImageAt(overImage_, 0, 0);
    NXStrip::drawHalf(g, image_, down, getWidth(), getHeight());
    NXStrip::drawText(g, *this, getButtonText(), getWidth(), getHeight());
}
