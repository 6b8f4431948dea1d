/*
 * Gives dialogs, menus, tooltips, alert boxes, window buttons and table headers their white look
 * through JUCE's look-and-feel callbacks. The constructor loads a colour table into the skin; some
 * painters read those colours back by ID, while others take palette constants directly, so a
 * setColour call does not reach everything. Tooltips need two callbacks in order: getTooltipBounds
 * sizes the bubble and stores the pointer corner in tooltipCorner, then drawTooltip reads that
 * corner back. Both lay the text out through layoutTooltipText, which keeps the measured and the
 * drawn lines alike. The skin and the alert component are process-wide singletons, and the skin
 * has to be built first.
 */
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "base/NXLocalisedStrings.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/NXAlertWindow.h"
#include "gui/toolkit/NXSimpleStateButton.h"

#include <BinaryData.h>

namespace
{
bool chinese()
{
    // Index 1 alone counts as Chinese here; any other index gets the Latin body font.
    return NXLocalisedStrings::langType_ == 1;
}

juce::Image picture(const char* data, int size)
{
    // ImageCache shares the decoded picture, so asking for the same data again normally costs no
    // second decode.
    return juce::ImageCache::getFromMemory(data, size);
}
} // namespace

NXLookAndFeelWhite::NXLookAndFeelWhite()
{
    // Pairs of JUCE colour ID and ARGB value. A component without a colour of its own for an ID
    // gets the one registered here when it uses this skin.
    static const std::pair<int, juce::uint32> scheme[] = {
        { juce::TooltipWindow::backgroundColourId, NXPalette::White::tooltip },
        { juce::TooltipWindow::outlineColourId, textColour_ },
        { juce::TooltipWindow::textColourId, textColour_ },
        { juce::PopupMenu::backgroundColourId, NXPalette::White::panel },
        { juce::PopupMenu::highlightedBackgroundColourId, NXPalette::Image::menuHighlight },
        { juce::PopupMenu::textColourId, textColour_ },
        { juce::ComboBox::textColourId, textColour_ },
        { juce::ComboBox::outlineColourId, NXPalette::White::field },
        { juce::ComboBox::backgroundColourId, NXPalette::White::comboGround },
        { juce::Label::textColourId, textColour_ },
        { juce::TextEditor::textColourId, NXPalette::accentBlue },
        { juce::TextEditor::backgroundColourId, NXPalette::transparentBlack },
        { juce::TextEditor::highlightColourId, NXPalette::accentBlue },
        { juce::TextEditor::highlightedTextColourId, NXPalette::White::pressedText },
        { juce::TextEditor::outlineColourId, NXPalette::transparentWhite },
        { juce::TextEditor::focusedOutlineColourId, NXPalette::transparentBlack },
        { juce::Slider::textBoxTextColourId, NXPalette::White::sliderText },
        { juce::ListBox::backgroundColourId, NXPalette::transparentWhite },
        { juce::TextButton::textColourOnId, textColour_ },
        { juce::ToggleButton::textColourId, textColour_ },
        { juce::ScrollBar::backgroundColourId, NXPalette::White::page },
        { juce::ScrollBar::thumbColourId, NXPalette::White::scrollThumb },
    };
    // The base constructors have already run, so these entries replace any they set for the same
    // ID; IDs missing from the table keep the inherited colour.
    for (const auto& [id, argb] : scheme)
        setColour(id, juce::Colour(argb));
}

NXLookAndFeelWhite& NXLookAndFeelWhite::getDefault()
{
    // Built on the first call and destroyed at exit, in reverse order of construction relative to
    // other such statics; NXAlertWindowComponentWhite::getDefault relies on that.
    static NXLookAndFeelWhite singleton;
    return singleton;
}

// Each use defines one accessor with its own function-local static, so a font description is built
// once, on first request, and the returned reference stays valid until exit.
#define ZORV_FONT_INFO(name, family, style, height)                                                                    \
    const NXFontInfo& NXLookAndFeelWhite::name()                                                                       \
    {                                                                                                                  \
        static const NXFontInfo info(family, style, height);                                                           \
        return info;                                                                                                   \
    }
