#pragma once
// Small picture buttons outside the page strips' text drawing: a toggle on a two- or three-frame
// strip with a caption, a toggle with one picture per state, a press button that reports its click
// on the press, and the pop-out row of pictures from which a page picks one. None writes a
// parameter. Message thread only.

#include "gui/toolkit/NXAutomationControl.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class NXSimpleStateButton : public juce::ToggleButton
{
public:
    NXSimpleStateButton(juce::Button::Listener* listener, const char* imageData, int imageSize, bool unused = false);
    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;

    juce::Image overImage_;
    juce::Image strip_;
};

class NXDualStateButton : public juce::ToggleButton
{
public:
    NXDualStateButton(juce::Button::Listener* listener, juce::Image offImage, juce::Image onImage);
    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;

    juce::Image offImage_, onImage_, overImage_;
};

class NXDStateButton : public juce::Button
{
public:
    NXDStateButton(juce::Button::Listener* listener, const void* imageData, int imageSize);

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;

    juce::Image strip_, normalImage_, pressedImage_, overImage_;
    bool pressed_ = false;
    bool over_ = false;
    juce::Button::Listener* clickListener_ = nullptr;
};

class NXImageIndexButton : public juce::Button, public juce::Button::Listener, public NXAutomationControl
{
public:
    struct Picture
    {
        const char* data;
        int size;
    };
    /** Unbound when list is null (id -1): the owner then hears every choice as a change message. */
    NXImageIndexButton(const juce::String& name, const std::vector<Picture>& pictures, NXParameterList* list, int id,
                       juce::ChangeListener* owner);
    ~NXImageIndexButton() override;

    void setVisible(bool shouldBeVisible) override;
    void resized() override;
    void paintButton(juce::Graphics&, bool, bool) override {}
    void update() override;
    void buttonClicked(juce::Button* child) override;

    std::vector<juce::Image> images_;
    std::vector<std::unique_ptr<NXSimpleStateButton>> choices_;
    int index_ = 0;

private:
    juce::Rectangle<int> firstPictureSize() const;
};
