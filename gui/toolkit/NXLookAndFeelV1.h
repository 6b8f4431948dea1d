#pragma once
// The image skin of the plug-in's pages. Widgets there paint themselves from picture strips, so this
// skin switches most of JUCE's own painting off (button backgrounds, text editor frames, combo boxes,
// linear sliders, window title bars) and supplies what the pictures do not: pop-up menus with a
// picture tick box, thin rounded scroll bars, the widget font, label drawing and combo-box text
// placement. One instance per process (getDefault), created on first use. Message thread.

#include "gui/toolkit/NXFontInfo.h"
#include <juce_gui_basics/juce_gui_basics.h>

class NXLookAndFeelV1 : public juce::LookAndFeel_V3
{
public:
    NXLookAndFeelV1();
    ~NXLookAndFeelV1() override = default;

    static NXLookAndFeelV1& getDefault();

    /** "DINPro" Regular 16: menus, combo boxes, labels and text sliders of this skin. */
    static const NXFontInfo& widgetFontInfo();
    /** "NorvoxTab" Regular 16: the tablature symbols. */
    static const NXFontInfo& tabFontInfo();

    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool vertical,
                       int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;
    int getDefaultScrollbarWidth() override { return 15; }
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void fillTextEditorBackground(juce::Graphics&, int, int, juce::TextEditor&) override {}
    void drawTextEditorOutline(juce::Graphics&, int, int, juce::TextEditor&) override {}
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardHeight, int& idealWidth,
                                   int& idealHeight) override;
    void drawComboBox(juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    void drawLabel(juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont(juce::Label&) override;
    void drawLinearSlider(juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle,
                          juce::Slider&) override
    {
    }
    juce::Slider::SliderLayout getSliderLayout(juce::Slider&) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int, int, int, int, const juce::Image*,
                                    bool) override
    {
    }

    virtual juce::Font getTextSliderFont();
    virtual juce::Colour getTextSliderColour();

    /** Where a menu item's parts go: the text box, and the sub-menu arrow's x when it has one. */
    struct MenuItemLayout
    {
        juce::Rectangle<int> inner;
        juce::Rectangle<int> text;
        int arrowX = 0;
        int arrowY = 0;
    };
    static MenuItemLayout layoutPopupMenuItem(juce::Rectangle<int> area, bool hasSubMenu);
    /** The menu font for an item of this height: shrunk to height / 1.3 when taller than that. */
    juce::Font popupMenuFontFor(int areaHeight);
    /** The scroll bar's thumb: 5 px thick, 5 px in from the bar's edge. */
    static juce::Rectangle<int> scrollbarThumb(bool vertical, int thumbStart, int thumbSize);

    juce::Image menuTickImage;
};