// Latin and Chinese variants differ in height as well as family: small titles are 12 against 14
// and titles 18 against 16, so a layout must fit both.
ZORV_FONT_INFO(textENFontInfo, "Helvetica", "Regular", 12.0f)
ZORV_FONT_INFO(textCNFontInfo, "FZHei-B01T", "Regular", 12.0f)
ZORV_FONT_INFO(smallTitleENFontInfo, "Helvetica", "Bold", 12.0f)
ZORV_FONT_INFO(smallTitleCNFontInfo, "FZDaHei-B02T", "Regular", 14.0f)
ZORV_FONT_INFO(titleENFontInfo, "HelveticaNeue LT 67 MdCn", "Regular", 18.0f)
ZORV_FONT_INFO(titleCNFontInfo, "FZDaHei-B02T", "Regular", 16.0f)
ZORV_FONT_INFO(textSliderFontInfo, "DINPro", "Medium", 16.0f)
#undef ZORV_FONT_INFO

juce::Font NXLookAndFeelWhite::bodyFont()
{
    // The language is read on each call, so a font fetched after a language change follows it,
    // while one that a caller has kept does not.
    return (chinese() ? textCNFontInfo() : textENFontInfo()).getFont();
}

juce::TextLayout NXLookAndFeelWhite::layoutTooltipText(const juce::String& text, juce::Colour colour)
{
    // Used for measuring in getTooltipBounds and for painting in drawTooltip. Font, wrapping or
    // width limit must change here for both, or the text would no longer fit its bubble.
    juce::AttributedString s;
    s.setJustification(juce::Justification::centredLeft);
    s.setWordWrap(juce::AttributedString::byWord);
    s.append(text, bodyFont(), colour);
    juce::TextLayout layout;
    // Balancing narrows the wrap width so that lines come out of similar length, avoiding a long
    // first line followed by a single word.
    layout.createLayoutWithBalancedLineLengths(s, 400.0f);
    return layout;
}

std::unique_ptr<juce::DropShadower> NXLookAndFeelWhite::createDropShadowerForComponent(juce::Component& component)
{
    // JUCE's TooltipWindow carries this component name. It gets no shadower, because a shadow
    // follows the rectangular bounds and would not match the bubble's outline.
    if (component.getName() == "tooltip")
        return {};
    // A soft shadow at 40 % opacity, radius 10, moved 2 px down.
    return std::make_unique<juce::DropShadower>(
        juce::DropShadow(juce::Colour(NXPalette::White::shadow).withAlpha(0.4f), 10, { 0, 2 }));
}

juce::Font NXLookAndFeelWhite::getTextButtonFont(juce::TextButton&, int)
{
    // The button height is ignored, so text keeps its size on tall and low buttons alike.
    return bodyFont();
}

juce::AlertWindow* NXLookAndFeelWhite::createAlertWindow(const juce::String& title, const juce::String& message,
                                                         const juce::String&, const juce::String&, const juce::String&,
                                                         juce::MessageBoxIconType iconType, int numButtons,
                                                         juce::Component* associatedComponent)
{
    // The three button captions are not passed on: the window receives empty strings for them,
    // plus the button count. The new window belongs to the caller.
    auto* window = new NXAlertWindow(title, message, {}, {}, {}, iconType, numButtons, associatedComponent);
    // Set explicitly, because a top-level window has no parent to inherit this skin from and would
    // otherwise use the application's default.
    window->setLookAndFeel(this);
    return window;
}

void NXLookAndFeelWhite::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    // The fill follows the registered colour ID but the outline is a palette constant, so
    // recolouring a menu through setColour changes the fill alone. The 2 px frame lies inside the
    // bounds and is drawn last, over the fill.
    g.setColour(findColour(juce::PopupMenu::backgroundColourId));
    g.fillRect(0, 0, width, height);
    g.setColour(juce::Colour(NXPalette::White::menuOutline));
    g.drawRect(0, 0, width, height, 2);
}

juce::Font NXLookAndFeelWhite::getPopupMenuFont()
{
    // Menus, combo boxes and labels take the Latin font info in every language; bodyFont's
    // language choice does not apply to them.
    return textENFontInfo().getFont();
}

void NXLookAndFeelWhite::preparePopupMenuWindow(juce::Component& window)
{
    // An opaque component promises JUCE to cover all its pixels; clearing the flag lifts that
    // promise for the menu window.
    window.setOpaque(false);
}

