#pragma once
// The picture choosers: NXSimpleComboBox, a combo box whose box is a picture with normal, hovered
// and open frames (unbound on the preset bar, dialogs and pages; the base of the bound combo
// boxes), and NXPopupImageIndexButton, which shows the picture of its current item and offers the
// items' texts with a tick in a pop-up menu (the sample-set switch). Message thread only.

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <utility>
#include <vector>

class NXSimpleComboBox : public juce::ComboBox
{
public:
    NXSimpleComboBox(juce::ComboBox::Listener* listener, const char* data, int size);
    ~NXSimpleComboBox() override = default;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;

    /** The frame a picture of `frames` frames shows (-1: nothing). */
    static int frameFor(int frames, bool hovered, bool listOpen) noexcept;
    /** Whether the box's pop-up list is showing. */
    virtual bool listShowing() const { return isPopupActive(); }

    juce::Image image_;
    bool hovered_ = false;
};

class NXPopupImageIndexButton : public juce::Button
{
public:
    /** One item of the pop-up menu: text and tick picture, as wide as the menu. */
    class CustomTextComponent : public juce::PopupMenu::CustomComponent
    {
    public:
        CustomTextComponent(const juce::String& text, bool ticked, const juce::Image& tick, int width);
        ~CustomTextComponent() override = default;
        void paint(juce::Graphics& g) override;
        void getIdealSize(int& width, int& height) override;

        juce::String text_;
        bool ticked_ = false;
        juce::Image tickImage_;
        int width_ = 0;
    };

    NXPopupImageIndexButton(juce::Button::Listener* listener,
                            const std::vector<std::pair<juce::String, juce::Image>>& items);
    ~NXPopupImageIndexButton() override;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;

    std::vector<juce::Image> images_;
    std::vector<juce::String> texts_;
    juce::PopupMenu menu_;
    int index_ = -1;
    int itemWidth_ = 130;
    juce::Button::Listener* listener_ = nullptr;
    std::function<void(int)> menuCallback_;

private:
    void choose(int id);
};
