#pragma once
// The dark skin of the editable value labels and their in-place editors: dark greys with a blue and
// a gold accent, plain scroll bars, 15-pixel menu items, framed combo boxes and a blue tooltip.
// One instance per process (getDefault), created on first use. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class NXLookAndFeel : public juce::LookAndFeel_V3
{
public:
    NXLookAndFeel();
    ~NXLookAndFeel() override = default;

    static NXLookAndFeel& getDefault();

    bool areScrollbarButtonsVisible() override { return true; }
    void drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int width, int height, int direction, bool vertical,
                             bool mouseOver, bool down) override;
    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool vertical,
                       int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;
    int getDefaultScrollbarWidth() override { return 12; }
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& background, bool mouseOver,
                              bool down) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardHeight, int& idealWidth,
                                   int& idealHeight) override;
    void drawComboBox(juce::Graphics&, int width, int height, bool down, int bx, int by, int bw, int bh,
                      juce::ComboBox&) override;
    juce::Label* createSliderTextBox(juce::Slider&) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleX, int titleW,
                                    const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;
    void positionDocumentWindowButtons(juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                       int titleBarH, juce::Button* minimise, juce::Button* maximise,
                                       juce::Button* close, bool onLeft) override;
    void drawTableHeaderBackground(juce::Graphics&, juce::TableHeaderComponent&) override;
};