juce::Font NXLookAndFeelWhite::getComboBoxFont(juce::ComboBox&)
{
    return textENFontInfo().getFont();
}

juce::Font NXLookAndFeelWhite::getLabelFont(juce::Label&)
{
    return textENFontInfo().getFont();
}

juce::Rectangle<int> NXLookAndFeelWhite::getTooltipBounds(const juce::String& text, juce::Point<int> p,
                                                          juce::Rectangle<int> a)
{
    // The area's centre splits it into quadrants, and the bubble opens from the mouse towards the
    // centre. A mouse exactly on a centre line counts as left or top, because the comparisons are
    // strict.
    const int cx = a.getX() + a.getWidth() / 2, cy = a.getY() + a.getHeight() / 2;
    const bool right = p.x > cx, below = p.y > cy;
    // Kept for drawTooltip, which receives a size but no mouse position.
    tooltipCorner = (right ? 1 : 0) + (below ? 2 : 0);
    const auto layout = layoutTooltipText(text, juce::Colour(textColour_));
    // drawTooltip insets the text by 15 px a side, 30 in all, so 34 and 32 leave 4 px and 2 px
    // spare. That absorbs the fraction lost in the casts: a 200.7 px wide text gives tw 234 and a
    // text box of 204.
    int tw = static_cast<int>(layout.getWidth()) + 34, th = static_cast<int>(layout.getHeight()) + 32;
    // Example: area 1920 x 1080 at the origin, mouse at (1800, 1000), bubble 234 x 46. The corner
    // is 3, x is 1800 - 234 - 12 = 1554 and y is 1000 - 46 - 6 = 948, so the tip at the bottom
    // right lands on (1788, 994), just short of the mouse.
    int x = right ? p.x - tw - 12 : p.x + 4;
    int y = below ? p.y - th - 6 : p.y + 10;
    // The size is capped before the position is limited, so the upper limit never falls below the
    // lower one. A bubble pushed back inside the area keeps its corner, though its tip then sits
    // at another distance from the mouse.
    tw = juce::jmin(tw, a.getWidth());
    th = juce::jmin(th, a.getHeight());
    x = juce::jlimit(a.getX(), a.getX() + juce::jmax(0, a.getWidth() - tw), x);
    y = juce::jlimit(a.getY(), a.getY() + juce::jmax(0, a.getHeight() - th), y);
    return { x, y, tw, th };
}

juce::Path NXLookAndFeelWhite::tooltipBubble(int corner, float w, float h)
{
    // The body is inset 5 px on each side with corners rounded over 7 px, and the tip alone
    // reaches the component's corner, its sides starting 18 px along both edges. Width and height
    // should be at least 30 (18 + 12), or edges run backwards; getTooltipBounds gives at least 34
    // x 32 unless the area is smaller.
    juce::Path p;
    // The mask keeps the index within 0 to 3, so the default branch is corner 3, bottom right.
    switch (corner & 3)
    {
    case 0:
        p.startNewSubPath(w - 5, 12);
        p.quadraticTo(w - 5, 5, w - 12, 5);
        p.lineTo(18, 5);
        p.lineTo(0, 0);
        p.lineTo(5, 18);
        p.lineTo(5, h - 12);
        p.quadraticTo(5, h - 5, 12, h - 5);
        p.lineTo(w - 12, h - 5);
        p.quadraticTo(w - 5, h - 5, w - 5, h - 12);
        break;
    case 1:
        p.startNewSubPath(w - 12, h - 5);
        p.quadraticTo(w - 5, h - 5, w - 5, h - 12);
        p.lineTo(w - 5, 18);
        p.lineTo(w, 0);
        p.lineTo(w - 18, 5);
        p.lineTo(12, 5);
        p.quadraticTo(5, 5, 5, 12);
        p.lineTo(5, h - 12);
        p.quadraticTo(5, h - 5, 12, h - 5);
        break;
    case 2:
        p.startNewSubPath(12, 5);
        p.quadraticTo(5, 5, 5, 12);
        p.lineTo(5, h - 18);
        p.lineTo(0, h);
        p.lineTo(18, h - 5);
        p.lineTo(w - 12, h - 5);
        p.quadraticTo(w - 5, h - 5, w - 5, h - 12);
        p.lineTo(w - 5, 12);
        p.quadraticTo(w - 5, 5, w - 12, 5);
        break;
    default:
        p.startNewSubPath(5, h - 12);
        p.quadraticTo(5, h - 5, 12, h - 5);
        p.lineTo(w - 18, h - 5);
        p.lineTo(w, h);
        p.lineTo(w - 5, h - 18);
        p.lineTo(w - 5, 12);
        p.quadraticTo(w - 5, 5, w - 12, 5);
        p.lineTo(12, 5);
        p.quadraticTo(5, 5, 5, 12);
        break;
    }
    // Closing draws the one straight side each case leaves out: right, bottom, top and left for
    // corners 0 to 3.
    p.closeSubPath();
    return p;
}

