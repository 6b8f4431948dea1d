#pragma once
// The white skin of the dialogs, windows, tables, tooltips and alert boxes: black on light grey,
// Helvetica or Chinese Hei by language, a yellow speech-bubble tooltip whose pointer aims at the
// mouse, its own window buttons and table header, and the product's alert window for every JUCE
// alert box associated with NXAlertWindowComponentWhite. One instance per process. Message thread.

#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXPalette.h"

class NXLookAndFeelWhite : public NXLookAndFeelV1
{
public:
    NXLookAndFeelWhite();
    ~NXLookAndFeelWhite() override = default;

    static NXLookAndFeelWhite& getDefault();

    static const NXFontInfo& textENFontInfo();
    static const NXFontInfo& textCNFontInfo();
    static const NXFontInfo& smallTitleENFontInfo();
    static const NXFontInfo& smallTitleCNFontInfo();
    static const NXFontInfo& titleENFontInfo();
    static const NXFontInfo& titleCNFontInfo();
    static const NXFontInfo& textSliderFontInfo();
    static constexpr juce::uint32 textColour_ = NXPalette::White::text;
    static constexpr juce::uint32 titleColour_ = NXPalette::White::title;

    /** The body font of the interface language (Chinese for language index 1). */
    static juce::Font bodyFont();
    /** The tooltip's text: centred-left, word-wrapped, balanced lines at most 400 wide. */
    static juce::TextLayout layoutTooltipText(const juce::String& text, juce::Colour colour);

    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent(juce::Component&) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType, int numButtons,
                                         juce::Component* associatedComponent) override;
    int getAlertBoxWindowFlags() override { return 0; }
    void drawTreeviewPlusMinusBox(juce::Graphics&, const juce::Rectangle<float>&, juce::Colour, bool, bool) override {}
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void preparePopupMenuWindow(juce::Component& window) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    juce::Font getLabelFont(juce::Label&) override;
    juce::Rectangle<int> getTooltipBounds(const juce::String& text, juce::Point<int> mouse,
                                          juce::Rectangle<int> area) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawResizableFrame(juce::Graphics&, int, int, const juce::BorderSize<int>&) override {}
    juce::Button* createDocumentWindowButton(int buttonType) override;
    void positionDocumentWindowButtons(juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                       int titleBarH, juce::Button* minimise, juce::Button* maximise,
                                       juce::Button* close, bool onLeft) override;
    void drawStretchableLayoutResizerBar(juce::Graphics&, int w, int h, bool vertical, bool mouseOver,
                                         bool dragging) override;
    void drawTableHeaderBackground(juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn(juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                               int columnId, int width, int height, bool mouseOver, bool mouseDown,
                               int columnFlags) override;
    juce::Font getTextSliderFont() override;
    juce::Colour getTextSliderColour() override;

    /** The speech bubble of a tooltip of this size with its pointer at `corner` (bit 0 right, bit 1 bottom). */
    static juce::Path tooltipBubble(int corner, float w, float h);

    /** The corner of the last tooltip that points at the mouse. */
    int tooltipCorner = 0;
};

/** Carries the white skin, so that JUCE alert boxes associated with it come out as NXAlertWindow. */
class NXAlertWindowComponentWhite : public juce::Component
{
public:
    ~NXAlertWindowComponentWhite() override;
    static NXAlertWindowComponentWhite& getDefault();
};