void NXLookAndFeelWhite::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    // The bubble leaves the rim and corners of its rectangle unpainted, so an opaque window needs
    // them filled first.
    if (WhiteComponent::needsOpaqueWindows())
        g.fillAll(juce::Colour(WhiteComponent::opaqueBackdrop));
    g.setColour(findColour(juce::TooltipWindow::backgroundColourId));
    // Uses the corner from the latest getTooltipBounds call on this shared skin, so that call has
    // to come before painting.
    g.fillPath(tooltipBubble(tooltipCorner, static_cast<float>(width), static_cast<float>(height)));
    // The colour may differ from the one used for measuring, since colour has no effect on line
    // breaks.
    layoutTooltipText(text, findColour(juce::TooltipWindow::textColourId))
        .draw(g, juce::Rectangle<float>(15.0f, 15.0f, static_cast<float>(juce::jmax(0, width - 30)),
                                        static_cast<float>(juce::jmax(0, height - 30))));
}

juce::Button* NXLookAndFeelWhite::createDocumentWindowButton(int buttonType)
{
    // One overlay picture serves both custom buttons, as overImage_ on the maximise button and as
    // glowImage_ on the close button.
    const auto overlay = picture(BinaryData::WindowButtonOverlay_png, BinaryData::WindowButtonOverlay_pngSize);
    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        auto* button = new NXDualStateButton(
            nullptr, picture(BinaryData::WindowMaximiseOff_png, BinaryData::WindowMaximiseOff_pngSize),
            picture(BinaryData::WindowMaximiseOn_png, BinaryData::WindowMaximiseOn_pngSize));
        button->overImage_ = overlay;
        return button;
    }
    if (buttonType == juce::DocumentWindow::closeButton)
    {
        auto* button =
            new FXClickButton(nullptr, BinaryData::WindowCloseWhite_png, BinaryData::WindowCloseWhite_pngSize, true);
        button->glowImage_ = overlay;
        return button;
    }
    // Other types, such as the minimise button, get JUCE's stock button. Whichever branch runs,
    // the caller takes ownership of the pointer.
    return juce::LookAndFeel_V3::createDocumentWindowButton(buttonType);
}

void NXLookAndFeelWhite::positionDocumentWindowButtons(juce::DocumentWindow& window, int x, int y, int w, int h,
                                                       juce::Button* minimise, juce::Button* maximise,
                                                       juce::Button* close, bool onLeft)
{
    // Windows with these names ignore the title-bar rectangle and onLeft. Their 26 px buttons
    // start 15 px from the right edge (41 - 26) and repeat every 37 px, leaving 11 px gaps; a
    // missing button leaves its slot empty. Renaming such a window moves its buttons.
    const auto name = window.getName();
    if (name == "Edit" || name == "presetWindow" || name == "CPC")
    {
        const int right = window.getWidth();
        if (close != nullptr)
            close->setBounds(right - 41, 22, 26, 26);
        if (maximise != nullptr)
            maximise->setBounds(right - 78, 22, 26, 26);
        if (minimise != nullptr)
            minimise->setBounds(right - 115, 22, 26, 26);
        return;
    }
    // A positive y shortens the buttons, while a negative one does not enlarge them. With h 26 and
    // y 4 the height is 22 and the width 26, cut from 26.4.
    const int bh = juce::jmin(h, h - y);
    const int bw = static_cast<int>(bh * 1.2);
    if (onLeft)
    {
        // Order runs from the outer edge inwards. Null buttons take no width here, so the
        // remaining ones close up.
        for (auto* b : { close, minimise, maximise })
            if (b != nullptr)
            {
                b->setBounds(x, y, bw, bh);
                x += bw;
            }
        return;
    }
    int right = x + w;
    for (auto* b : { close, maximise, minimise })
        if (b != nullptr)
        {
            // The edge moves before the button is placed, since setBounds wants the left side.
            right -= bw;
            b->setBounds(right, y, bw, bh);
        }
}

void NXLookAndFeelWhite::drawStretchableLayoutResizerBar(juce::Graphics& g, int, int, bool, bool mouseOver,
                                                         bool dragging)
{
    const juce::Colour bar(NXPalette::White::panel);
    // Hovering and dragging look the same: the panel colour at about 75 % opacity (0xbf of 255).
    g.fillAll(mouseOver || dragging ? bar.withAlpha(static_cast<juce::uint8>(0xbf)) : bar);
}

void NXLookAndFeelWhite::drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent&)
{
    g.setColour(juce::Colour(NXPalette::White::tableHeader));
    // Filling the clip region covers exactly the part being repainted.
    g.fillRect(g.getClipBounds());
}

void NXLookAndFeelWhite::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header,
                                               const juce::String& columnName, int, int width, int height, bool, bool,
                                               int columnFlags)
{
    g.setColour(juce::Colour(NXPalette::White::tableHeaderDivider));
    // The divider has a fixed height of 23 px from row 1 and does not follow the header's height.
    g.fillRect(width - 1, 1, 1, 23);
    juce::Rectangle<int> area(4, 0, juce::jmax(0, width - 8), juce::jmax(0, height));
    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    if (forwards || (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0)
    {
        // The arrow's strip is cut off the text area first, so a long title is shortened instead
        // of running beneath it. At height 24 the strip is 12 wide and 8 x 20 after the inset; the
        // triangle keeps its 1 : 0.8 shape and becomes 8 x 6.4. It points up for forwards, as y
        // grows downwards.
        const auto box = area.removeFromRight(juce::jmin(height / 2, area.getWidth())).reduced(2).toFloat();
        juce::Path triangle;
        triangle.addTriangle(0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        g.setColour(juce::Colour(NXPalette::White::sortArrow));
        g.fillPath(triangle, triangle.getTransformToScaleToFit(box, true));
    }
    g.setColour(juce::Colour(textColour_));
    // Any non-zero language index selects the Chinese title font here, unlike bodyFont, which
    // tests for 1.
    g.setFont((NXLocalisedStrings::langType_ != 0 ? smallTitleCNFontInfo() : smallTitleENFontInfo()).getFont());
    // The header component's name doubles as an alignment switch, compared without regard to case.
    const auto justification = header.getName().equalsIgnoreCase("centerLeft") ? juce::Justification::centredLeft
                                                                               : juce::Justification::centred;
    // The title is translated at paint time, so columns hold the untranslated key; text that does
    // not fit ends in an ellipsis.
    g.drawText(juce::translate(columnName), area, justification, true);
}

juce::Font NXLookAndFeelWhite::getTextSliderFont()
{
    return textSliderFontInfo().getFont();
}

juce::Colour NXLookAndFeelWhite::getTextSliderColour()
{
    // A palette constant without a colour ID, so setColour cannot change it.
    return juce::Colour(NXPalette::White::textSlider);
}

NXAlertWindowComponentWhite::~NXAlertWindowComponentWhite()
{
    // JUCE expects no component to be using a skin when that skin is destroyed, so the link is
    // dropped here.
    setLookAndFeel(nullptr);
}

NXAlertWindowComponentWhite& NXAlertWindowComponentWhite::getDefault()
{
    // The skin first, so that it outlives the component at exit.
    auto& skin = NXLookAndFeelWhite::getDefault();
    static NXAlertWindowComponentWhite singleton;
    // Setting a skin notifies the component and its children, so it is skipped when the right one
    // is already in effect.
    if (&singleton.getLookAndFeel() != &skin)
        singleton.setLookAndFeel(&skin);
    return singleton;
}
